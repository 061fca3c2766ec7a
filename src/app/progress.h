// The progress window of a long operation, held on the operation's stack: constructing the holder
// shows a window whose caption carries the operation's text and the percentage done, each Step
// advances it and says whether the user asked to cancel and confirmed it, and the destructor closes
// it. The main window takes no input for the holder's whole life, so no second command can start
// inside the operation, even when the window itself could not be made.
#pragma once

#include <memory>
#include <string>

#include "platform/progress_window.h"

class CProgressDialog : public ProgressWindow {
 public:
  // The caption text (without the percentage) and the bar's bounds and step.
  std::string captionText;
  int lower = 0;
  int upper = 100;
  int step = 1;
  // Shows "text N%" for the bar position; the caption changes only when the text differs.
  void ShowPercent(int position);
};

class CProgress {
 public:
  // The caption is the UI text of `textId`.
  CProgress(int range, int textId, int step);
  // The caption is `text` (null: empty).
  CProgress(int range, const char* text, int step);
  ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;

  // One unit of work is done. True only when the user asked to cancel since the last step and
  // answered Yes to "Are you sure to Cancel?".
  bool Step();

  CProgressDialog& Dialog() { return *dialog_; }
  bool WindowShown() const { return shown_; }

 private:
  void Create(int range, const char* text, int step);
  std::unique_ptr<CProgressDialog> dialog_;
  bool shown_ = false;
  // The main window this holder keeps disabled itself, because the window could not be made.
  uint64_t disabledMainWindow_ = 0;
};

// Tests of long operations: the n-th Step from now on (over all holders) reports a confirmed cancel,
// as if the user had pressed Escape and answered Yes; 0 never.
void SetProgressCancelAtStep(int n);
