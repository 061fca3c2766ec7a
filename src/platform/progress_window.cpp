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
  if (CreateModeless(owner_)) return true;
  if (ownerDisabled_ && Window::IsLive(owner_)) owner_->Enable(true);
  ownerDisabled_ = false;
  return false;
}

void ProgressWindow::Close() {
  // The owner first, so that it is enabled again before the window goes.
  if (ownerDisabled_ && Window::IsLive(owner_)) owner_->Enable(true);
  ownerDisabled_ = false;
  DestroyDialog();
}

void ProgressWindow::PumpMessages() {
  Application* app = Application::Current();
  if (app == nullptr) return;
  app->PumpPending(false);
  // Timers go on while the operation runs (one turn each, so a fast timer cannot hold the pump).
  Message timer;
  for (int i = 0; i < 16 && app->Queue().TakeDueTimer(timer, app->Now()); ++i) app->DispatchMessage(timer, false);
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
