/*
 * Builds the grid, zoom calibration and directories dialogs and carries their values to and from
 * the globals. Each command runs its dialog modally and changes the globals only when it ends with
 * OK. The grid and directories dialogs are kept in program-wide holders, while the calibration
 * dialog is made anew for each call. Edits and browse buttons work on the dialog's own texts until
 * then.
 */
#include "app/settings_dialogs.h"

#include <cstdio>
#include <optional>

#include "app/dialog_texts.h"
#include "app/settings.h"
#include "platform/common_dialogs.h"
#include "platform/dialog_kit.h"
#include "view/current_view.h"

namespace {

RunDialog<CGridSettingDialog, StateLayer::kApp> g_gridSettingDialog;
RunDialog<DirectoriesDialog, StateLayer::kApp> g_directoriesDialog;

// Only the edit's text is replaced, not the setting, so a browsed folder is still dropped if the
// dialog is cancelled.
void BrowseInto(Dialog& dialog, int editId) {
  // A choice that is no folder of the file system comes back as nothing and changes nothing.
  if (std::optional<std::string> folder = BrowseForFolder()) dialog.SetItemText(editId, *folder);
}

}  // namespace

DialogTemplate GridSettingDialogTemplate() {
  DialogTemplate t;
  t.id = kGridSettingDialogId;
  t.caption = "Grid Setting";
  t.cx = 154;
  t.cy = 44;
  t.Add(ControlKind::kRadioButton, kGridSpacingRadioId, "Grid spacing", 9, 9, 54, 10, kStyleGroup | kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kNoGridRadioId, "No grid", 9, 21, 55, 15);
  // The group style here ends the radio group begun by "Grid spacing", which leaves the two radio
  // buttons as one exclusive pair.
  t.Add(ControlKind::kEdit, kGridSpacingEditId, "", 65, 9, 40, 12, kStyleBorder | kStyleTabStop | kStyleGroup);
  AddOkCancelButtonsStacked(t, 110, 8, 16, 35, 12);
  return t;
}

DialogTemplate ZoomCalibrationDialogTemplate() {
  DialogTemplate t;
  t.id = kZoomCalibrationDialogId;
  t.caption = "Zooming (1:1) Calibration";
  t.cx = 172;
  t.cy = 46;
  t.Add(ControlKind::kStatic, 1801, "Zooming factor", 11, 9, 54, 11);
  t.Add(ControlKind::kEdit, kZoomFactorEditId, "", 68, 7, 37, 12, kStyleBorder | kStyleTabStop);
  t.Add(ControlKind::kPushButton, kFactorFromViewId, "Factor from Current View", 7, 25, 99, 14, kStyleTabStop);
  AddOkCancelButtonsStacked(t, 115, 7, 18, 50, 14, false);
  return t;
}

DialogTemplate DirectoriesDialogTemplate() {
  DialogTemplate t;
  t.id = kDirectoriesDialogId;
  t.caption = "Orvanite Directories";
  t.cx = 260;
  t.cy = 47;
  t.Add(ControlKind::kPushButton, kBrowseDatabaseId, "Database", 7, 7, 47, 13, kStyleTabStop);
  t.Add(ControlKind::kEdit, kDatabaseEditId, "", 56, 7, 140, 12, kStyleBorder | kStyleTabStop);
  t.Add(ControlKind::kPushButton, kBrowseMaterialId, "Material", 7, 24, 47, 13, kStyleTabStop);
  t.Add(ControlKind::kEdit, kMaterialEditId, "", 56, 25, 140, 12, kStyleBorder | kStyleTabStop);
  AddOkCancelButtonsStacked(t, 203, 7, 17, 50, 14, false);
  return t;
}

CGridSettingDialog::CGridSettingDialog() : Dialog(GridSettingDialogTemplate()) {
  MapNotify(kGridSpacingEditId, Notify::kSetFocus, [this](const DialogEvent&) { OnSpacingFocus(); });
}

bool CGridSettingDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31500, {{kGridSpacingRadioId, 31501}, {kNoGridRadioId, 31502}, {kIdOk, 1}, {kIdCancel, 2}});
  // The focus opens on the radio buttons: focus in the spacing edit would choose "Grid spacing".
  return true;
}

// The radio index counts from the first button of the group: 0 is "Grid spacing" and 1 is "No
// grid". GridSettingCommand relies on this order when it tests for 0.
void CGridSettingDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(kGridSpacingRadioId, gridChoice);
  dx.Float(kGridSpacingEditId, spacing, 0.01f, 100.0f);
}

// Entering the spacing edit chooses "Grid spacing", so a typed value is not ignored because "No
// grid" was still selected.
void CGridSettingDialog::OnSpacingFocus() { CheckRadioButton(kGridSpacingRadioId, kNoGridRadioId, kGridSpacingRadioId); }

CZoomCalibrationDialog::CZoomCalibrationDialog(float f) : Dialog(ZoomCalibrationDialogTemplate()), factor(f) {
  MapClick(kFactorFromViewId, [this] { OnFactorFromCurrentView(); });
}

bool CZoomCalibrationDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 33800, {{1801, 33801}, {kFactorFromViewId, 33802}, {kIdOk, 1}, {kIdCancel, 2}});
  return true;
}

// These limits equal kZoomFactorMin and kZoomFactorMax. If they were widened here alone, an
// accepted factor such as 150 would be saved at exit and come back as 0.2 at the next start.
void CZoomCalibrationDialog::DoDataExchange(DataExchange& dx) { dx.Float(kZoomFactorEditId, factor, 0.001f, 100.0f); }

// Fills the edit and leaves the factor member alone, so the number reaches it through the same
// exchange as a typed one. The %g format keeps six significant digits: 0.12345678 becomes
// 0.123457.
void CZoomCalibrationDialog::OnFactorFromCurrentView() {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(CurrentZoomScale()));
  SetItemText(kZoomFactorEditId, text);
}

DirectoriesDialog::DirectoriesDialog() : Dialog(DirectoriesDialogTemplate()) {
  MapClick(kBrowseDatabaseId, [this] { OnBrowseDatabase(); });
  MapClick(kBrowseMaterialId, [this] { OnBrowseMaterial(); });
}

bool DirectoriesDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 33700, {{kBrowseDatabaseId, 33701}, {kBrowseMaterialId, 33702}, {kIdOk, 1}, {kIdCancel, 2}});
  return true;
}

void DirectoriesDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kDatabaseEditId, databaseFolder);
  dx.Text(kMaterialEditId, materialFolder);
}

void DirectoriesDialog::OnBrowseDatabase() { BrowseInto(*this, kDatabaseEditId); }
void DirectoriesDialog::OnBrowseMaterial() { BrowseInto(*this, kMaterialEditId); }

// Switching the grid off stores 0 in place of the spacing, so the former spacing can't be
// recovered from g_gridSpacing.
void ApplyGridSetting(bool gridOn, float spacing) {
  g_gridSpacing = gridOn ? spacing : 0.0f;
  RedrawAllViews();
}

// The dialog is not filled from g_gridSpacing, whose 0 would lie below the edit's minimum of 0.01;
// it opens with the values its own members hold.
void GridSettingCommand() {
  CGridSettingDialog& dialog = g_gridSettingDialog.Get();
  if (dialog.DoModal() == kIdOk) ApplyGridSetting(dialog.gridChoice == 0, dialog.spacing);
}

void ZoomCalibrationCommand() {
  CZoomCalibrationDialog dialog(g_settings.ZoomFactor);
  if (dialog.DoModal() == kIdOk) g_settings.ZoomFactor = dialog.factor;
}

// The folders are copied in before each run because the dialog object is shared between runs;
// without this, texts from an earlier run could show instead of the current settings.
void DirectoriesCommand() {
  DirectoriesDialog& dialog = g_directoriesDialog.Get();
  dialog.databaseFolder = g_settings.DirDataBase;
  dialog.materialFolder = g_settings.DirMaterial;
  if (dialog.DoModal() != kIdOk) return;
  g_settings.DirDataBase = dialog.databaseFolder;
  g_settings.DirMaterial = dialog.materialFolder;
}

// The calibration dialog needs no reset, since it lives only inside its command.
void ResetSettingsDialogs() {
  g_gridSettingDialog.Reset();
  g_directoriesDialog.Reset();
}
