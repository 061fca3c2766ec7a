// What an import of another program's file leaves out, counted by kind and told once, after the
// import, in one message box (never one box per item).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LeftOutCounts {
 public:
  void Count(const std::string& kind, int64_t n = 1);
  bool empty() const { return kinds_.empty(); }
  // The counts in the order their kinds were first met, with the noun after them: "12 LWPOLYLINE and
  // 3 ELLIPSE entities" ("1 TEXT entity"; three kinds or more as "a, b and c").
  std::string Listed(const char* singular, const char* plural) const;

 private:
  std::vector<std::pair<std::string, int64_t>> kinds_;
};

// The one message of an import: when nothing was added, "Invalid file format!" for a file that is
// none of the format's, else "Invalid file format or insert file contains no object!"; then the
// lines that say what was left out, each on its own line. Nothing is shown when something was added
// and nothing left out.
void TellImportOutcome(bool added, bool formatRecognised, const std::vector<std::string>& leftOut);
