/*
 * Ties the window's life to the tool's: leaving the slot or being destroyed closes a window still
 * open.
 */
#include "tools/kit/tool_dialog.h"

CToolDialog::CToolDialog(const ToolKey& key, DialogTemplate tmpl, ToolLevel level)
    : Dialog(std::move(tmpl)), CInteractiveTool(key, level) {}

CToolDialog::~CToolDialog() {
  if (IsOpen()) DestroyDialog();
}

void CToolDialog::OnCancel() {
  EndOverrideTool();
  Dialog::OnCancel();
}

void CToolDialog::OnLeave(bool) {
  if (IsOpen()) DestroyDialog();
}
