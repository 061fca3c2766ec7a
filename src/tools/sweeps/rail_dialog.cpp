/*
 * Lays out the rail dialog, keeps its picture in step with the chosen modes and turns the accepted
 * choices into a rail tool. The constructor ties each rail mode button and the Circular button to
 * one rule, which reads the buttons, moves the picture if the mode does not allow it and writes
 * the result back. The picture number packs three choices as 6 * rail order + 3 * anchor across +
 * anchor in height, and the command unpacks them for the factory.
 */
#include "tools/sweeps/rail_dialog.h"

#include "app/dialog_texts.h"
#include "platform/dialog_kit.h"
#include "tools/sweeps/rail_pictures.h"
#include "tools/sweeps/rail_tool.h"

namespace {

RunDialog<CRailSurfaceDialog, StateLayer::kTools> g_railSurfaceDialog;

constexpr int kRailModeCount = 8;
constexpr int kSectionModeCount = 5;
// 1512 + 4 = 1516, the one section button that restricts the picture.
constexpr int kCircularRadioId = kSectionModeFirstId + static_cast<int>(kSectionCircular);

DialogTemplate RailSurfaceTemplate() {
  RegisterRailPictures();
  DialogTemplate t;
  t.id = kRailSurfaceDialogId;
  t.caption = "Rail Surface";
  t.cx = 264;
  t.cy = 170;
  t.Add(ControlKind::kStatic, 1801, "Rail", 7, 4, 80, 10);
  t.Add(ControlKind::kStatic, 1804, "1 Rail", 12, 16, 70, 9);
  t.Add(ControlKind::kStatic, 1805, "2 Rails", 12, 76, 70, 9);
  t.Add(ControlKind::kStatic, 1802, "Section", 114, 4, 60, 10);
  t.Add(ControlKind::kStatic, 1803, "Section Extent", 180, 4, 78, 10);
  // The order must follow RailMode, because a button's place in its group is the value stored in
  // railMode.
  constexpr const char* kRailModes[kRailModeCount] = {
      "Vertical", "Horizontal", "Loop (world origin)", "Loop (loop center)", "Scale", "Semi-scale",
      "3 Rails",  "4 Rails"};
  // The jump from 63 to 87 leaves room for the "2 Rails" caption at 76.
  constexpr int kRailModeY[kRailModeCount] = {27, 39, 51, 63, 87, 99, 115, 127};
  for (int k = 0; k < kRailModeCount; ++k)
    t.Add(ControlKind::kRadioButton, kRailModeFirstId + k, kRailModes[k], 16, kRailModeY[k], 90, 10,
          k == 0 ? kStyleGroup | kStyleTabStop : 0u);
  constexpr const char* kSectionModes[kSectionModeCount] = {"Single", "Dual", "Mirror", "Multiple", "Circular"};
  for (int k = 0; k < kSectionModeCount; ++k)
    t.Add(ControlKind::kRadioButton, kSectionModeFirstId + k, kSectionModes[k], 118, 16 + 12 * k, 56, 10,
          k == 0 ? kStyleGroup | kStyleTabStop : 0u);
  // Three anchors in height across, one row per rail order and anchor across.
  for (int p = 0; p < kRailPictureCount; ++p) {
    // Picture 7 has column 7 % 3 = 1 and row 7 / 3 = 2, so it stands at x 208, y 64.
    ControlTemplate& c = t.Add(ControlKind::kRadioButton, kRailPictureFirstId + p, "", 184 + 24 * (p % 3),
                               16 + 24 * (p / 3), 22, 22, kStyleBitmap | (p == 0 ? kStyleGroup | kStyleTabStop : 0u));
    c.imageId = kFirstRailPictureId + p;
  }
  AddOkCancelButtons(t, 79, 148);
  return t;
}

}  // namespace

CRailSurfaceDialog::CRailSurfaceDialog() : Dialog(RailSurfaceTemplate()) {
  // k is captured by value, since the loop variable is gone by the time a click arrives.
  for (int k = 0; k < kRailModeCount; ++k)
    MapClick(kRailModeFirstId + k, [this, k] { ConstrainPicture(kRailModeFirstId + k); });
  MapClick(kCircularRadioId, [this] { ConstrainPicture(kCircularRadioId); });
}

bool CRailSurfaceDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 32500, {{kIdOk, 1},    {kIdCancel, 2}, {1801, 32501}, {1802, 32502}, {1803, 32503},
                                {1804, 32504}, {1805, 32505},  {1501, 32506}, {1502, 32507}, {1503, 32508},
                                {1504, 32509}, {1505, 32510},  {1506, 32511}, {1507, 32512}, {1508, 32513},
                                {1512, 32514}, {1513, 32515},  {1514, 32516}, {1515, 32517}, {1516, 32518}});
  return true;
}

void CRailSurfaceDialog::DoDataExchange(DataExchange& dx) {
  // Each member holds an index counted from its group's first button: 1505 checked means railMode
  // 4.
  dx.Radio(kRailModeFirstId, railMode);
  dx.Radio(kSectionModeFirstId, sectionMode);
  dx.Radio(kRailPictureFirstId, picture);
}

void CRailSurfaceDialog::ConstrainPicture(int clickedId) {
  // The members are refreshed first, because the rules below depend on the current picture and
  // rail mode.
  UpdateData(true);
  int p = picture;
  // Rail mode buttons give 0 to 7 here; the Circular button gives 1516 - 1501 = 15 and so reaches
  // the default case.
  switch (clickedId - kRailModeFirstId) {
    case kRailVertical:
    case kRailHorizontal:
      // One rail in the view's plane: the section is centred on it both ways.
      if (p != 4 && p != 10) p = 4;
      break;
    case kRailLoopWorldOrigin:
    case kRailLoopCentre:
    case kRailScale:
    case kRailSemiScale:
    case kRailThree:
      // An odd p / 3 means the section is centred across, pictures 3 to 5 and 9 to 11. Picture 10
      // gives 3 and goes to 0; picture 8 gives 2 and stays.
      if ((p / 3) % 2 == 1) p = 0;
      break;
    case kRailFour:
      // Only the rail order survives; both anchors go to the minimum, so picture 9 becomes 6.
      p = p < 6 ? 0 : 6;
      break;
    default:
      // Pictures 1 and 7 anchor the circle at its minimum across and its centre in height, one for
      // each rail order. With four rails the picture stays as it is, since that mode holds it to 0
      // or 6.
      if (clickedId == kCircularRadioId && p != 1 && p != 7 && railMode != kRailFour) p = 1;
      break;
  }
  picture = p;
  UpdateData(false);
}

CRailSurfaceDialog& RailSurfaceDialog() { return g_railSurfaceDialog.Get(); }

void RailSurfaceCommand() {
  CRailSurfaceDialog& dialog = RailSurfaceDialog();
  RegisterRailPictures();
  if (dialog.DoModal() != kIdOk) return;
  // A negative index means no picture is checked and counts as picture 0. Picture 11 unpacks to
  // order 1, across 1 and height 2.
  const int p = dialog.picture < 0 ? 0 : dialog.picture;
  RailToolFactory(dialog.railMode, p / 6, (p % 6) / 3, p % 3, dialog.sectionMode);
}
