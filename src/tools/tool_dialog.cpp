/*
 * Ties a dialog window to a tool slot: leaving the slot or destroying the object destroys a window
 * that is still open.
 */
#include "tools/tool_dialog.h"

CToolDialog::CToolDialog(DialogTemplate tmpl) : Dialog(std::move(tmpl)), CInteractiveTool(kToolBase) {}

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
