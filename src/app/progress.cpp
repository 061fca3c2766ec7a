/*
 * Lets an operation that runs inline show its progress: Step pumps messages around each move of
 * the bar, so the window can react before the operation ends. A cancel request becomes a true
 * result after a Yes, and stopping is then up to the caller. The forced cancel counts steps in
 * globals shared by all holders.
 */
#include "app/progress.h"

#include <cstdio>

#include "app/ui_strings.h"
#include "platform/framework.h"
#include "platform/program_state.h"

namespace {
int g_progressCancelAt = 0;
int g_progressSteps = 0;

void ResetProgressCancel() {
  g_progressCancelAt = 0;
  g_progressSteps = 0;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetProgressCancel);
}  // namespace

void SetProgressCancelAtStep(int n) {
  g_progressCancelAt = n;
  g_progressSteps = 0;
}

void CProgressDialog::ShowPercent(int position) {
  // A window without a range is done at once.
  int percent = upper == lower ? 100 : static_cast<int>((static_cast<int64_t>(position - lower) * 100) / (upper - lower));
  // Past the end the figure starts over, while exactly 100 is kept: with bounds 0 and 200,
  // position 50 gives 25, 200 gives 100 and 210 gives 105, shown as 5.
  if (percent != 100) percent %= 100;
  char text[64];
  std::snprintf(text, sizeof text, " %d%c", percent, '%');
  SetCaptionIfChanged(captionText + text);
}

CProgress::CProgress(int range, int textId, int step) { Create(range, GetUIString(textId).c_str(), step); }

CProgress::CProgress(int range, const char* text, int step) { Create(range, text, step); }

void CProgress::Create(int range, const char* text, int step) {
  dialog_ = std::make_unique<CProgressDialog>();
  shown_ = dialog_->Open(nullptr);
  if (!shown_) {
    // The window could not be made: the operation still runs inline and pumps messages, so the main
    // window stays without input until the holder goes, as it would with the window up.
    Application* app = Application::Current();
    MainFrame* main = app ? app->GetMainFrame() : nullptr;
    // A main window that is already disabled is not recorded, so a nested holder leaves enabling
    // it to whoever disabled it.
    if (main && main->IsEnabled()) {
      main->Enable(false);
      disabledMainWindow_ = main->Serial();
    }
  }
  dialog_->upper = range;
  dialog_->lower = 0;
  dialog_->step = step;
  dialog_->captionText = text ? text : "";
  if (shown_) {
    dialog_->SetBarRange(0, range);
    dialog_->SetBarStep(step);
    dialog_->SetBarPos(0);
    dialog_->SetCaptionIfChanged(dialog_->captionText);
  }
}

CProgress::~CProgress() {
  dialog_->Close();
  if (disabledMainWindow_ != 0)
    if (Window* main = Window::FromSerial(disabledMainWindow_)) main->Enable(true);
}

bool CProgress::Step() {
  // Steps are counted only while a cancel is armed; after SetProgressCancelAtStep(3) the third
  // call returns true before any message is pumped.
  if (g_progressCancelAt > 0 && ++g_progressSteps == g_progressCancelAt) return true;
  dialog_->PumpMessages();
  if (!shown_) return false;
  int before = dialog_->StepBar();
  dialog_->ShowPercent(before + dialog_->step);
  dialog_->PumpMessages();
  if (!dialog_->TakeCancelRequest()) return false;
  Application* app = Application::Current();
  if (app == nullptr) return false;
  return app->MessageBox(GetUIString(10137), kMbYesNo) == kIdYes;
}
