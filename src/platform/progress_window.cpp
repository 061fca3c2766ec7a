#include "platform/progress_window.h"

DialogTemplate ProgressWindow::DefaultTemplate() {
  DialogTemplate t;
  t.id = 130;
  t.cx = 212;
  t.cy = 14;
  t.Add(ControlKind::kProgress, kBarId, std::string(), 6, 4, 200, 7);
  return t;
}

ProgressWindow::ProgressWindow(DialogTemplate tmpl, int barId) : Dialog(std::move(tmpl)), barId_(barId) {}

ProgressWindow::~ProgressWindow() { Close(); }

bool ProgressWindow::Open(Window* owner) {
  Application* app = Application::Current();
  if (owner == nullptr && app != nullptr) owner = app->GetMainFrame();
  while (owner && owner->Parent()) owner = owner->Parent();
  owner_ = owner;
  if (owner_ && owner_->IsEnabled()) {
    owner_->Enable(false);
    ownerDisabled_ = true;
  }
  for (Dialog* d : OpenModelessDialogs(owner_)) {
    if (d == this || !d->IsEnabled()) continue;
    d->EnableDialog(false);
    disabledDialogs_.push_back(d->Serial());
  }
  if (CreateModeless(owner_)) return true;
  EnableAgain();
  return false;
}

void ProgressWindow::EnableAgain() {
  if (ownerDisabled_ && Window::IsLive(owner_)) owner_->Enable(true);
  ownerDisabled_ = false;
  for (uint64_t serial : disabledDialogs_)
    if (auto* d = static_cast<Dialog*>(Window::FromSerial(serial))) d->EnableDialog(true);
  disabledDialogs_.clear();
}

void ProgressWindow::Close() {
  // The owner first, so that it is enabled again before the window goes.
  EnableAgain();
  DestroyDialog();
}

void ProgressWindow::PumpMessages() {
  Application* app = Application::Current();
  if (app == nullptr) return;
  // One turn of what waits now, without pre-translation. Timers go on while the operation runs (up to
  // 16 a turn, so a fast timer cannot hold the pump), and a quit waits for the operation to end.
  LoopPolicy policy = LoopPolicy::PendingTurn();
  policy.timersPerTurn = 16;
  policy.preTranslate = false;
  policy.quit = LoopQuit::kLeaveQueuedGoOn;
  app->RunLoop(policy);
}

bool ProgressWindow::TakeCancelRequest() {
  bool was = cancelRequested_;
  cancelRequested_ = false;
  return was;
}

void ProgressWindow::SetBarRange(int lower, int upper) { SetRange(barId_, lower, upper); }
void ProgressWindow::SetBarStep(int step) { SetStep(barId_, step); }
void ProgressWindow::SetBarPos(int pos) { SetPos(barId_, pos); }
int ProgressWindow::StepBar() { return StepIt(barId_); }
int ProgressWindow::BarPos() const { return GetPos(barId_); }

bool ProgressWindow::SetCaptionIfChanged(const std::string& text) {
  if (GetItemText(0) == text) return false;
  SetItemText(0, text);
  return true;
}
