// Tool dialogs.
#include "tools/tool_dialog.h"

#include <memory>
#include <vector>

#include "platform/program_state.h"
#include "tools/tool_services.h"

namespace {

// Tool dialogs whose tool has ended, waiting to be deleted outside their own handlers.
std::vector<std::unique_ptr<CToolDialog>> g_endedToolDialogs;

void ResetToolDialogs() { g_endedToolDialogs.clear(); }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetToolDialogs);

}  // namespace

CToolDialog::CToolDialog(DialogTemplate tmpl) : Dialog(std::move(tmpl)) { g_endedToolDialogs.clear(); }

CToolDialog::~CToolDialog() {
  if (g_baseTool == this) g_baseTool = nullptr;
}

bool CToolDialog::CreateToolWindow() {
  if (!CreateModeless()) return false;
  g_baseTool = this;
  return true;
}

void CToolDialog::OnCancel() { Destroy(1); }

void CToolDialog::Destroy(int flags) {
  if (g_baseTool == this) g_baseTool = nullptr;
  DestroyDialog();
  if ((flags & 1) != 0) g_endedToolDialogs.emplace_back(this);
}

void RefreshAllViews(int /*mode*/) { RedrawAllViews(); }
