#include "app/choose_language_dialog.h"

#include <utility>

#include "app/orva_app.h"
#include "app/settings.h"
#include "app/ui_strings.h"
#include "platform/dialog_kit.h"

namespace {

// UI strings of the common button labels.
constexpr int kOkTextId = 1;
constexpr int kCancelTextId = 2;

// Sets a button's text from the UI table; a text the active table lacks keeps the resource's label,
// so that the buttons never go blank.
void SetButtonText(Dialog& dialog, int controlId, int stringId) {
  const std::string& text = GetUIString(stringId);
  if (!text.empty()) dialog.SetItemText(controlId, text);
}

}  // namespace

DialogTemplate ChooseLanguageTemplate() {
  DialogTemplate t;
  t.id = kChooseLanguageDialogId;
  t.caption = kChooseLanguageCaption;
  t.cx = 186;
  t.cy = 95;
  t.Add(ControlKind::kListBox, kChooseLanguageListId, "", 7, 7, 115, 81, kStyleTabStop | kStyleBorder | kStyleGroup);
  AddOkCancelButtonsStacked(t, 129, 7, 17);
  return t;
}

ChooseLanguageWindow::ChooseLanguageWindow(std::vector<std::string> displayNames, int selectionIn)
    : Dialog(ChooseLanguageTemplate()), selection(selectionIn), displayNames_(std::move(displayNames)) {}

bool ChooseLanguageWindow::OnInitDialog() {
  SetButtonText(*this, kIdOk, kOkTextId);
  SetButtonText(*this, kIdCancel, kCancelTextId);
  ResetContent(kChooseLanguageListId);
  for (const std::string& name : displayNames_) AddString(kChooseLanguageListId, name);
  // Puts `selection` into the list; an index outside it selects nothing.
  return Dialog::OnInitDialog();
}

void ChooseLanguageWindow::DoDataExchange(DataExchange& dx) {
  dx.ListIndex(kChooseLanguageListId, selection);
}

bool ChooseLanguageDialogUi::Run(const std::vector<std::string>& displayNames, int& selection) {
  ChooseLanguageWindow window(displayNames, selection);
  if (window.DoModal(owner_) != kIdOk) return false;
  selection = window.selection;
  return true;
}

bool LanguageCommand(std::string& languageStrings, const std::function<void()>& rebuildMenus) {
  ChooseLanguageDialogUi ui;
  return LanguageCommand(languageStrings, ui, rebuildMenus);
}

void LanguageCommand() {
  LanguageCommand(g_settings.LanguageStrings, [] {
    if (COrvaApp* app = TheApp()) app->BuildMenus();
  });
}
