/*
 * Builds the Offset dialog's controls in code, sets their texts when it opens and exchanges its
 * two fields with them; OffsetSide then turns the stored radio index into a signed side.
 */
#include "tools/kit/edit_dialogs.h"

#include "app/dialog_texts.h"
#include "platform/dialog_kit.h"

COffsetDialog::COffsetDialog() : Dialog([] {
  DialogTemplate t;
  t.id = kOffsetDialogId;
  t.cx = 170;
  t.cy = 110;
  t.caption = "Offset";
  // The group style here and on the edit field bounds the three radio buttons, so side counts 0 to
  // 2 from this id.
  t.Add(ControlKind::kRadioButton, kOffsetSideRadioId, "Offset both sides", 7, 7, 100, 12, kStyleGroup | kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kOffsetSideRadioId + 1, "Offset outside only", 7, 21, 100, 12);
  t.Add(ControlKind::kRadioButton, kOffsetSideRadioId + 2, "Offset inside only", 7, 35, 100, 12);
  t.Add(ControlKind::kStatic, 1801, "Offset radius", 7, 55, 60, 10);
  t.Add(ControlKind::kEdit, kOffsetRadiusEditId, "", 70, 53, 50, 12, kStyleBorder | kStyleTabStop | kStyleGroup);
  AddOkCancelButtons(t, 25, 90);
  return t;
}()) {}

bool COffsetDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31200,
                 {{kIdOk, 1},
                  {kIdCancel, 2},
                  {1801, 31201},
                  {kOffsetSideRadioId, 31202},
                  {kOffsetSideRadioId + 1, 31203},
                  {kOffsetSideRadioId + 2, 31204}});
  return true;
}

void COffsetDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(kOffsetSideRadioId, side);
  dx.Float(kOffsetRadiusEditId, radius);
}

// Every index other than 1 or 2, -1 included, gives 0, which means both sides.
int OffsetSide(int radioIndex) { return radioIndex == 1 ? 1 : radioIndex == 2 ? -1 : 0; }
