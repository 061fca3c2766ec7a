/*
 * Builds the Line, Circle, Polygon and Helix dialogs in code and turns their confirmed values into
 * curves. Each command runs its dialog modally, stops on anything but OK, returns to the pick tool
 * and calls the matching maker; Line, Circle and Polygon also pass the current view's frame. Typed
 * texts are checked in DoDataExchange, before the commands convert them to numbers. The Line and
 * Polygon dialogs are made for each use and keep their values in globals, while the Circle and
 * Helix dialogs live on in g_circleDialog and g_helixDialog.
 */
#include "tools/curves/curve_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/dialog_texts.h"
#include "app/ui_strings.h"
#include "platform/canvas.h"
#include "manufacturing/estimate_commands.h"
#include "tools/curves/curve_makers.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

float g_lineAngle = 0.0f;
int g_polygonSides = 4;
int g_polygonMode = 1;

namespace {

RunDialog<CCircleDialog, StateLayer::kTools> g_circleDialog;
RunDialog<CHelixDialog, StateLayer::kTools> g_helixDialog;

// Repeats the values the globals are defined with; the two sets must stay the same, or a reset
// would differ from a fresh start.
void ResetCurveDialogs() {
  g_lineAngle = 0.0f;
  g_polygonSides = 4;
  g_polygonMode = 1;
}
// The variable exists for its initialiser, which registers the reset while statics are set up.
// Nothing reads it, hence maybe_unused.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCurveDialogs);

// Suggestions, not limits: the list has an edit, so an angle such as 11.25 can be typed as well.
constexpr const char* kAngleList[] = {"0", "5", "10", "15", "22.5", "30", "45", "60", "75", "90", "120", "135", "150"};
constexpr const char* kCountList[] = {"3", "4", "5", "6", "7", "8", "9", "10", "12", "16", "24", "32", "48"};

DialogTemplate NewTemplate(int id, int cx, int cy) {
  DialogTemplate t;
  t.id = id;
  t.cx = cx;
  t.cy = cy;
  return t;
}

// Taking the array by reference lets N be deduced, so the loop covers the whole list without a
// separate count.
template <size_t N>
void FillList(Dialog& d, const char* const (&items)[N]) {
  for (const char* item : items) d.AddString(kCurveListId, item);
}

// A double-click in the list takes the values and ends the dialog as OK does.
void OkOnListDoubleClick(Dialog& d) {
  // The handler holds a reference to the dialog and so must not outlive it.
  d.MapNotify(kCurveListId, Notify::kDoubleClicked, [&d](const DialogEvent&) { d.OnOK(); });
}

// A typed count of the Circle and Polygon dialogs: the whole text an integer of 3 to 10000, else the
// range message.
void ExchangeCount(DataExchange& dx, std::string& text) {
  dx.ComboText(kCurveListId, text);
  dx.CheckInt(kCurveListId, text, kMinCurveCount, kMaxCurveCount);
}

// The pictures of the first-point radios: a circle (164, 165) or a square (166, 167) with its control
// points, the first one marked, on a corner (vertex) or with a flat side at the bottom.
constexpr int kPictureSize = 32;
constexpr uint32_t kPictureFace = 0xF0F0F0;
constexpr uint32_t kPictureInk = 0x000000;
constexpr uint32_t kPictureMark = 0x0000FF;  // red

void PictureLine(Canvas& c, double x0, double y0, double x1, double y1, uint32_t colour) {
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    c.SetPixel(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
               colour);
  }
}

// Draws the outline first and the control points over it, so that no line covers a mark. With
// round set a circle replaces the polygon, but the points stay where they are.
Canvas FirstPointPicture(int corners, bool flat, bool round) {
  Canvas c(kPictureSize, kPictureSize, kPictureFace);
  // The centre is 15.5, midway between pixels 15 and 16. The angle s between neighbouring points
  // is 90 degrees for 4 corners and 60 for 6.
  const double centre = (kPictureSize - 1) / 2.0, radius = 11.0, s = 2.0 * 3.14159265358979 / corners;
  auto corner = [&](int i, double& x, double& y) {
    if (flat) {
      // Starting half a step from straight down puts the first and last points level on either
      // side of the bottom. With 4 corners t is 45 degrees, so point 0 lands near (23.3, 23.3) and
      // point 3 near (7.7, 23.3).
      const double t = (i + 0.5) * s;
      x = centre + radius * std::sin(t);
      y = centre + radius * std::cos(t);  // the picture's y runs down: -cos up is +cos down
    } else {
      // Point 0 lies straight to the right, at (26.5, 15.5). Subtracting the sine makes the points
      // run anticlockwise on the screen.
      x = centre + radius * std::cos(i * s);
      y = centre - radius * std::sin(i * s);
    }
  };
  if (round) {
    for (int k = 0; k < 120; ++k) {
      const double a = k * 2.0 * 3.14159265358979 / 120, b = (k + 1) * 2.0 * 3.14159265358979 / 120;
      // The circle is drawn at 9.35 against 11 for the points, because the control points of a
      // closed B-spline lie outside its curve.
      const double r = radius * 0.85;
      PictureLine(c, centre + r * std::cos(a), centre + r * std::sin(a), centre + r * std::cos(b), centre + r * std::sin(b),
                  kPictureInk);
    }
  } else {
    for (int i = 0; i < corners; ++i) {
      double x0, y0, x1, y1;
      corner(i, x0, y0);
      // The remainder closes the outline: after corner 3 of 4 comes corner 0 again.
      corner((i + 1) % corners, x1, y1);
      PictureLine(c, x0, y0, x1, y1, kPictureInk);
    }
  }
  for (int i = 0; i < corners; ++i) {
    double x, y;
    corner(i, x, y);
    const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
    // The first point becomes a block of 5 by 5 pixels, the others 3 by 3. The rightmost block
    // reaches 27 + 2 = 29, still inside the 32-pixel canvas.
    const int half = i == 0 ? 2 : 1;
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) c.SetPixel(px + dx, py + dy, i == 0 ? kPictureMark : kPictureInk);
  }
  return c;
}

void RegisterFirstPointPictures() {
  // The four pictures are registered together, so finding 164 tells that the others are there too.
  // Making a dialog again does not draw them again.
  if (FindDialogImage(164)) return;
  RegisterDialogImage(164, FirstPointPicture(6, false, true));
  RegisterDialogImage(165, FirstPointPicture(6, true, true));
  RegisterDialogImage(166, FirstPointPicture(4, false, false));
  RegisterDialogImage(167, FirstPointPicture(4, true, false));
}

// The two picture radios of the first point, 1501 and 1502, at (x, y).
void AddFirstPointRadios(DialogTemplate& t, int firstPicture, int x, int y) {
  // The radios refer to the pictures by number, so these are registered first. The flat picture
  // must follow the vertex picture directly: 164 brings in 165.
  RegisterFirstPointPictures();
  // kStyleGroup starts the group here and is left off the second radio, so the two exclude each
  // other. Their order gives the mode: vertex 0, flat 1.
  ControlTemplate& vertex = t.Add(ControlKind::kRadioButton, kCurveFirstRadioId, "Vertex", x, y, 22, 22,
                                  kStyleGroup | kStyleTabStop | kStyleBitmap);
  vertex.imageId = firstPicture;
  ControlTemplate& flat = t.Add(ControlKind::kRadioButton, kCurveFirstRadioId + 1, "Flat", x + 26, y, 22, 22, kStyleBitmap);
  flat.imageId = firstPicture + 1;
}

}  // namespace

// Line.

CLineDialog::CLineDialog() : Dialog([] {
  // The lambda is called on the spot because the base class needs the finished template before the
  // constructor body runs. Mapping the double-click needs the constructed base, so it waits for
  // the body.
  DialogTemplate t = NewTemplate(kLineDialogId, 170, 112);
  t.caption = "Line";
  t.Add(ControlKind::kStatic, 1801, "Angle (degree) at horizontal axis ", 7, 9, 110, 10);
  t.Add(ControlKind::kComboSimple, kCurveListId, "", 118, 7, 45, 80, kStyleTabStop | kStyleGroup);
  AddOkCancelButtons(t, 25, 92);
  return t;
}()) {
  OkOnListDoubleClick(*this);
}

bool CLineDialog::OnInitDialog() {
  FillList(*this, kAngleList);
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30400, {{kIdOk, 1}, {kIdCancel, 2}, {1801, 30401}});
  return true;
}

void CLineDialog::DoDataExchange(DataExchange& dx) {
  dx.ComboText(kCurveListId, angleText);
  dx.CheckFloat(kCurveListId, angleText);
}

void LineCommand() {
  // The dialog is new each time and opens with the remembered angle. The global is written after
  // OK, so Cancel leaves it alone. %g drops trailing zeros: 45 shows as 45, not 45.000000.
  CLineDialog dialog;
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(g_lineAngle));
  dialog.angleText = text;
  if (dialog.DoModal() != kIdOk) return;
  g_lineAngle = static_cast<float>(ReadTypedNumber(dialog.angleText).value_or(0.0));
  ReturnToPickTool();
  MakeLine(g_lineAngle, ViewFrame::OfCurrentView());
}

// Circle.

CCircleDialog::CCircleDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(kCircleDialogId, 180, 150);
  t.caption = "Circle";
  t.Add(ControlKind::kStatic, 1802, "First CV", 7, 9, 50, 10);
  AddFirstPointRadios(t, 164, 60, 2);
  t.Add(ControlKind::kComboDropList, kCircleSizeKindId, "", 7, 27, 56, 40, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kEdit, kCurveFirstEditId, "", 66, 27, 50, 12, kStyleBorder | kStyleTabStop);
  t.Add(ControlKind::kStatic, 1801, "No. of CV's:", 7, 47, 50, 10);
  t.Add(ControlKind::kComboSimple, kCurveListId, "", 60, 45, 50, 80, kStyleTabStop | kStyleGroup);
  AddOkCancelButtons(t, 30, 130);
  return t;
}()) {
  OkOnListDoubleClick(*this);
}

bool CCircleDialog::OnInitDialog() {
  FillList(*this, kCountList);
  // The order fixes sizeKind: 30505 becomes index 0, the diameter, and 30506 index 1, the radius.
  // Swapping these lines would invert the conversions in CircleCommand.
  AddString(kCircleSizeKindId, GetUIString(30505));
  AddString(kCircleSizeKindId, GetUIString(30506));
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30500,
                 {{kIdOk, 1}, {kIdCancel, 2}, {1801, 30501}, {1802, 30502}, {kCurveFirstRadioId, 30503},
                  {kCurveFirstRadioId + 1, 30504}});
  return true;
}

void CCircleDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(kCurveFirstRadioId, mode);
  dx.Float(kCurveFirstEditId, size);
  dx.ComboIndex(kCircleSizeKindId, sizeKind);
  ExchangeCount(dx, countText);
}

CCircleDialog& CircleDialog() { return g_circleDialog.Get(); }

void CircleCommand() {
  CCircleDialog& dialog = CircleDialog();
  // The stored value is a diameter whichever kind the dialog shows. With 10 stored and the radius
  // chosen, the dialog opens with 5; typing 6 then stores 12.
  dialog.size = dialog.sizeKind == 1 ? g_circleDiameter * 0.5f : g_circleDiameter;
  if (dialog.DoModal() != kIdOk) return;
  // The kind is tested again because it may have been changed in the dialog: the number counts in
  // the kind chosen at OK. A 5 first shown as a radius and confirmed as a diameter stores 5.
  g_circleDiameter = dialog.sizeKind == 1 ? dialog.size * 2.0f : dialog.size;
  ReturnToPickTool();
  // The maker takes a radius, so a diameter of 5 is passed as 2.5.
  const float radius = dialog.sizeKind == 0 ? dialog.size * 0.5f : dialog.size;
  MakeCircle(radius, ReadTypedInt(dialog.countText).value_or(0), dialog.mode, ViewFrame::OfCurrentView());
}

void RingSizeCircleCommand() {
  // No size is handed over here: the Circle dialog takes its opening size from g_circleDiameter.
  // When RingSizeCommand returns false, the Circle dialog does not open.
  if (RingSizeCommand()) CircleCommand();
}

// Polygon.

CPolygonDialog::CPolygonDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(kPolygonDialogId, 180, 132);
  t.caption = "Polygon";
  t.Add(ControlKind::kStatic, 1802, "First CV", 7, 9, 50, 10);
  AddFirstPointRadios(t, 166, 60, 2);
  t.Add(ControlKind::kStatic, 1801, "No. of Sides:", 7, 29, 50, 10);
  t.Add(ControlKind::kComboSimple, kCurveListId, "", 60, 27, 50, 80, kStyleTabStop | kStyleGroup);
  AddOkCancelButtons(t, 30, 112);
  return t;
}()) {
  OkOnListDoubleClick(*this);
}

bool CPolygonDialog::OnInitDialog() {
  FillList(*this, kCountList);
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30600,
                 {{kIdOk, 1}, {kIdCancel, 2}, {1801, 30601}, {1802, 30502}, {kCurveFirstRadioId, 30503},
                  {kCurveFirstRadioId + 1, 30504}});
  return true;
}

void CPolygonDialog::DoDataExchange(DataExchange& dx) {
  ExchangeCount(dx, countText);
  dx.Radio(kCurveFirstRadioId, mode);
}

void PolygonCommand() {
  CPolygonDialog dialog;
  // A new dialog has an empty countText, so both values are filled in from the globals and written
  // back after OK.
  dialog.countText = std::to_string(g_polygonSides);
  dialog.mode = g_polygonMode;
  if (dialog.DoModal() != kIdOk) return;
  g_polygonSides = ReadTypedInt(dialog.countText).value_or(0);
  g_polygonMode = dialog.mode;
  ReturnToPickTool();
  MakePolygon(g_polygonSides, g_polygonMode, ViewFrame::OfCurrentView());
}

// Helix.

CHelixDialog::CHelixDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(kHelixDialogId, 170, 132);
  t.caption = "Helix";
  const char* labels[] = {"Radius 1", "Radius 2", "Length", "No. of turns", "CV's per turn"};
  // Row i pairs label 1801 + i with edit 1301 + i, 16 units below the row before; the last label
  // sits at 9 + 64 = 73. The labels must keep the order in which DoDataExchange reads the edits.
  for (int i = 0; i < 5; ++i) {
    t.Add(ControlKind::kStatic, 1801 + i, labels[i], 7, 9 + 16 * i, 60, 10);
    t.Add(ControlKind::kEdit, kCurveFirstEditId + i, "", 70, 7 + 16 * i, 50, 12, kStyleBorder | kStyleTabStop);
  }
  t.Add(ControlKind::kRadioButton, kCurveFirstRadioId, "Anit-clockwise", 7, 90, 70, 12, kStyleGroup | kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kCurveFirstRadioId + 1, "Clockwise", 80, 90, 60, 12);
  AddOkCancelButtons(t, 25, 110);
  return t;
}()) {}

bool CHelixDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30700,
                 {{kIdOk, 1}, {kIdCancel, 2}, {1801, 30701}, {1802, 30702}, {1803, 30703}, {1804, 30704},
                  {1805, 30705}, {kCurveFirstRadioId, 30706}, {kCurveFirstRadioId + 1, 30707}});
  return true;
}

void CHelixDialog::DoDataExchange(DataExchange& dx) {
  dx.Float(kCurveFirstEditId, radius1);
  dx.Float(kCurveFirstEditId + 1, radius2);
  dx.Float(kCurveFirstEditId + 2, length);
  dx.Float(kCurveFirstEditId + 3, turns);
  dx.Float(kCurveFirstEditId + 4, perTurn);
  dx.Radio(kCurveFirstRadioId, direction);
  // More segments than a helix is made of: the CVs per turn are refused with the most these turns take.
  if (!dx.Saving() || dx.Failed() || !(HelixSegments(turns, perTurn) > kMaxHelixSegments)) return;
  char most[64];
  // The segment limit divided by the turns is the highest number of CVs per turn. The absolute
  // value keeps it positive for negative turns: a limit of 1000 with -4 turns would give 250.
  std::snprintf(most, sizeof most, "%g", kMaxHelixSegments / std::fabs(static_cast<double>(turns)));
  dx.Fail(kCurveFirstEditId + 4, FormatMessage(kMsgEnterNumberBetween, "0", most));
}

void HelixCommand() {
  // The kept dialog's own members hold the values between uses, so there are no globals to fill or
  // write back.
  CHelixDialog& dialog = g_helixDialog.Get();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  MakeHelix(dialog.turns, dialog.radius1, dialog.radius2, dialog.length, dialog.direction, dialog.perTurn);
}
