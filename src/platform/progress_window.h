// The base of the progress window of long operations: a modeless dialog that holds a progress bar.
// While it exists the main window is disabled, so no command can start; its message pump keeps the
// rest of the program painted without running the application's pre-translation (no accelerators),
// and Escape or the close box leave a cancel request that the operation reads at its next step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

class ProgressWindow : public Dialog {
 public:
  // The id of the bar in the default template.
  static constexpr int kBarId = 130;
  // A pop-up with caption and close box, 212 x 14 dialog units, the bar at (6, 4), 200 x 7.
  static DialogTemplate DefaultTemplate();

  explicit ProgressWindow(DialogTemplate tmpl = DefaultTemplate(), int barId = kBarId);
  ~ProgressWindow() override;

  // Disables the owner (null: the main window) when it is enabled, and the modeless dialogs open over
  // it (a tool dialog must not start a second operation from inside this one's pumps), then creates
  // the window. When the window cannot be made they are enabled again and false comes back.
  bool Open(Window* owner = nullptr);
  // Enables the owner and those dialogs again, then destroys the window.
  void Close();
  bool OwnerDisabled() const { return ownerDisabled_; }

  // Handles every message that waits now (the progress window's own keys included), then paints and
  // due timers, without pre-translation.
  void PumpMessages();
  // The cancel request since the last call; clears it.
  bool TakeCancelRequest();
  bool CancelRequested() const { return cancelRequested_; }

  // The bar.
  void SetBarRange(int lower, int upper);
  void SetBarStep(int step);
  void SetBarPos(int pos);
  // Advances the bar by its step; returns the position before the step.
  int StepBar();
  int BarPos() const;
  // Sets the caption only when it differs from the one shown; true when it changed.
  bool SetCaptionIfChanged(const std::string& text);

  // Enter does nothing; Escape and the close box ask for a cancel, the window stays.
  void OnOK() override {}
  void OnCancel() override { cancelRequested_ = true; }

 private:
  int barId_;
  Window* owner_ = nullptr;
  bool ownerDisabled_ = false;
  bool cancelRequested_ = false;
  // The modeless dialogs this window disabled, by serial.
  std::vector<uint64_t> disabledDialogs_;
  void EnableAgain();
};
