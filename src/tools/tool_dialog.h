// A modeless dialog that is at the same time a tool of the views: the base tool (the loft tool, the
// slice viewer) or the command tool (the Extend and Revolve dialogs). Replacing the tool closes and
// frees the dialog, and cancelling the dialog ends its tool.
#pragma once

#include "platform/dialog.h"
#include "tools/interactive_tool.h"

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
