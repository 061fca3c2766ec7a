// The shell helpers: how every part of the program talks to the user and to the desktop.
//
// They act on the application's main window through the installed ShellHost. With none installed
// there is nobody to see a message box or answer a file dialog: asking for one is a fault of the
// caller and goes to the missing-host handler (the tests make it a failure). Status texts, cursors,
// posted commands and abort polls need nobody and pass quietly. Tests that want to look at what the
// shell was asked install the recording host (ResetRecordingShellHost).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/installation.h"

// What the shell helpers need of the running application's main window.
class ShellHost {
 public:
  virtual ~ShellHost() = default;
  virtual void ShowStatusText(const std::string& text) = 0;
  // An empty caption stands for the application's name.
  virtual int ShowMessage(const std::string& text, const std::string& caption) = 0;
  // Runs the open or save dialog; `filterIndex` counts from 1 and comes back as chosen.
  // Returns the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> RunFileDialog(bool open, int& filterIndex, const std::string& filter,
                                                   const char* title, const char* initialName,
                                                   const char* initialFolder) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  virtual void SetCursorById(int cursorId) = 0;
  virtual void PostCommand(int id) = 0;
  virtual bool PollUserAbort() = 0;
};

// A host for tests that run without an application: messages and status texts are kept in order
// (every message box counts as answered OK), file prompts are answered from a scripted queue,
// posted commands queue up.
class RecordingShellHost : public ShellHost {
 public:
  struct FileAnswer {
    std::optional<std::string> path;  // nothing: the dialog is cancelled
    int filterIndex = 1;
  };
  std::vector<std::string> statusTexts;
  std::vector<std::string> messages;
  std::vector<std::string> messageCaptions;  // empty: the application's name
  std::vector<int> postedCommands;
  std::vector<int> cursorIds;
  std::deque<FileAnswer> fileAnswers;
  std::vector<std::string> fileDialogFilters;
  int waitCursorChanges = 0;
  bool abortRequested = false;

  void ShowStatusText(const std::string& text) override { statusTexts.push_back(text); }
  int ShowMessage(const std::string& text, const std::string& caption) override {
    messages.push_back(text);
    messageCaptions.push_back(caption);
    return 1;
  }
  std::optional<std::string> RunFileDialog(bool open, int& filterIndex, const std::string& filter,
                                           const char* title, const char* initialName,
                                           const char* initialFolder) override;
  void SetWaitCursor(bool) override { ++waitCursorChanges; }
  void SetCursorById(int cursorId) override { cursorIds.push_back(cursorId); }
  void PostCommand(int id) override { postedCommands.push_back(id); }
  bool PollUserAbort() override { return abortRequested; }
};

// Installs the host (null: none). The shell does not own it.
void SetShellHost(ShellHost* host);
// The installed host, or null.
ShellHost* InstalledShellHost();
// The installed host, or the stand-in that reports every message box and file dialog as missing.
ShellHost& GetShellHost();
// Installs `host` for as long as the object lives, then puts back the host installed before.
using ShellHostInstallation = Installation<ShellHost, InstalledShellHost, SetShellHost>;
// Receives what was asked of the shell with no host installed ("message box with no shell host:
// text"). The default writes it to the standard error; null puts the default back. Returns the
// handler that was set before.
std::function<void(const std::string&)> SetMissingShellHostHandler(std::function<void(const std::string&)> handler);
// Installs the recording host (for tests), cleared, and returns it.
RecordingShellHost& ResetRecordingShellHost();

// The last text given to ShowStatusText.
extern std::string g_statusText;

void ShowStatusText(const char* text);
inline void ShowStatusText(const std::string& text) { ShowStatusText(text.c_str()); }
// A message box with an OK button over the main window; the caption is the application's name unless
// one is given.
int ShowMessage(const std::string& text, const std::string& caption = std::string());
// "Cannot write to file!" (10015), followed by the file and the system's reason when the last failed
// write of this thread left them (LastWriteFailure), so that the user knows what to mend.
std::string WriteFailureMessage();
// Shows WriteFailureMessage() once; the reason is used up with it.
void ShowWriteFailure();

// Open (true) or save dialog with a '|'-separated filter list ("desc|*.ext|desc|*.ext|").
// Returns the chosen path (valid until the next call) or null when cancelled; when the path has no '.'
// among its last four characters, the chosen filter's extension is appended.
const char* PromptFileName(bool open, int& filterIndex, const std::string& filter, const char* title,
                           const char* initialName, const char* initialFolder);
// The name PromptFileName makes of a chosen path: unless a '.' stands among its last four characters,
// the chosen filter's extension is appended (not for patterns such as "*.*"). The save dialog's
// question before replacing a file is asked about this name.
std::string ApplyFilterExtension(const std::string& path, const std::string& filter, int filterIndex);
// The default-extension rule on its own: the name plus "." and the extension unless a '.' stands
// among its last four characters.
std::string AppendDefaultExtension(const std::string& name, const std::string& extension);
// Cuts the name at the '.' among its last four characters when the rest equals the extension
// (ignoring case); returns 0 when it cut, non-zero otherwise.
int StripExtension(const std::string& name, const std::string& extension, std::string& out);

void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorCount();
// Shows the cursor of the active tool (by its command id; 0 is the arrow).
void SetToolCursor();
void PostCommand(int id);
bool PollUserAbort();

// The folder where the program's own files live, with a trailing '/'.
const std::string& GetProgramDirectory();

// The colour dialog with the custom-colour panel open, starting at `initial` (red in the low byte):
// the chosen colour, or -1 (all bits set) when cancelled. Its custom colours are the settings' own,
// so what the user leaves there comes back in every later use and in the next run.
int32_t PickColour(uint32_t initial);

// Opens a document or web address with the desktop's default program, without waiting for it. The
// target goes to the desktop's opener as one argument (no shell and no script file stands between, so
// nothing in a name can become a command). True when the opener was started.
bool ShellOpen(const std::string& target);

// Starts a program without waiting for it: `command` is the program (a path or a name looked up in
// $PATH) followed by its arguments, each handed over as it stands, never through a shell. True when the
// process started.
bool RunHidden(const std::vector<std::string>& command);

// Loads the source picture (a BMP file) and saves it under the target name in the format its extension
// names, ignoring case: ".jpg" or ".jpeg" JPEG, ".bmp" BMP. A source that cannot be loaded, or a target
// with any other extension, leaves the target unwritten; an existing target is replaced only once the
// new file is completely written. True when the target was written.
bool ConvertImageFile(const std::string& source, const std::string& target);

// The colour dialog with the custom-colour panel open, starting at `initial` (red in the low byte):
// the chosen colour, or -1 (all bits set) when cancelled. Its custom colours are the settings' own,
// so what the user leaves there comes back in every later use and in the next run.
int32_t PickColour(uint32_t initial);

// Save Views: the picture of the main frame's document area, asked for a BMP or JPEG name and saved
// in the format of its extension. 0 when saved or cancelled, -1 when writing failed, -2 when the
// picture could not be made.
int SaveViewImage();
// The Save Views command: SaveViewImage with its failures told to the user.
void SaveViewsCommand();
