/*
 * Runs the Divide Curves and Offset Curve dialogs and hands their confirmed values to DivideCurves
 * and OffsetCurves. Both dialogs are held in static RunDialog objects, so their members carry the
 * values from one use to the next and no globals are filled here.
 */
#include "tools/curves/curve_edit_dialogs.h"

#include "app/dialog_texts.h"
#include "platform/program_state.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/kit/tool_services.h"

namespace {

RunDialog<CDivideCurvesDialog, StateLayer::kTools> g_divideCurvesDialog;
RunDialog<COffsetDialog, StateLayer::kTools> g_offsetCurveDialog;

DialogTemplate NewTemplate(int id, int cx, int cy) {
  DialogTemplate t;
  t.id = id;
  t.cx = cx;
  t.cy = cy;
  return t;
}

}  // namespace

CDivideCurvesDialog::CDivideCurvesDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(kDivideCurvesDialogId, 150, 100);
  t.caption = "Divide Curves";
  t.Add(ControlKind::kStatic, 1801, "Dividing no.:", 7, 9, 60, 10);
  t.Add(ControlKind::kComboSimple, kDivideNumberListId, "", 70, 7, 40, 70, kStyleTabStop | kStyleGroup);
  AddOkCancelButtons(t, 15, 80);
  return t;
}()) {
  // A double-click in the list takes the values and ends the dialog as OK does.
  MapNotify(kDivideNumberListId, Notify::kDoubleClicked, [this](const DialogEvent&) { OnOK(); });
}

bool CDivideCurvesDialog::OnInitDialog() {
  // The list offers 2 to 10, but the edit also takes other numbers that pass the check in
  // DoDataExchange, such as 25.
  for (int n = 2; n <= 10; ++n) AddString(kDivideNumberListId, std::to_string(n));
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30800, {{kIdOk, 1}, {kIdCancel, 2}, {1801, 30801}});
  return true;
}

// The whole text an integer of 1 to 99, else the range message.
void CDivideCurvesDialog::DoDataExchange(DataExchange& dx) {
  dx.ComboText(kDivideNumberListId, numberText);
  dx.CheckInt(kDivideNumberListId, numberText, kMinDivideNumber, kMaxDivideNumber);
}

COffsetDialog& OffsetCurveDialog() { return g_offsetCurveDialog.Get(); }

void DivideCurvesCommand() {
  CDivideCurvesDialog& dialog = g_divideCurvesDialog.Get();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // A text that gave no number would become 0, at which DivideCurves leaves each curve as it is.
  DivideCurves(ReadTypedInt(dialog.numberText).value_or(0));
}

void OffsetCurveCommand() {
  COffsetDialog& dialog = OffsetCurveDialog();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // OffsetSide turns the dialog's choice into the sign that OffsetCurves tests.
  OffsetCurves(dialog.radius, OffsetSide(dialog.side));
}
