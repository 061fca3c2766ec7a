// What the program's dialogs share: the OK and Cancel pair of their templates, and the holder of a
// dialog that lives for the whole run.
#pragma once

#include <memory>
#include <utility>

#include "platform/dialog_template.h"
#include "platform/messages.h"
#include "platform/program_state.h"

// Where a template's OK and Cancel buttons stand (dialog units): OK at (x, y), Cancel at
// (cancelX, cancelY), both cx by cy. OK is the default button; it starts a tab group unless told not to.
struct OkCancelPlacement {
  int x = 0;
  int y = 0;
  int cancelX = 0;
  int cancelY = 0;
  int cx = 50;
  int cy = 14;
  bool okStartsGroup = true;
  const char* okText = "OK";
};

// OK and Cancel as the placement says, OK first (the tab order).
inline void AddOkCancelButtons(DialogTemplate& t, const OkCancelPlacement& p) {
  t.Add(ControlKind::kDefaultButton, kIdOk, p.okText, p.x, p.y, p.cx, p.cy,
        kStyleTabStop | (p.okStartsGroup ? kStyleGroup : 0u));
  t.Add(ControlKind::kPushButton, kIdCancel, "Cancel", p.cancelX, p.cancelY, p.cx, p.cy, kStyleTabStop);
}
// OK and Cancel side by side (Cancel 56 units to the right), 50 by 14.
inline void AddOkCancelButtons(DialogTemplate& t, int x, int y) {
  AddOkCancelButtons(t, OkCancelPlacement{.x = x, .y = y, .cancelX = x + 56, .cancelY = y});
}
// OK above Cancel, `step` units apart.
inline void AddOkCancelButtonsStacked(DialogTemplate& t, int x, int y, int step, int cx = 50, int cy = 14,
                                      bool okStartsGroup = true) {
  AddOkCancelButtons(t, OkCancelPlacement{.x = x, .y = y, .cancelX = x, .cancelY = y + step, .cx = cx, .cy = cy,
                                          .okStartsGroup = okStartsGroup});
}

// The holders of run dialogs, by the part of the program they belong to (the base of RunDialog).
class RunDialogHolder {
 public:
  RunDialogHolder(const RunDialogHolder&) = delete;
  RunDialogHolder& operator=(const RunDialogHolder&) = delete;
  // Frees the dialog held (the next use makes a new one).
  virtual void Reset() = 0;

 protected:
  explicit RunDialogHolder(StateLayer layer);
  virtual ~RunDialogHolder();

 private:
  StateLayer layer_;
};

// "The dialog of the run": a dialog made when its command first needs it and kept until the program
// ends, so that it opens again with what the user left in it. The program's state reset frees it
// (registered for `Layer`), so a test starts with a fresh one. A namespace-scope object:
//   RunDialog<CSliceDialog, StateLayer::kApp> g_sliceDialog;
//   CSliceDialog& d = g_sliceDialog.Get();
template <class T, StateLayer Layer>
class RunDialog final : public RunDialogHolder {
 public:
  RunDialog() : RunDialogHolder(Layer) {}
  ~RunDialog() override = default;

  // The dialog, made from `args` when there is none yet.
  template <class... Args>
  T& Get(Args&&... args) {
    if (!dialog_) dialog_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *dialog_;
  }
  // A new dialog in place of the one held.
  template <class... Args>
  T& Remake(Args&&... args) {
    dialog_.reset();
    dialog_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *dialog_;
  }
  T* get() const { return dialog_.get(); }
  T* operator->() const { return dialog_.get(); }
  explicit operator bool() const { return dialog_ != nullptr; }
  void Reset() override { dialog_.reset(); }

 private:
  std::unique_ptr<T> dialog_;
};
