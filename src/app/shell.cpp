#include "app/settings.h"
#include "app/shell.h"

#include <cctype>
#include <optional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/settings.h"
#include "app/ui_strings.h"
#include "platform/common_dialogs.h"
#include "platform/framework.h"
#include "platform/image24.h"
#include "platform/jpeg_writer.h"
#include "platform/process.h"
#include "platform/program_state.h"
#include "platform/safe_file.h"
#include "platform/shell_paths.h"
#include "tools/kit/tool_services.h"
#include "view/bmp_file.h"

std::string g_statusText;

namespace {
// Stands in while no host is installed: what needs somebody to see or answer it is reported.
class MissingShellHost : public ShellHost {
 public:
  std::function<void(const std::string&)> report;

  void ShowStatusText(const std::string&) override {}
  // Returns 1, the same answer the recording host gives, so the caller goes on as if OK had been
  // pressed.
  int ShowMessage(const std::string& text, const std::string&) override {
    Report("message box with no shell host: " + text);
    return 1;
  }
  std::optional<std::string> RunFileDialog(bool open, int&, const std::string&, const char*, const char*,
                                           const char*) override {
    Report(std::string("file dialog with no shell host: ") + (open ? "open" : "save"));
    return std::nullopt;
  }
  void SetWaitCursor(bool) override {}
  void SetCursorById(int) override {}
  void PostCommand(int) override {}
  bool PollUserAbort() override { return false; }

 private:
  void Report(const std::string& what) const {
    // An empty handler is legal and selects the standard error; calling an empty std::function
    // would throw.
    if (report) report(what);
    else std::fprintf(stderr, "orvanite: %s\n", what.c_str());
  }
};

MissingShellHost g_missingHost;
RecordingShellHost g_recordingHost;
ShellHost* g_host = nullptr;
int g_waitCursorCount = 0;
std::string g_fileDialogResult;
int g_saveViewsFilterIndex = 0;

// The host is only forgotten, never deleted, as the shell does not own it. The recording host is
// emptied in place, so references to it stay valid. The missing-host handler is left as it was
// set.
void ResetShellState() {
  g_saveViewsFilterIndex = 0;
  g_host = nullptr;
  g_recordingHost = RecordingShellHost();
  g_waitCursorCount = 0;
  g_statusText.clear();
  g_fileDialogResult.clear();
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetShellState);

}  // namespace

// The filter is recorded before the queue is looked at, so cancelled prompts are counted too. An
// empty queue means cancel, and a cancel leaves the caller's index alone.
std::optional<std::string> RecordingShellHost::RunFileDialog(bool, int& filterIndex,
                                                             const std::string& filter, const char*,
                                                             const char*, const char*) {
  fileDialogFilters.push_back(filter);
  if (fileAnswers.empty()) return std::nullopt;
  FileAnswer answer = fileAnswers.front();
  fileAnswers.pop_front();
  if (answer.path) filterIndex = answer.filterIndex;
  return answer.path;
}

void SetShellHost(ShellHost* host) { g_host = host; }
ShellHost* InstalledShellHost() { return g_host; }
ShellHost& GetShellHost() { return g_host ? *g_host : g_missingHost; }
// After the swap the parameter holds the previous handler, which is what goes back to the caller.
std::function<void(const std::string&)> SetMissingShellHostHandler(std::function<void(const std::string&)> handler) {
  std::swap(g_missingHost.report, handler);
  return handler;
}
RecordingShellHost& ResetRecordingShellHost() {
  // The reset has to come first, since it sets the host pointer to null.
  ResetShellState();
  g_host = &g_recordingHost;
  return g_recordingHost;
}

void ShowStatusText(const char* text) {
  // Null becomes an empty text, because a std::string must not be assigned from a null pointer.
  g_statusText = text ? text : "";
  GetShellHost().ShowStatusText(g_statusText);
}

int ShowMessage(const std::string& text, const std::string& caption) {
  return GetShellHost().ShowMessage(text, caption);
}

std::string WriteFailureMessage() {
  std::string text = GetUIString(10015);
  const WriteFailure& failure = LastWriteFailure();
  if (!failure.path.empty()) {
    text += "\n\n" + failure.path;
    // An error number of 0 means no system reason is known, so the text ends with the path.
    if (failure.error != 0) text += "\n" + std::string(std::strerror(failure.error));
  }
  return text;
}

void ShowWriteFailure() {
  // The text must be built before the record is cleared, because it is made from that record.
  // Clearing it before the box opens keeps any failure recorded while the box is up.
  const std::string text = WriteFailureMessage();
  ClearWriteFailure();
  ShowMessage(text);
}

const char* PromptFileName(bool open, int& filterIndex, const std::string& filter, const char* title,
                           const char* initialName, const char* initialFolder) {
  // The host works on a copy, so a cancelled dialog cannot change the caller's filter index.
  int chosen = filterIndex;
  std::optional<std::string> path =
      GetShellHost().RunFileDialog(open, chosen, filter, title, initialName, initialFolder);
  if (!path) return nullptr;
  filterIndex = chosen;
  // Kept in a global so that the returned pointer outlives this call; a caller that needs the name
  // longer must copy it.
  g_fileDialogResult = ApplyFilterExtension(*path, filter, chosen);
  return g_fileDialogResult.c_str();
}

std::string ApplyFilterExtension(const std::string& path, const std::string& filter, int filterIndex) {
  return WithFilterExtension(path, filter, filterIndex);
}

std::string AppendDefaultExtension(const std::string& name, const std::string& extension) {
  return WithDefaultExtension(name, extension);
}

// The extension is given without its dot. "ring.BMP" with "bmp" gives "ring" and 0; "ring.ps" with
// "bmp" differs in length and gives 1. Whenever the result is 1, `out` holds the full name.
int StripExtension(const std::string& name, const std::string& extension, std::string& out) {
  out = name;
  const size_t dot = ExtensionDotPosition(name);
  if (dot == std::string::npos) return 1;
  std::string rest = name.substr(dot + 1);
  if (rest.size() != extension.size()) return 1;
  for (size_t k = 0; k < rest.size(); ++k) {
    // The casts matter for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    if (std::tolower(static_cast<unsigned char>(rest[k])) != std::tolower(static_cast<unsigned char>(extension[k])))
      return 1;
  }
  out = name.substr(0, dot);
  return 0;
}

void BeginWaitCursor() {
  // Calls nest, and only the outermost pair reaches the host: Begin, Begin, End, End takes the
  // count through 1, 2, 1, 0 and sends one on and one off.
  if (g_waitCursorCount++ == 0) GetShellHost().SetWaitCursor(true);
}
void EndWaitCursor() {
  // A surplus End is ignored. A negative count would make the next Begin miss its test for 0 and
  // leave the cursor unchanged.
  if (g_waitCursorCount <= 0) return;
  if (--g_waitCursorCount == 0) GetShellHost().SetWaitCursor(false);
}
int WaitCursorCount() { return g_waitCursorCount; }

void SetToolCursor() { GetShellHost().SetCursorById(ActiveToolCommandId()); }
void PostCommand(int id) { GetShellHost().PostCommand(id); }
bool PollUserAbort() { return GetShellHost().PollUserAbort(); }

const std::string& GetProgramDirectory() {
  // Worked out at the first call and kept until the process ends; ResetShellState does not renew
  // it.
  static const std::string directory = PreparedUserDataDirectory() + "/";
  return directory;
}

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  // A file that exists is always a file, even when its name looks like an address ("a:b.bmp").
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) {
    // With the folder in front, "a:b.bmp" no longer starts like an address scheme. If no absolute
    // path can be made, the target is passed on as given.
    std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    if (!ec) return OpenWithDesktop(absolute.string());
  }
  return OpenWithDesktop(target);
}

bool RunHidden(const std::vector<std::string>& command) {
  // Emptiness is tested first, since front() on an empty vector is undefined; it also makes
  // begin() + 1 below valid.
  if (command.empty() || command.front().empty()) return false;
  return StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
}

namespace {
enum class ImageFormat { kNone, kBmp, kJpeg };

// The format the name's extension (the text after the last '.' of the file name) names.
ImageFormat FormatOfName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "/a.bmp/ring" the dot is at 2 and the
  // slash at 6, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ImageFormat::kNone;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "bmp") return ImageFormat::kBmp;
  if (extension == "jpg" || extension == "jpeg") return ImageFormat::kJpeg;
  return ImageFormat::kNone;
}
}  // namespace

bool ConvertImageFile(const std::string& source, const std::string& target) {
  // Checked before the source is read, so an unsupported target name costs no loading.
  const ImageFormat format = FormatOfName(target);
  if (format == ImageFormat::kNone) return false;
  Image24 image;
  if (ReadBmpFile(source, image) != 1) return false;
  const bool written = format == ImageFormat::kBmp ? WriteBmpFile(target, image) : WriteJpegFile(target, image);
  FreeImage24(image);
  return written;
}

int32_t PickColour(uint32_t initial) {
  std::optional<uint32_t> chosen = ChooseColour(initial, g_settings.CustomColors);
  // A colour with a zero top byte stays non-negative, white being 16777215, and so cannot be taken
  // for the -1 of a cancel.
  return chosen ? static_cast<int32_t>(*chosen) : -1;
}

int SaveViewImage() {
  Application* app = Application::Current();
  MainFrame* frame = app ? app->GetMainFrame() : nullptr;
  if (frame == nullptr) return -2;
  Image24 image;
  // The picture is taken before the dialog opens, so it shows the views as they were when the
  // command was given.
  if (!CanvasToImage24(frame->GrabDocumentArea(), image)) return -2;
  const char* path = PromptFileName(false, g_saveViewsFilterIndex, "BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|",
                                    nullptr, "orva.bmp", nullptr);
  int result = 0;
  if (path != nullptr) {
    // The name decides, not the filter: "orva.jpg" typed under the BMP filter is written as JPEG.
    const ImageFormat format = FormatOfName(path);
    bool written = false;
    if (format == ImageFormat::kBmp) written = WriteBmpFile(path, image);
    else if (format == ImageFormat::kJpeg) written = WriteJpegFile(path, image);
    result = written ? 0 : -1;
  }
  FreeImage24(image);
  return result;
}

void SaveViewsCommand() {
  const int result = SaveViewImage();
  // With -2 no write was tried, so there is no write failure to report and a text of its own is
  // used.
  if (result == -2) ShowMessage(GetUIString(10014));
  else if (result == -1) ShowWriteFailure();
}
