// The Background Image dialog and its command: the picture file, whether it is shown, how it is
// fitted, and where a locked picture sits on the model (its centre in the view's signed axes and the
// model length half its height covers). The dialog keeps its values for the run.
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "app/background_image_dialog.h"
#include "app/dialog_texts.h"
#include "app/shell.h"
#include "platform/dialog.h"
#include "platform/dialog_kit.h"
#include "tools/kit/current_view.h"
#include "tools/kit/point_input.h"
#include "tools/kit/view_frame.h"
#include "view/background_image.h"

namespace {

constexpr char kBmpFilter[] = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*|";

// The two radio groups nest: kBgBlank and kBgUseImage choose whether a picture shows, and the six
// fit buttons, set in to the right, choose how. DoDataExchange names a group by its first button
// and stores the choice as an index, so the buttons must keep this order, with kStyleGroup on the
// first button of each group and on the control after the last.
DialogTemplate BackgroundImageTemplate() {
  DialogTemplate t;
  t.id = kBackgroundImageDialogId;
  t.caption = "Background Image";
  t.cx = 260;
  t.cy = 166;
  t.Add(ControlKind::kEdit, kBgFileEdit, "", 7, 7, 190, 14, kStyleTabStop | kStyleBorder | kStyleGroup);
  t.Add(ControlKind::kPushButton, kBgBrowse, "Browse", 203, 7, 50, 14, kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kBgBlank, "Blank background", 7, 27, 120, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, kBgUseImage, "", 7, 39, 10, 10, 0);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 0, "Actual size", 21, 39, 120, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 1, "Fit to view's width", 21, 51, 120, 10, 0);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 2, "Fit to view's height", 21, 63, 120, 10, 0);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 3, "Fit to view's width and height", 21, 75, 140, 10, 0);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 4, "Auto fit (keep aspect ratio)", 21, 87, 140, 10, 0);
  t.Add(ControlKind::kRadioButton, kBgFitFirst + 5, "Locked to view", 21, 99, 120, 10, 0);
  t.Add(ControlKind::kPushButton, kBgCentreButton, "Image centre", 35, 113, 60, 14, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kEdit, kBgCentreX, "", 101, 113, 50, 14, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kEdit, kBgCentreY, "", 157, 113, 50, 14, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kStatic, kBgScaleLabel, "Image scale", 35, 133, 60, 10, 0);
  t.Add(ControlKind::kEdit, kBgScaleEdit, "", 101, 131, 50, 14, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kPushButton, kBgReset, "Reset", 157, 131, 50, 14, kStyleTabStop);
  AddOkCancelButtons(t, {.x = 145, .y = 148, .cancelX = 203, .cancelY = 148});
  return t;
}

// The scale edit's number while typing: 0 until the text reads whole as a number of float range.
float TypedNumber(const std::string& text) {
  const std::optional<double> v = ReadTypedNumber(text);
  // The range test comes before the cast because a double beyond float range has no defined float
  // value; it also turns a NaN into 0. A typed 1e39, for example, gives 0.
  return v && std::fabs(*v) <= FLT_MAX ? static_cast<float>(*v) : 0.0f;
}

RunDialog<CBackgroundImageDialog, StateLayer::kTools> g_dialog;

}  // namespace

CBackgroundImageDialog::CBackgroundImageDialog() : Dialog(BackgroundImageTemplate()) {
  MapClick(kBgBrowse, [this] { OnBrowse(); });
  MapClick(kBgCentreButton, [this] { OnImageCentre(); });
  MapClick(kBgReset, [this] { OnReset(); });
  MapNotify(kBgFileEdit, Notify::kSetFocus, [this](const DialogEvent&) { TakeValues(false); });
  // A click on a fit button also switches the picture on; focus in the centre or scale edits below
  // locks it to the view as well.
  for (int i = 0; i < 6; ++i) MapClick(kBgFitFirst + i, [this] { TakeValues(false); });
  for (int id : {kBgCentreX, kBgCentreY, kBgScaleEdit})
    MapNotify(id, Notify::kSetFocus, [this](const DialogEvent&) { TakeValues(true); });
  MapNotify(kBgScaleEdit, Notify::kEditChange, [this](const DialogEvent&) { OnScaleChange(); });
}

bool CBackgroundImageDialog::OnInitDialog() {
  // The controls missing from this list are those whose caption in the template is empty.
  SetDialogTexts(*this, 30101,
                 {{kIdOk, 1}, {kIdCancel, 2}, {kBgBrowse, 3}, {kBgBlank, 30102}, {kBgFitFirst + 0, 30103},
                  {kBgFitFirst + 1, 30104}, {kBgFitFirst + 2, 30105}, {kBgFitFirst + 3, 30106},
                  {kBgFitFirst + 4, 30107}, {kBgFitFirst + 5, 30108}, {kBgCentreButton, 30109},
                  {kBgScaleLabel, 30110}, {kBgReset, 4}});
  return Dialog::OnInitDialog();
}

void CBackgroundImageDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kBgFileEdit, fileText, 256);
  // 0 stands for kBgBlank and 1 for kBgUseImage, their order in the group.
  dx.Radio(kBgBlank, useImage);
  dx.Radio(kBgFitFirst, fitMode);
  dx.Float(kBgScaleEdit, scale, 1.0f, 10000.0f);
  dx.Float(kBgCentreX, centre.x);
  dx.Float(kBgCentreY, centre.y);
}

void CBackgroundImageDialog::TakeValues(bool lockToView) {
  // Reading comes first so that text typed so far survives the rewrite below. useImage and fitMode
  // are set after it, because the reading stores the radio buttons' state in them. When it fails,
  // nothing is switched.
  if (!UpdateData(true)) return;
  useImage = 1;
  if (lockToView) fitMode = kBackgroundLocked;
  UpdateData(false);
}

void CBackgroundImageDialog::OnBrowse() {
  int filterIndex = 1;
  const char* chosen = PromptFileName(true, filterIndex, kBmpFilter, nullptr, nullptr, nullptr);
  if (!chosen) return;
  const std::string path = chosen;
  if (!UpdateData(true)) return;
  useImage = 1;
  // Set after the reading, which would otherwise put the edit's old text back.
  fileText = path;
  UpdateData(false);
}

// Closes the dialog so that a point can be clicked. The result is not kIdOk, so
// BackgroundImageCommand applies nothing this time; its next run takes pickedPoint off the centre.
// The tool holds the address of that field, so this object has to outlive the modal run.
void CBackgroundImageDialog::OnImageCentre() {
  StartCrossHairInput(&pickedPoint, kCmdBackgroundImage);
  UpdateData(true);
  useImage = 1;
  fitMode = kBackgroundLocked;
  EndDialog(kBgCentreButton);
}

// Puts back the start values of the placement alone, depth included; the file, the fit mode and
// the on or off choice stay as read.
void CBackgroundImageDialog::OnReset() {
  if (!UpdateData(true)) return;
  centre = Vec3();
  scale = 25.0f;
  UpdateData(false);
}

void CBackgroundImageDialog::OnScaleChange() {
  // The centre follows the scale, so that the picture keeps its place on the model.
  const float typed = TypedNumber(GetItemText(kBgScaleEdit));
  // Kept now, because UpdateData overwrites scale with the typed number.
  const float previous = scale;
  // Stops on an unfinished number, on a divisor that is zero or NaN, and on an unchanged scale,
  // such as the edit's text after Reset.
  if (typed == 0.0f || !(previous > 0.0f) || typed == previous) return;
  if (!UpdateData(true)) return;
  // Typing 50 over a scale of 25 passes through 5: a centre of (10, -4) goes to (2, -0.8) at ratio
  // 0.2, then to (20, -8) at ratio 10, the same as one step of ratio 2 apart from rounding.
  const float ratio = scale / previous;
  centre.x *= ratio;
  centre.y *= ratio;
  UpdateData(false);
}

CBackgroundImageDialog& BackgroundImageDialog() {
  return g_dialog.Get();
}

void ResetBackgroundImageDialog() { g_dialog.Reset(); }

void BackgroundImageCommand() {
  CBackgroundImageDialog& dialog = BackgroundImageDialog();
  // After Image centre the picture moves by minus the clicked point.
  dialog.centre = SubtractVec3(dialog.centre, dialog.pickedPoint);
  // Cleared so that the next opening does not move the centre by the same point again; with a zero
  // point the subtraction above changes nothing.
  dialog.pickedPoint = Vec3();
  if (dialog.DoModal() != kIdOk) return;

  // The centre is typed in the view's terms.
  const Vec3 w = ViewFrame::OfCurrentView().FromViewSigned(dialog.centre);
  SetBackgroundPlacement(w.x, w.y, w.z, dialog.scale);
  // The completed name is stored back, so the next opening shows it: "orva" becomes "orva.bmp".
  dialog.fileText = AppendDefaultExtension(dialog.fileText, "bmp");
  SetBackgroundImage(dialog.useImage ? dialog.fileText.c_str() : nullptr, dialog.fitMode);
}
