// The backend without a screen: windows keep the sizes they are given, message boxes and file
// dialogs take scripted answers, time moves only when the run waits, and a log records what was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework.h"

// A scripted answer of the open or save dialog: the path (nothing: Cancel) and, as a user picks one in
// the dialog, the filter chosen (from 1; 0 keeps the filter the dialog opened on).
struct FileDialogAnswer {
  FileDialogAnswer(std::nullopt_t = std::nullopt) {}
  FileDialogAnswer(std::string chosenPath, int chosenFilter = 0)
      : path(std::move(chosenPath)), filterIndex(chosenFilter) {}
  FileDialogAnswer(const char* chosenPath, int chosenFilter = 0) : FileDialogAnswer(std::string(chosenPath), chosenFilter) {}
  FileDialogAnswer(std::optional<std::string> chosenPath) : path(std::move(chosenPath)) {}
  std::optional<std::string> path;
  int filterIndex = 0;
};

class HeadlessBackend : public Backend {
 public:
  // Scripted answers, taken in order. A box or dialog without an answer calls `onUnexpected` (tests
  // make it a failure) and is answered Cancel (or OK for a box with only OK).
  std::deque<int> messageBoxAnswers;
  std::deque<FileDialogAnswer> fileDialogAnswers;
  std::function<void(const std::string&)> onUnexpected;

  // What was shown: "message: text", "file dialog: open|save", "status: text", "cursor: id", ...
  std::vector<std::string> log;
  std::vector<std::string> messageBoxTexts;
  std::vector<std::string> messageBoxCaptions;
  std::vector<FileDialogRequest> fileDialogs;
  // The filter each file dialog opened on (from 1; 0 or less: the first).
  std::vector<int> fileDialogFilterIndexes;
  int presents = 0;
  int menuChanges = 0;
  int cursor = kCursorArrow;

  void OnPresent(Window&, const Rect&) override { ++presents; }
  void OnMenuChanged(MainFrame&) override { ++menuChanges; }
  void OnStatusText(MainFrame&, const std::string& text) override { log.push_back("status: " + text); }
  void OnCursorChanged(int id) override { cursor = id; }
  void OnShowMaximized(MainFrame&) override { ++maximizedShows; }
  int maximizedShows = 0;
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request, int& filterIndex) override;
  // With a timer waiting the clock jumps to it; otherwise nothing can arrive.
  bool WaitForInput(int timeoutMs) override;
  uint32_t TickCount() override { return now; }
  Profile& GetProfile() override { return profile; }
  bool OwnsLayout() const override { return ownsLayout; }

  uint32_t now = 1;
  // True: the test lays out the frames as the toolkit would (the program's own path), and the
  // framework takes the sizes it is given.
  bool ownsLayout = false;
  MemoryProfile profile;
};
