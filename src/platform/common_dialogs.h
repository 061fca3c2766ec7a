// The desktop's common dialogs: colour (with 16 custom colours), font, browse for a folder, and the
// open and save dialogs with the program's filter lists and the overwrite question about the final
// name. The toolkit's dialogs come through the DialogBackend (dialog.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts.h"

class Application;
struct FileDialogRequest;

// The colour dialog with the custom-colour panel open, starting at `initial` (red in the low byte).
// `customColours` are shown in the panel and take back what the user left there, also on Cancel.
// Nothing when cancelled (or when no dialog backend is installed).
std::optional<uint32_t> ChooseColour(uint32_t initial, uint32_t customColours[16]);

// The font dialog: family, height, weight and italic, starting from `initial`; with `trueTypeOnly`
// only scalable outline fonts are offered. Nothing when cancelled.
std::optional<FontDescription> ChooseFont(const FontDescription& initial, bool trueTypeOnly = true);

// A font dialog that starts from the last font chosen with it.
class FontChooser {
 public:
  explicit FontChooser(FontDescription start = FontDescription{}) : font_(std::move(start)) {}
  // True when a font was chosen (it is then Font()).
  bool Choose();
  const FontDescription& Font() const { return font_; }
  void SetFont(FontDescription font) { font_ = std::move(font); }

 private:
  FontDescription font_;
};

// Browse for a folder (no root, the whole file system); nothing when cancelled or when the choice is
// no folder of the file system.
std::optional<std::string> BrowseForFolder(const std::string& title = std::string(),
                                           const std::string& initialFolder = std::string());

// One entry of a filter list "desc|patterns|desc|patterns|": the patterns are split at ';'.
struct FileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;
  friend bool operator==(const FileFilterEntry&, const FileFilterEntry&) = default;
};
// Entries without a description or without patterns are left out; a trailing entry without its '|'
// still counts.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);
// The filter as toolkit name filters "desc (pat1 pat2)", "*.*" as "*": "All Files (*.*)" becomes
// "All Files (*)", "STL Files (*.stl)" stays, "Pictures" with "*.bmp;*.jpg" becomes
// "Pictures (*.bmp *.jpg)".
std::vector<std::string> ToolkitNameFilters(const std::string& filter);
// The index (from 1) of a toolkit name filter among those of the filter; `fallback` when it is none.
int FilterIndexOfToolkitFilter(const std::string& filter, const std::string& nameFilter, int fallback);

// The program's one default-extension rule (extensions are at most three characters long): a name
// has an extension when a '.' stands among its last four characters. The position of that '.', or
// npos when the name has none.
size_t ExtensionDotPosition(const std::string& name);
// The name plus "." and the extension (given without its dot) unless the name has one.
std::string WithDefaultExtension(const std::string& name, const std::string& extension);
// Whether the name ends, after a character that is no '/', in the extension of a pattern "*.ext"
// (compared without regard to case); never for patterns such as "*.*" or "*.st?".
bool NameHasPatternExtension(const std::string& name, const std::string& pattern);
// The chosen filter's extension (from its first pattern "*.ext"; none for patterns such as "*.*")
// by the same rule, unless the name already ends in the extension of one of the filter's patterns
// ("hammer.iges" under "*.igs;*.iges"); `filterIndex` counts from 1 among the entries of
// ParseFileFilter, as the dialog's own index does.
std::string WithFilterExtension(const std::string& name, const std::string& filter, int filterIndex);

// The open or save dialog of the application. For save, the backend's own overwrite question is off
// and the question "%1 already exists.\nDo you want to replace it?" is asked about the final name
// (request.finalName); No shows the dialog again. Cancel leaves `filterIndex` as it was.
std::optional<std::string> RunFileDialog(Application& app, const FileDialogRequest& request, int& filterIndex);

extern const char* const kMsgReplaceExistingFile;  // "%1 already exists.\nDo you want to replace it?"
