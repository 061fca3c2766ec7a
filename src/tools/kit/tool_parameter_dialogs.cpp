/*
 * Lets the user type or drag the step of an extend or revolve command and turns the entry into a
 * count and a matrix. While a dialog is open its controls hold the current entry: drags write
 * their result into the edits, and OK reads the edits into the fields. OK then marks the dialog as
 * confirmed in g_toolParameters before it posts the command, and the parameter routine takes the
 * fields from there on its next call. That routine checks the count again before it builds a step.
 */
#include "tools/kit/tool_parameter_dialogs.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "platform/dialog_kit.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"
#include "view/draw_context.h"

ConfirmedToolDialog g_toolParameters;

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 0.017453292519943295;

void ResetToolParameters() { g_toolParameters.Reset(); }
// The variable exists for its initializer, which registers the reset at program start; its value
// is not used.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetToolParameters);

// Six significant digits: 360 / 7 becomes "51.4286". Values written to an edit and read back carry
// this rounding.
std::string Printed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

bool CountTaken(int count) { return count >= kMinStepCount && count <= kMaxStepCount; }

// 360 / degree as an integer count, in double and held to the int range.
int CountOfTurn(double degree) {
  // The fraction is dropped: 50 degrees gives 7.2 and so 7. A degree of 0 gives infinity, which
  // ends at 1e9, and the negated comparison also catches a NaN. Without these limits the cast to
  // int would be undefined for such values.
  double n = std::trunc(360.0 / degree);
  if (!(n > -1e9)) n = -1e9;
  if (n > 1e9) n = 1e9;
  return static_cast<int>(n);
}

// A count refused by a parameter routine ends the command: its dialog stops being the views' tool.
int RefuseCount() {
  ReturnToPickTool();
  return 0;
}

}  // namespace

// Length and angle are those of the projection on the xy plane, not of the whole vector; the third
// value is the angle of z against x. So (1, 1, 1) becomes about (1.414, 45, 45), and
// PolarToCartesian leads back to (1, 1, 1) because it multiplies x by the tangent of the third
// value.
Vec3 CartesianToPolar(Vec3 v) {
  return Vec3(static_cast<float>(std::sqrt(double(v.x) * v.x + double(v.y) * v.y)),
              static_cast<float>(std::atan2(double(v.y), double(v.x)) * kDegrees),
              static_cast<float>(std::atan2(double(v.z), double(v.x)) * kDegrees));
}

Vec3 PolarToCartesian(Vec3 p) {
  const double a = p.y * kRadians;
  const double x = p.x * std::cos(a), y = p.x * std::sin(a);
  double t = std::tan(p.z * kRadians);
  // Close to 90 degrees the tangent grows without bound; the limit keeps z within 99999 times x.
  if (t > 99999.0) t = 99999.0;
  if (t < -99999.0) t = -99999.0;
  return Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x * t));
}

// --- Extend

void CParameterToolDialog::OnOK() {
  if (!UpdateData(true)) return;
  // Confirmed before the post, so that the command's next run finds the values through
  // TakeConfirmed instead of opening a new dialog.
  g_toolParameters.Confirm();
  PostCommand(commandId);
  EndDialog(kIdOk);
}

void CParameterToolDialog::OnCancel() {
  g_toolParameters.Drop();
  CToolDialog::OnCancel();
  RedrawAllViews();
}

CExtendToolDialog::CExtendToolDialog(const ToolKey& key)
    : CParameterToolDialog(key,
                  [] {
                    DialogTemplate t;
                    t.id = kExtendDialogId;
                    t.caption = "Extend";
                    t.cx = 190;
                    t.cy = 80;
                    t.Add(ControlKind::kStatic, 1801, "Extend Number", 7, 9, 60, 10);
                    t.Add(ControlKind::kEdit, kExtendCountEditId, "", 70, 7, 40, 12, kStyleBorder | kStyleTabStop);
                    ControlTemplate& spin = t.Add(ControlKind::kSpin, kExtendCountSpinId, "", 110, 7, 10, 12);
                    spin.buddyId = kExtendCountEditId;
                    const char* labels[] = {"--", "|", "+"};
                    // The label and edit ids run on from their first id in the order of the
                    // components, and the loops elsewhere in the class reach component i as first
                    // id + i. Inserting a control among these ids would break them.
                    for (int i = 0; i < 3; ++i) {
                      t.Add(ControlKind::kStatic, kExtendFirstLabelId + i, labels[i], 7 + 45 * i, 27, 10, 10);
                      t.Add(ControlKind::kEdit, kExtendFirstEditId + i, "", 17 + 45 * i, 25, 33, 12,
                            kStyleBorder | kStyleTabStop);
                    }
                    t.Add(ControlKind::kCheckBox, kExtendPolarButtonId, "<", 145, 25, 20, 12,
                          kStylePushLike | kStyleTabStop);
                    AddOkCancelButtons(t, 40, 55);
                    return t;
                  }(),
                  kToolCommand) {
  MapClick(kExtendPolarButtonId, [this] { TogglePolar(); });
}

bool CExtendToolDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 32100, {{kIdOk, 1}, {kIdCancel, 2}, {1801, 32101}});
  // The spin gets the same limits that DoDataExchange sets for the count's edit. ShowLabels
  // follows because the template carries the Cartesian labels whatever `polar` says.
  SetRange(kExtendCountSpinId, kMinStepCount, kMaxStepCount);
  ShowLabels();
  return true;
}

// The components are stored as entered, Cartesian or polar; `polar` tells which, and
// ExtendParameters converts them when it takes the values.
void CExtendToolDialog::DoDataExchange(DataExchange& dx) {
  dx.Int(kExtendCountEditId, count, kMinStepCount, kMaxStepCount);
  for (int i = 0; i < 3; ++i) dx.Float(kExtendFirstEditId + i, components[i]);
  dx.Check(kExtendPolarButtonId, polar);
}

void CExtendToolDialog::ShowLabels() {
  const char* cartesian[] = {"--", "|", "+"};
  const char* polarLabels[] = {"/", "<", ">"};
  for (int i = 0; i < 3; ++i) SetItemText(kExtendFirstLabelId + i, polar ? polarLabels[i] : cartesian[i]);
}

void CExtendToolDialog::TogglePolar() {
  // The three edits read whole: a refused one brings its message and the entry stays as it was.
  Vec3 v;
  DataExchange dx(*this, true);
  for (int i = 0; i < 3; ++i) dx.Float(kExtendFirstEditId + i, PointAxis(v, i));
  if (dx.Failed()) {
    // `polar` has not changed here, so the button is set back to agree with it.
    CheckButton(kExtendPolarButtonId, polar);
    return;
  }
  // Flipped before the conversion, so the new value picks the direction: with Cartesian 3, 4, 0 in
  // the edits `polar` becomes 1 and they show 5, 53.1301, 0. The fields in `components` are not
  // touched; they follow when the edits are next read.
  polar = polar ? 0 : 1;
  CheckButton(kExtendPolarButtonId, polar);
  v = polar ? CartesianToPolar(v) : PolarToCartesian(v);
  for (int i = 0; i < 3; ++i) SetItemText(kExtendFirstEditId + i, Printed(PointAxis(v, i)));
  ShowLabels();
}

void CExtendToolDialog::OnLeave(bool commit) {
  // Ended first, so the views' dragging flag does not stay raised after the tool has gone.
  drag.Abandon();
  g_toolParameters.Close(this);
  CToolDialog::OnLeave(commit);
}

void CExtendToolDialog::OnLButtonDown(uint32_t flags, int x, int y) {
  // In polar entry a left press begins the free drag in the view's plane, without the axis memory,
  // so the angle is not held to an axis.
  if (polar) return OnRButtonDown(flags, x, y);
  drag.PressLeft(x, y);
  RefreshAllViews(kRefreshShow);
}

void CExtendToolDialog::OnRButtonDown(uint32_t, int x, int y) {
  drag.PressRight(x, y);
  RefreshAllViews(kRefreshShow);
}

void CExtendToolDialog::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  RefreshAllViews(kRefreshEnd);
}

void CExtendToolDialog::OnMouseMove(uint32_t flags, int x, int y) {
  if (!drag.Running() || !(flags & (kMkLButton | kMkRButton))) return;
  {
    // The inner block limits the erase and redraw to the change of the drag's vector, which is
    // what DrawFeedback draws from; the edits below are written after the views show the new
    // vector.
    FeedbackChange change(FeedbackChange::kAllViews);
    drag.MoveTo(flags, x, y);
  }
  const ViewFrame frame = ViewFrame::OfCurrentView();
  // The edits show the vector along the view's signed horizontal and vertical axes, not in model
  // axes. A drag of 3 across and 4 up writes 3, 4, 0 in Cartesian entry and 5, 53.1301, 0 in
  // polar.
  const Vec3 signedVector = frame.ToViewSigned(drag.vector);
  const double h = signedVector.x, v = signedVector.y;
  if (polar) {
    const Vec3 w = drag.vector;
    SetItemText(kExtendFirstEditId, Printed(std::sqrt(double(w.x) * w.x + double(w.y) * w.y + double(w.z) * w.z)));
    SetItemText(kExtendFirstEditId + 1, Printed(std::atan2(v, h) * kDegrees));
  } else {
    SetItemText(kExtendFirstEditId, Printed(h));
    SetItemText(kExtendFirstEditId + 1, Printed(v));
  }
  SetItemText(kExtendFirstEditId + 2, "0");
}

void CExtendToolDialog::DrawFeedback(uint32_t) {
  // Before the first press there is no vector to show.
  if (drag.kind == 0) return;
  const Vec3 end = drag.EndPoint();
  DrawFeedbackMarker(drag.start);
  DrawFeedbackMarker(end);
  DrawFeedbackLine(drag.start, end);
  const Vec3 w = drag.vector;
  // A vector this short gives no direction for the perpendicular lines, so the markers and the
  // line between them are enough.
  if (std::fabs(w.x) < 0.0001f && std::fabs(w.y) < 0.0001f && std::fabs(w.z) < 0.0001f) return;
  const ViewFrame frame = ViewFrame::OfCurrentView();
  // The in-plane vector turned by a quarter and scaled by 100: a drag of 2 along the horizontal
  // gives dh = 0 and dv = 200, so a vertical line runs 200 to each side of both the start and the
  // end.
  const float dh = -100.0f * PointAxis(w, frame.vertical), dv = 100.0f * PointAxis(w, frame.horizontal);
  DrawInPlaneLine(frame, drag.start, dh, dv);
  DrawInPlaneLine(frame, end, dh, dv);
}

int ExtendParameters(int* count, Vec3* vector, Matrix4* step, int commandId, int useViewAxes) {
  if (auto* open = g_toolParameters.TakeConfirmed<CExtendToolDialog>()) {
    *count = open->count;
    Vec3 v(open->components[0], open->components[1], open->components[2]);
    // The caller receives a Cartesian vector whichever way it was entered. Count and vector are
    // written even when the count is then refused; the step is written only with a return of 1.
    if (open->polar) v = PolarToCartesian(v);
    *vector = v;
    if (!CountTaken(*count)) return RefuseCount();
    *step = (useViewAxes ? ViewFrame::OfCurrentView() : ViewFrame{}).MoveStep(v);
    return 1;
  }
  auto* dialog = MakeTool<CExtendToolDialog>();
  dialog->count = *count;
  dialog->components[0] = vector->x;
  dialog->components[1] = vector->y;
  dialog->components[2] = vector->z;
  // The caller's vector is Cartesian, so the entry has to start that way, whatever was chosen in
  // an earlier dialog.
  dialog->polar = 0;
  dialog->commandId = commandId;
  g_toolParameters.Open(dialog);
  dialog->CreateModeless();
  return 0;
}

// --- Revolve

CRevolveToolDialog::CRevolveToolDialog(const ToolKey& key)
    : CParameterToolDialog(key,
                  [] {
                    DialogTemplate t;
                    t.id = kRevolveDialogId;
                    t.caption = "Revolve";
                    t.cx = 170;
                    t.cy = 77;
                    t.Add(ControlKind::kStatic, 1801, "Number ", 7, 9, 40, 10);
                    t.Add(ControlKind::kComboDropDown, kRevolveNumberId, "", 50, 7, 40, 80, kStyleTabStop);
                    t.Add(ControlKind::kStatic, 1802, "Degree ", 7, 27, 40, 10);
                    t.Add(ControlKind::kComboDropDown, kRevolveDegreeId, "", 50, 25, 40, 80, kStyleTabStop);
                    t.Add(ControlKind::kCheckBox, kRevolveFullId, "Full revolution", 7, 45, 80, 10, kStyleTabStop);
                    t.Add(ControlKind::kCheckBox, kRevolveClockwiseId, "Clockwise", 7, 60, 80, 10, kStyleTabStop);
                    AddOkCancelButtonsStacked(t, 110, 7, 18);
                    return t;
                  }(),
                  kToolCommand) {
  MapClick(kRevolveFullId, [this] { ApplyFullRevolution(); });
  // Typing and choosing from the list go through the same handlers, so both apply the Full
  // revolution rule and record which field was edited last.
  MapNotify(kRevolveNumberId, Notify::kEditChange, [this](const DialogEvent&) { OnNumberChanged(GetItemText(kRevolveNumberId)); });
  MapNotify(kRevolveDegreeId, Notify::kEditChange, [this](const DialogEvent&) { OnDegreeChanged(GetItemText(kRevolveDegreeId)); });
  MapNotify(kRevolveNumberId, Notify::kSelChange, [this](const DialogEvent&) { OnNumberChanged(GetItemText(kRevolveNumberId)); });
  MapNotify(kRevolveDegreeId, Notify::kSelChange, [this](const DialogEvent&) { OnDegreeChanged(GetItemText(kRevolveDegreeId)); });
}

bool CRevolveToolDialog::OnInitDialog() {
  for (const char* n : {"2", "3", "4", "5", "6", "7", "8"}) AddString(kRevolveNumberId, n);
  for (const char* d : {"15", "30", "45", "60", "90", "120", "180"}) AddString(kRevolveDegreeId, d);
  // The lists are filled first, and ApplyFullRevolution runs last because it reads the controls
  // back into the fields.
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 32200,
                 {{kIdOk, 1}, {kIdCancel, 2}, {1801, 32201}, {1802, 32202}, {kRevolveFullId, 32203},
                  {kRevolveClockwiseId, 32204}});
  // The degree leads at the start: with Full revolution checked, 90 degrees sets the number to 4.
  lastEdited = 2;
  ApplyFullRevolution();
  return true;
}

void CRevolveToolDialog::DoDataExchange(DataExchange& dx) {
  dx.Int(kRevolveNumberId, number, kMinStepCount, kMaxStepCount);
  dx.Float(kRevolveDegreeId, degree);
  dx.Check(kRevolveFullId, full);
  dx.Check(kRevolveClockwiseId, clockwise);
}

void CRevolveToolDialog::ApplyFullRevolution() {
  // Raised while the controls are rewritten, so that change notices from them do not come back
  // through OnNumberChanged and OnDegreeChanged and alter the other field or `lastEdited`.
  updating_ = true;
  // A text that is no number leaves its field as it was.
  number = ReadTypedInt(GetItemText(kRevolveNumberId)).value_or(number);
  degree = static_cast<float>(ReadTypedNumber(GetItemText(kRevolveDegreeId)).value_or(degree));
  full = IsChecked(kRevolveFullId);
  clockwise = IsChecked(kRevolveClockwiseId);
  if (full && lastEdited == 1) {
    // At least 2, which also keeps the division from meeting zero: a number of 5 gives 72 degrees.
    // When the degree leads, a 0 is replaced by 180 for the same reason, which gives 2.
    number = std::max(number, 2);
    degree = static_cast<float>(360.0 / number);
  } else if (full && lastEdited == 2) {
    if (degree == 0.0f) degree = 180.0f;
    number = CountOfTurn(degree);
  }
  UpdateData(false);
  updating_ = false;
}

void CRevolveToolDialog::OnNumberChanged(const std::string& text) {
  if (updating_) return;
  // Recorded even when Full revolution is off, so that checking it later lets the field edited
  // last set the other.
  lastEdited = 1;
  if (!IsChecked(kRevolveFullId)) return;
  const int n = ReadTypedInt(text).value_or(0);
  // Stands for a text that is no number as well as for a typed 0; the degree then keeps its text
  // until there is something to divide by. A 5 writes 72.
  if (n == 0) return;
  updating_ = true;
  SetItemText(kRevolveDegreeId, Printed(360.0 / n));
  updating_ = false;
}

void CRevolveToolDialog::OnDegreeChanged(const std::string& text) {
  if (updating_) return;
  lastEdited = 2;
  if (!IsChecked(kRevolveFullId)) return;
  const double d = ReadTypedNumber(text).value_or(0.0);
  // An empty or unfinished entry counts as 0 and leaves the number alone. From 0.001 up the count
  // may still exceed the limit; the range is checked when OK reads the fields.
  if (std::fabs(d) < 0.001) return;
  updating_ = true;
  SetItemText(kRevolveNumberId, std::to_string(CountOfTurn(d)));
  updating_ = false;
}

void CRevolveToolDialog::OnLeave(bool commit) {
  drag.Abandon();
  g_toolParameters.Close(this);
  CToolDialog::OnLeave(commit);
}

void CRevolveToolDialog::OnLButtonDown(uint32_t flags, int x, int y) {
  if (flags & kMkRButton) return;
  PrepareCurrentView();
  const ViewFrame frame = ViewFrame::OfCurrentView();
  Vec3 p;
  ScreenToPlanePoint(frame.depth, static_cast<float>(x), static_cast<float>(y), p);
  // The angle in the view's signed terms, as the moves measure it.
  const Vec3 s = frame.ToViewSigned(p);
  dragStartAngle = static_cast<float>(std::atan2(double(s.y), double(s.x)));
  // The distance of the press from the origin becomes the length of the lines DrawFeedback draws.
  dragRadius = static_cast<float>(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
  drag.Begin(1, x, y);
  // Until the mouse has turned by a degree, all the lines lie on the direction of the press.
  SetItemText(kRevolveDegreeId, "0");
  RefreshAllViews(kRefreshShow);
}

void CRevolveToolDialog::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  RefreshAllViews(kRefreshEnd);
}

void CRevolveToolDialog::OnMouseMove(uint32_t flags, int x, int y) {
  if (!drag.Running() || !(flags & kMkLButton)) return;
  drag.Follow(x, y);
  PrepareCurrentView();
  const ViewFrame frame = ViewFrame::OfCurrentView();
  Vec3 p;
  ScreenToPlanePoint(frame.depth, static_cast<float>(x), static_cast<float>(y), p);
  const Vec3 s = frame.ToViewSigned(p);
  double t = (std::atan2(double(s.y), double(s.x)) - dragStartAngle) * kDegrees;
  // The two angles can lie on either side of the half turn: from 170 to -170 degrees the
  // difference is -340, which becomes 20. The result lies above -180 and up to 180, so its sign
  // tells the shorter way round.
  if (t > 180.0) t -= 360.0;
  if (t <= -180.0) t += 360.0;
  // Smaller turns are ignored, which keeps the division below away from zero and the count at 360
  // or less.
  if (std::fabs(t) < 1.0) return;
  // DrawFeedback reads the controls, so they have to change between the erase and the redraw that
  // this object makes.
  FeedbackChange change(FeedbackChange::kAllViews);
  updating_ = true;
  CheckButton(kRevolveClockwiseId, t < 0.0 ? 1 : 0);
  if (t < 0.0) t = -t;
  if (IsChecked(kRevolveFullId)) {
    // Rounded to the nearest count, unlike CountOfTurn, and the angle is then fitted to it: 100
    // degrees gives 3.6, so 4 steps of 90. With turns of 1 to 180 degrees the count is 2 to 360.
    const int n = static_cast<int>(360.0 / t + 0.5);
    t = 360.0 / n;
    SetItemText(kRevolveNumberId, std::to_string(n));
  }
  SetItemText(kRevolveDegreeId, Printed(t));
  updating_ = false;
}

void CRevolveToolDialog::DrawFeedback(uint32_t) {
  if (!IsOpen()) return;
  // Read from the controls, since the fields lag behind what is typed or dragged. A text that is
  // no number counts as 0.
  const int n = ReadTypedInt(GetItemText(kRevolveNumberId)).value_or(0);
  double t = ReadTypedNumber(GetItemText(kRevolveDegreeId)).value_or(0.0) * kRadians;
  if (IsChecked(kRevolveClockwiseId)) t = -t;
  // The upper limit keeps a large typed number from drawing that many lines at every refresh.
  if (n < 0 || n > kMaxStepCount) return;
  const ViewFrame frame = ViewFrame::OfCurrentView();
  // One line more than the count, from the direction of the press to the last step: 4 steps of 90
  // degrees draw five lines, the last over the first.
  for (int k = 0; k <= n; ++k) {
    const double a = k * t + dragStartAngle;
    const Vec3 end = frame.FromViewSigned(static_cast<float>(dragRadius * std::cos(a)),
                                          static_cast<float>(dragRadius * std::sin(a)), Vec3());
    DrawFeedbackLine(Vec3(), end);
  }
}

int RevolveParameters(int* count, float* degree, int* full, int* axis, int* clockwise, Matrix4* step, int commandId,
                      int useViewAxes) {
  if (auto* open = g_toolParameters.TakeConfirmed<CRevolveToolDialog>()) {
    *count = open->number;
    *degree = open->degree;
    *full = open->full;
    *clockwise = open->clockwise;
    if (!CountTaken(*count)) return RefuseCount();
    // Clockwise is carried by the sign of the angle alone: 30 degrees clockwise turns by about
    // -0.5236 radians, while the caller's `degree` stays 30.
    const double angle = double(*degree) * (*clockwise ? -1 : 1) * kRadians;
    *step = useViewAxes ? ViewFrame::OfCurrentView().AxisRotation(*axis, angle) : AxisRotationMatrix(angle, *axis);
    return 1;
  }
  auto* dialog = MakeTool<CRevolveToolDialog>();
  dialog->number = *count;
  dialog->degree = *degree;
  dialog->full = *full;
  dialog->clockwise = *clockwise;
  dialog->commandId = commandId;
  g_toolParameters.Open(dialog);
  dialog->CreateModeless();
  return 0;
}
