// A modeless dialog that is at the same time a tool of the views: the base tool (the loft tool, the
// slice viewer) or the command tool (the Extend and Revolve dialogs). Replacing the tool closes and
// frees the dialog, and cancelling the dialog ends its tool.
#pragma once

#include "platform/dialog.h"
#include "tools/kit/interactive_tool.h"

class CToolDialog : public Dialog, public CInteractiveTool {
 public:
  // The tool part takes the slot of its level (a base tool while a camera is current); the window is
  // made by CreateModeless. Made through MakeTool.
  CToolDialog(const ToolKey& key, DialogTemplate tmpl, ToolLevel level = kToolBase);
  ~CToolDialog() override;

  // Ends a running override tool; with none, posts Pick, whose new pick tool replaces this dialog's
  // tool and so closes it.
  void OnCancel() override;
  // The window closes the moment the tool leaves its slot, so nothing reaches it any more; the object
  // itself goes with the retired tools.
  void OnLeave(bool commit) override;
};

// The open dialog of a command that runs twice: the first run opens the dialog, its OK confirms the
// values and posts the command again, and the second run takes them. One dialog at a time; the
// values are taken once, and only by the run of the dialog's own kind.
class ConfirmedToolDialog {
 public:
  // The dialog opens; no values wait.
  template <class D>
  void Open(D* dialog) {
    dialog_ = dialog;
    kind_ = &kKind<D>;
    confirmed_ = 0;
  }
  // Its OK: the values wait for the command's second run.
  void Confirm() { confirmed_ = 1; }
  // The dialog of kind D whose values wait, else null; either way no values wait afterwards.
  template <class D>
  D* TakeConfirmed() {
    D* taken = dialog_ && confirmed_ && kind_ == &kKind<D> ? static_cast<D*>(dialog_) : nullptr;
    confirmed_ = 0;
    return taken;
  }
  // The dialog is cancelled: none is open (what it confirmed before stays untaken).
  void Drop() { dialog_ = nullptr; }
  // The dialog leaves its slot: when it is the open one, none is open.
  void Close(const CToolDialog* dialog) {
    if (dialog_ == dialog) dialog_ = nullptr;
  }
  void Reset() {
    dialog_ = nullptr;
    kind_ = nullptr;
    confirmed_ = 0;
  }

  CToolDialog* OpenDialog() const { return dialog_; }
  // 1 while the OK's values wait.
  int Confirmed() const { return confirmed_; }

 private:
  template <class D>
  static constexpr char kKind = 0;
  CToolDialog* dialog_ = nullptr;
  const char* kind_ = nullptr;
  int confirmed_ = 0;
};
