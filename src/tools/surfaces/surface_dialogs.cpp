/*
 * Runs the dialogs for dividing, stepping and offsetting surfaces and passes their confirmed
 * values on. Each command fetches its long-lived dialog, runs it modally, stops unless it ended
 * with OK, returns to the pick tool and then calls the worker. The constructors lay out the
 * controls, OnInitDialog puts in the program's texts, and DoDataExchange ties the controls to the
 * public members that the commands read afterwards.
 */
#include "tools/surfaces/surface_dialogs.h"

#include <cstdlib>

#include "app/dialog_texts.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "tools/kit/tool_services.h"
#include "tools/surfaces/offset_surface.h"
#include "tools/surfaces/surface_divide.h"

namespace {

RunDialog<CSurfaceStepDialog, StateLayer::kTools> g_surfaceStepDialog;
RunDialog<CDivideSurfaceDialog, StateLayer::kTools> g_divideSurfaceDialog;
RunDialog<COffsetDialog, StateLayer::kTools> g_offsetSurfaceDialog;

}  // namespace

CSurfaceStepDialog::CSurfaceStepDialog()
    : Dialog([] {
        DialogTemplate t;
        t.id = kSurfaceStepDialogId;
        t.caption = "Surface Step";
        t.cx = 180;
        t.cy = 120;
        // Each value's edit comes before its check in the tab order: entering it ticks the check.
        t.Add(ControlKind::kEdit, kStepUValueEditId, "", 62, 7, 40, 12, kStyleBorder | kStyleTabStop | kStyleGroup);
        t.Add(ControlKind::kCheckBox, kStepUCheckId, "U-Step", 7, 7, 50, 12, kStyleTabStop);
        t.Add(ControlKind::kEdit, kStepVValueEditId, "", 62, 23, 40, 12, kStyleBorder | kStyleTabStop);
        t.Add(ControlKind::kCheckBox, kStepVCheckId, "V-Step", 7, 23, 50, 12, kStyleTabStop);
        // The three radio ids must stay consecutive and in this order, because the group is
        // exchanged as one value, mode, starting from the first id.
        t.Add(ControlKind::kRadioButton, kStepModeRadioId, "Step no. to assign ", 7, 43, 110, 12,
              kStyleGroup | kStyleTabStop);
        t.Add(ControlKind::kRadioButton, kStepModeRadioId + 1, "Increasing ratio", 7, 57, 110, 12);
        t.Add(ControlKind::kRadioButton, kStepModeRadioId + 2, "Decreasing ratio", 7, 71, 110, 12);
        AddOkCancelButtons(t, 30, 98);
        return t;
      }()) {
  // Entering an edit only sets its check and leaving it clears nothing, so a direction ticked this
  // way stays on until the user unticks it.
  MapNotify(kStepUValueEditId, Notify::kSetFocus, [this](const DialogEvent&) { TickOnFocus(kStepUCheckId); });
  MapNotify(kStepVValueEditId, Notify::kSetFocus, [this](const DialogEvent&) { TickOnFocus(kStepVCheckId); });
}

bool CSurfaceStepDialog::OnInitDialog() {
  SetDialogTexts(*this, 31000,
                 {{kIdOk, 1},
                  {kIdCancel, 2},
                  {kStepModeRadioId, 31001},
                  {kStepModeRadioId + 1, 31002},
                  {kStepModeRadioId + 2, 31003},
                  {kStepUCheckId, 31004},
                  {kStepVCheckId, 31005}});
  return Dialog::OnInitDialog();
}

void CSurfaceStepDialog::DoDataExchange(DataExchange& dx) {
  dx.Check(kStepUCheckId, doU);
  dx.Check(kStepVCheckId, doV);
  // Both values are held to 0 to 256 whether or not their direction is ticked, so an unticked
  // direction still needs a valid number. 0 is allowed: assigned as a level, it shows the control
  // polygon in that direction.
  dx.Int(kStepUValueEditId, uValue, kMinStepValue, kMaxStepValue);
  dx.Int(kStepVValueEditId, vValue, kMinStepValue, kMaxStepValue);
  dx.Radio(kStepModeRadioId, mode);
}

// Only the check is ticked, the typed values left as they stand: taking them here would check them,
// and a refused value, whose edit gets the focus back with the range message, would bring the
// message again at once.
void CSurfaceStepDialog::TickOnFocus(int checkId) { CheckButton(checkId, 1); }

CDivideSurfaceDialog::CDivideSurfaceDialog()
    : Dialog([] {
        DialogTemplate t;
        t.id = kDivideSurfaceDialogId;
        t.caption = "Divide Surface";
        t.cx = 170;
        t.cy = 120;
        t.Add(ControlKind::kStatic, 1801, "Dividing no.:", 7, 9, 60, 10);
        t.Add(ControlKind::kComboSimple, kDivideSurfaceListId, "", 70, 7, 40, 60, kStyleTabStop | kStyleGroup);
        t.Add(ControlKind::kRadioButton, kDivideWhichRadioId, "Divide both", 7, 70, 100, 12,
              kStyleGroup | kStyleTabStop);
        t.Add(ControlKind::kRadioButton, kDivideWhichRadioId + 1, "Divide U-curve", 7, 84, 100, 12);
        t.Add(ControlKind::kRadioButton, kDivideWhichRadioId + 2, "Divide V-curve", 7, 98, 100, 12);
        AddOkCancelButtons(t, {.x = 115, .y = 7, .cancelX = 115, .cancelY = 25});
        return t;
      }()) {
  // A double-click in the list takes the values and ends the dialog as OK does.
  MapNotify(kDivideSurfaceListId, Notify::kDoubleClicked, [this](const DialogEvent&) { OnOK(); });
}

bool CDivideSurfaceDialog::OnInitDialog() {
  // The list offers 2 to 10 as shortcuts; the edit above it also takes other numbers within the
  // range checked in DoDataExchange.
  for (int n = 2; n <= 10; ++n) AddString(kDivideSurfaceListId, std::to_string(n));
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30900,
                 {{kIdOk, 1},
                  {kIdCancel, 2},
                  {1801, 30901},
                  {kDivideWhichRadioId, 30902},
                  {kDivideWhichRadioId + 1, 30903},
                  {kDivideWhichRadioId + 2, 30904}});
  return true;
}

// The whole text an integer of 1 to 99, else the range message.
void CDivideSurfaceDialog::DoDataExchange(DataExchange& dx) {
  dx.ComboText(kDivideSurfaceListId, numberText);
  // The check works on numberText, so it has to follow the line that exchanges that text with the
  // control.
  dx.CheckInt(kDivideSurfaceListId, numberText, kMinDivideNumber, kMaxDivideNumber);
  dx.Radio(kDivideWhichRadioId, which);
}

CSurfaceStepDialog& SurfaceStepDialog() { return g_surfaceStepDialog.Get(); }
CDivideSurfaceDialog& DivideSurfaceDialog() { return g_divideSurfaceDialog.Get(); }
COffsetDialog& OffsetSurfaceDialog() { return g_offsetSurfaceDialog.Get(); }

// The worker replaces each picked surface by a refined copy. Divided by 2, a closed direction of 6
// points comes out with 12, and an open one of 5 points with neither end free comes out with 9.
void DivideSurfaceCommand() {
  CDivideSurfaceDialog& dialog = DivideSurfaceDialog();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // The number is kept as text in the dialog and converted here. Text that gives no integer
  // becomes 0, which DivideSurface refuses, so the surfaces stay undivided.
  DivideSurfaces(ReadTypedInt(dialog.numberText).value_or(0), dialog.which);
}

void SurfaceStepCommand() {
  CSurfaceStepDialog& dialog = SurfaceStepDialog();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // Only ticked directions change. With level 8 and value 3, assigning gives 3, increasing gives 8
  // * 3 = 24, and decreasing gives (8 + 3 - 1) / 3 = 3, a division rounded up; decreasing by 0
  // leaves the level alone.
  SurfaceStep(dialog.doU, dialog.doV, dialog.uValue, dialog.vValue, dialog.mode);
}

void OffsetSurfaceCommand() {
  COffsetDialog& dialog = OffsetSurfaceDialog();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // OffsetSide turns the dialog's choice into the side the worker expects: 1 outside, -1 inside, 0
  // both.
  OffsetSurfaces(dialog.radius, OffsetSide(dialog.side));
}
