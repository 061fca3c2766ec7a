// Common dialogs through the dialog backend, filter lists, and the file dialog's overwrite question.
#include <cctype>
#include "platform/common_dialogs.h"

#include <filesystem>

#include "platform/dialog.h"
#include "platform/framework.h"

// Wraps the dialog backend's colour, font and folder dialogs, turns "desc|patterns|" filter
// strings into entries and toolkit name filters, and runs the open or save dialog. ParseFileFilter
// is the base of the filter code: the toolkit filters, the index lookup and the extension rule all
// go through it, so they share one numbering of entries. RunFileDialog loops over the
// application's backend and asks the overwrite question itself, because the name to test may
// differ from the one picked.
const char* const kMsgReplaceExistingFile = "%1 already exists.\nDo you want to replace it?";

// The top byte is masked off on the way in and out, so both the backend and the caller see only
// the three colour bytes.
std::optional<uint32_t> ChooseColour(uint32_t initial, uint32_t customColours[16]) {
  DialogBackend* backend = GetDialogBackend();
  if (backend == nullptr) return std::nullopt;
  SetWaitCursorShown(false);
  std::optional<uint32_t> chosen = backend->ChooseColour(initial & 0x00FFFFFFu, customColours);
  if (chosen) *chosen &= 0x00FFFFFFu;
  return chosen;
}

std::optional<FontDescription> ChooseFont(const FontDescription& initial, bool trueTypeOnly) {
  DialogBackend* backend = GetDialogBackend();
  if (backend == nullptr) return std::nullopt;
  SetWaitCursorShown(false);
  return backend->ChooseFont(initial, trueTypeOnly);
}

// A cancelled dialog leaves font_ untouched, so the next call starts from the same font again.
bool FontChooser::Choose() {
  std::optional<FontDescription> f = ChooseFont(font_, true);
  if (!f) return false;
  font_ = *f;
  return true;
}

std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initialFolder) {
  DialogBackend* backend = GetDialogBackend();
  if (backend == nullptr) return std::nullopt;
  SetWaitCursorShown(false);
  std::optional<std::string> folder = backend->BrowseForFolder(title, initialFolder);
  if (!folder) return std::nullopt;
  std::error_code ec;
  // With the error code overload a path that can't be examined counts as no folder instead of
  // throwing.
  if (folder->empty() || !std::filesystem::is_directory(*folder, ec)) return std::nullopt;
  return folder;
}

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // A closing '|' adds no empty part, since start then equals the size: "A|*.a|" and "A|*.a" both
  // give two parts.
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilterEntry> out;
  // Parts are taken in pairs, so a last description without patterns is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // an empty text ends the list
    FileFilterEntry e;
    e.description = parts[i];
    size_t p = 0;
    const std::string& pats = parts[i + 1];
    // The <= lets an empty rest run once more; it yields an empty pattern, which is skipped, and p
    // then passes the size and ends the loop.
    while (p <= pats.size()) {
      size_t semi = pats.find(';', p);
      if (semi == std::string::npos) semi = pats.size();
      std::string pat = pats.substr(p, semi - p);
      while (!pat.empty() && pat.front() == ' ') pat.erase(pat.begin());
      while (!pat.empty() && pat.back() == ' ') pat.pop_back();
      if (!pat.empty()) e.patterns.push_back(pat);
      p = semi + 1;
    }
    // Skipped entries take no index, so the positions used elsewhere count only the entries kept
    // here.
    if (!e.patterns.empty()) out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::string> ToolkitNameFilters(const std::string& filter) {
  std::vector<std::string> out;
  for (const FileFilterEntry& e : ParseFileFilter(filter)) {
    std::string original, joined;
    for (const std::string& p : e.patterns) {
      if (!original.empty()) original += ';';
      original += p;
      if (!joined.empty()) joined += ' ';
      // "*.*" means every file, which the toolkit writes "*".
      joined += p == "*.*" ? "*" : p;
    }
    // The toolkit takes the patterns from the last parentheses of the text: a description that shows
    // its patterns there ("STL Files (*.stl)") gets them in the toolkit's form, any other gets them
    // appended.
    std::string d = e.description;
    std::string shown = "(" + original + ")";
    // The match is exact, with ';' and no spaces: "Pictures (*.bmp; *.jpg)" doesn't match
    // "(*.bmp;*.jpg)" and gets a second pair of parentheses appended.
    if (d.size() >= shown.size() && d.compare(d.size() - shown.size(), shown.size(), shown) == 0)
      out.push_back(d.substr(0, d.size() - shown.size()) + "(" + joined + ")");
    else
      out.push_back(d + " (" + joined + ")");
  }
  return out;
}

// When two entries give the same text, the first one's index is returned.
int FilterIndexOfToolkitFilter(const std::string& filter, const std::string& nameFilter, int fallback) {
  std::vector<std::string> all = ToolkitNameFilters(filter);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == nameFilter) return static_cast<int>(i) + 1;
  return fallback;
}

// For "part.stl" the search starts at 4 and finds the dot there; for "hammer.iges" it starts at 7,
// behind the dot, and finds none.
size_t ExtensionDotPosition(const std::string& name) {
  const size_t n = name.size();
  for (size_t i = (n > 4 ? n - 4 : 0); i < n; ++i)
    if (name[i] == '.') return i;
  return std::string::npos;
}

std::string WithDefaultExtension(const std::string& name, const std::string& extension) {
  if (ExtensionDotPosition(name) != std::string::npos) return name;
  return name + "." + extension;
}

bool NameHasPatternExtension(const std::string& name, const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return false;
  const std::string extension = pattern.substr(1);  // with its dot
  // The name must be longer than the extension, which also keeps name[from - 1] below within the
  // string.
  if (extension.find_first_of("*?") != std::string::npos || name.size() <= extension.size()) return false;
  const size_t from = name.size() - extension.size();
  for (size_t k = 0; k < extension.size(); ++k) {
    // The casts matter: tolower is undefined for negative char values, which bytes of UTF-8 names
    // can be.
    if (std::tolower(static_cast<unsigned char>(name[from + k])) != std::tolower(static_cast<unsigned char>(extension[k])))
      return false;
  }
  return name[from - 1] != '/';
}

std::string WithFilterExtension(const std::string& name, const std::string& filter, int filterIndex) {
  std::vector<FileFilterEntry> entries = ParseFileFilter(filter);
  // An index of zero or less is taken as the first entry.
  const size_t index = static_cast<size_t>(filterIndex > 0 ? filterIndex - 1 : 0);
  if (index >= entries.size()) return name;
  // A name that already ends in one of the type's extensions keeps it, also one longer than three
  // characters ("hammer.iges").
  for (const std::string& p : entries[index].patterns)
    if (NameHasPatternExtension(name, p)) return name;
  // front() is valid because ParseFileFilter keeps no entry without patterns.
  const std::string& pattern = entries[index].patterns.front();
  // Only a pattern that names one extension gives it ("*.stl"); "*.*" or "*.st?" give none.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return name;
  const std::string extension = pattern.substr(2);
  if (extension.find_first_of("*?") != std::string::npos) return name;
  return WithDefaultExtension(name, extension);
}

std::optional<std::string> RunFileDialog(Application& app, const FileDialogRequest& request, int& filterIndex) {
  // The copy carries the changes for the next round, while request keeps the caller's
  // confirmOverwrite, which is tested below.
  FileDialogRequest shown = request;
  shown.confirmOverwrite = false;
  SetWaitCursorShown(false);
  // Each No to the question shows the dialog again; a Cancel ends it.
  for (;;) {
    int chosen = filterIndex;
    std::optional<std::string> path = app.GetBackend().FileDialog(shown, chosen);
    if (!path) return std::nullopt;
    std::string finalName = request.finalName ? request.finalName(*path, chosen) : *path;
    std::error_code ec;
    if (!request.open && request.confirmOverwrite && std::filesystem::exists(finalName, ec)) {
      int answer = app.MessageBox(FormatMessage(kMsgReplaceExistingFile, finalName), kMbYesNo | kMbIconWarning);
      if (answer != kIdYes) {
        // The dialog reopens with the name as the user picked it, not finalName, so finalName
        // isn't applied twice.
        shown.initialName = std::filesystem::path(*path).filename().string();
        std::string folder = std::filesystem::path(*path).parent_path().string();
        if (!folder.empty()) shown.initialFolder = folder;
        filterIndex = chosen;
        continue;
      }
    }
    filterIndex = chosen;
    // The picked path is returned, not finalName; a caller that needs the final name must derive
    // it again.
    return path;
  }
}
