/*
 * Lets the user combine a move, a size or scale, and a rotation, and turns the result into one
 * world matrix. The operation buttons change the bits of `operations`, which decide both the edits
 * that are enabled and the factors that BuildTransformMatrix uses. The numbers of a switched-off
 * operation stay in their array but have no effect on the matrix. The caller passes the bits and
 * numbers on after the dialog has closed.
 */
#include "tools/kit/transform_dialog.h"

#include "app/dialog_texts.h"
#include "tools/kit/view_frame.h"

RunDialog<CTransformDialog, StateLayer::kTools> g_transformDialog;
RunDialog<CTransformDialog, StateLayer::kTools> g_copyTransformDialog;
RunDialog<CTransformDialog, StateLayer::kTools> g_curveTransformDialog;
RunDialog<CTransformDialog, StateLayer::kTools> g_surfaceTransformDialog;

namespace {

struct OperationRow {
  int button;
  int bit;
  int firstEdit;
  int edits;
};
// The template pairs these rows with its captions by position, so a new or moved row needs the
// same change in the names and the loop count there. The constructor and EnableEdits walk the
// table itself.
constexpr OperationRow kRows[] = {
    {kTransformMoveButtonId, kTransformMove, kTransformMoveEditId, 3},
    {kTransformSizeButtonId, kTransformSize, kTransformSizeEditId, 1},
    {kTransformScaleButtonId, kTransformScale, kTransformScaleEditId, 3},
    {kTransformRotateButtonId, kTransformRotate, kTransformRotateEditId, 3},
};

}  // namespace

DialogTemplate TransformDialogTemplate() {
  DialogTemplate t;
  t.id = kTransformDialogId;
  t.caption = "Transform";
  t.cx = 262;
  t.cy = 112;
  t.Add(ControlKind::kStatic, 1802, "Horizontal", 60, 7, 40, 10);
  t.Add(ControlKind::kStatic, 1803, "Vertical", 105, 7, 40, 10);
  t.Add(ControlKind::kStatic, 1804, "In / Out", 150, 7, 40, 10);
  const char* names[] = {"Move", "Size", "Scale", "Rotate"};
  for (int row = 0; row < 4; ++row) {
    const int y = 19 + 18 * row;
    t.Add(ControlKind::kPushButton, kRows[row].button, names[row], 7, y, 45, 14, kStyleTabStop);
    // The edits land at x 60, 105 and 150, under the three column captions; Size has one number,
    // so its only edit stands in the first column.
    for (int i = 0; i < kRows[row].edits; ++i)
      t.Add(ControlKind::kEdit, kRows[row].firstEdit + i, "", 60 + 45 * i, y + 1, 40, 12, kStyleBorder | kStyleTabStop);
  }
  t.Add(ControlKind::kRadioButton, kTransformWorldRadioId, "World origin", 7, 95, 60, 10, kStyleGroup | kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kTransformObjectRadioId, "Object axis", 70, 95, 60, 10);
  t.Add(ControlKind::kStatic, kTransformCountLabelId, "Copy No.", 140, 96, 34, 10);
  t.Add(ControlKind::kEdit, kTransformCountEditId, "", 175, 94, 30, 12, kStyleBorder | kStyleTabStop | kStyleGroup);
  AddOkCancelButtonsStacked(t, 205, 7, 18, 50, 14, false);
  return t;
}

CTransformDialog::CTransformDialog(int mode) : Dialog(TransformDialogTemplate()), copyMode(mode) {
  for (const OperationRow& row : kRows) {
    // The bit is copied into the handlers because the loop's row is gone when they run; they also
    // hold `this`, so the dialog must stay at its address.
    const int bit = row.bit;
    MapClick(row.button, [this, bit] { OnOperation(bit, false); });
    MapNotify(row.button, Notify::kDoubleClicked, [this, bit](const DialogEvent&) { OnOperation(bit, true); });
  }
}

bool CTransformDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31900,
                 {{kIdOk, 1}, {kIdCancel, 2}, {kTransformMoveButtonId, 31901}, {kTransformSizeButtonId, 31902},
                  {kTransformScaleButtonId, 31903}, {kTransformRotateButtonId, 31904},
                  {kTransformCountLabelId, 31905}, {1802, 32607}, {1803, 32608}, {1804, 32609},
                  {kTransformWorldRadioId, 31906}, {kTransformObjectRadioId, 31907}});
  EnableEdits();
  ShowItem(kTransformCountLabelId, copyMode != 0);
  ShowItem(kTransformCountEditId, copyMode != 0);
  ShowItem(kTransformWorldRadioId, copyMode <= 1);
  ShowItem(kTransformObjectRadioId, copyMode <= 1);
  return true;
}

void CTransformDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(kTransformWorldRadioId, reference);
  for (int i = 0; i < 3; ++i) dx.Float(kTransformMoveEditId + i, numbers[i]);
  dx.Float(kTransformSizeEditId, numbers[3]);
  for (int i = 0; i < 3; ++i) dx.Float(kTransformScaleEditId + i, numbers[6 + i]);
  for (int i = 0; i < 3; ++i) dx.Float(kTransformRotateEditId + i, numbers[9 + i]);
  // The count is exchanged in every mode, even where its edit is hidden, and its default of 2 is
  // the lower limit given here.
  dx.Int(kTransformCountEditId, count, 2, 10000);
}

void CTransformDialog::OnOperation(int bit, bool doubleClick) {
  // A click on an operation that is already on leaves it as the only one instead of switching it
  // off, so `operations` never becomes 0 here. Example: with Move and Size on (3), a click on
  // Scale gives 3 | 4 = 7, then drops Size to leave 5; a second click on Scale leaves 4.
  if (doubleClick || (operations & bit)) {
    operations = bit;
  } else {
    operations |= bit;
    // Size and Scale exclude each other.
    if (bit == kTransformSize) operations &= ~kTransformScale;
    if (bit == kTransformScale) operations &= ~kTransformSize;
  }
  EnableEdits();
}

void CTransformDialog::EnableEdits() {
  for (const OperationRow& row : kRows)
    for (int i = 0; i < row.edits; ++i) EnableItem(row.firstEdit + i, (operations & row.bit) != 0);
}

Matrix4 BuildTransformMatrix(int operations, const float numbers[12]) {
  // The numbers are in the view's terms: moves and angles signed as its axes point, scales per axis.
  const ViewFrame frame = ViewFrame::OfCurrentView();
  Matrix4 t = kIdentityMatrix;
  if (operations & kTransformMove) t = frame.MoveStep(Vec3(numbers[0], numbers[1], numbers[2]));
  Matrix4 s = kIdentityMatrix;
  if (operations & kTransformSize) {
    s[0] = s[5] = s[10] = numbers[3];
  } else if (operations & kTransformScale) {
    // The diagonal entries are 0, 5 and 10, hence the factor 5: if the view shows world axis 2
    // upwards, the vertical scale goes to s[10]. No sign is needed, as a scale is the same along
    // an axis and its reverse.
    for (int i = 0; i < 3; ++i) s[5 * frame.Axis(i)] = numbers[6 + i];
  }
  Matrix4 r = kIdentityMatrix;
  if (operations & kTransformRotate) {
    constexpr float kRadians = 0.017453292f;
    const Vec3 angle =
        frame.FromViewSigned(Vec3(numbers[9] * kRadians, numbers[10] * kRadians, numbers[11] * kRadians));
    r = EulerRotation(angle.x, angle.y, angle.z);
  }
  // Points are row vectors with the move in the last row, so the leftmost factor acts first. With
  // the move last, it is neither turned nor scaled: a size of 2 and a move of 3 take x = 1 to 5,
  // not 8.
  return MultiplyMatrix4(MultiplyMatrix4(r, s), t);
}
