/*
 * Tallies what an import skipped as pairs of kind and count, turns the pairs into a phrase, and
 * joins an import's finished lines into a single message box.
 */
#include "exchange/left_out.h"

#include "app/shell.h"
#include "app/ui_strings.h"

namespace {

constexpr int kMsgInvalidFormat = 10016;
constexpr int kMsgNoObject = 10017;

}  // namespace

void LeftOutCounts::Count(const std::string& kind, int64_t n) {
  // A linear search in a vector, not a map, keeps the kinds in the order they were first met.
  for (auto& entry : kinds_)
    if (entry.first == kind) {
      entry.second += n;
      return;
    }
  kinds_.emplace_back(kind, n);
}

std::string LeftOutCounts::Listed(const char* singular, const char* plural) const {
  std::string text;
  for (size_t k = 0; k < kinds_.size(); ++k) {
    if (k > 0) text += k + 1 == kinds_.size() ? " and " : ", ";
    text += std::to_string(kinds_[k].second) + " " + kinds_[k].first;
  }
  // The singular needs one kind counted once: one TEXT and one ARC still give "1 TEXT and 1 ARC
  // entities".
  const bool one = kinds_.size() == 1 && kinds_[0].second == 1;
  return text + " " + (one ? singular : plural);
}

void TellImportOutcome(bool added, bool formatRecognised, const std::vector<std::string>& leftOut) {
  std::vector<std::string> lines;
  if (!added) lines.push_back(GetUIString(formatRecognised ? kMsgNoObject : kMsgInvalidFormat));
  lines.insert(lines.end(), leftOut.begin(), leftOut.end());
  if (lines.empty()) return;
  std::string text = lines[0];
  for (size_t k = 1; k < lines.size(); ++k) text += "\n" + lines[k];
  ShowMessage(text);
}
