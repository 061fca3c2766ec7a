/*
 * Runs the two mapping commands from their dialogs to the start of the mapping. Each command loads
 * its kept dialog from the remembered globals, runs it and branches on the closing code: OK stores
 * the values and starts the mapping or its pick tool, a special code hands the globals to an input
 * tool in the views, and anything else ends the command. The dialogs last for the run, so choices
 * that are not reloaded from globals stay as the user left them.
 */
#include "tools/mapping/mapping_commands.h"

#include <utility>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/scene_object.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/point_input.h"
#include "tools/kit/tool_services.h"
#include "tools/mapping/project_map.h"
#include "tools/mapping/uv_map.h"

Vec3 g_uvCornerA(0, 0, 0), g_uvCornerB(10, 10, 10);
Vec3 g_projectDirection(0, 1, 0);

namespace {

RunDialog<CUvMapDialog, StateLayer::kTools> g_uvMapDialog;
RunDialog<CProjectMappingDialog, StateLayer::kTools> g_projectMappingDialog;

// Must repeat the initial values of the globals above, so that a reset leaves the same extent and
// direction as a fresh start.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_uvCornerA = Vec3(0, 0, 0);
  g_uvCornerB = Vec3(10, 10, 10);
  g_projectDirection = Vec3(0, 1, 0);
});

void AddEdit(DialogTemplate& t, int id, int x, int y) {
  t.Add(ControlKind::kEdit, id, "", x, y, 50, 12, kStyleTabStop | kStyleBorder);
}

}  // namespace

// The base class needs the finished template before this class's members exist, so a lambda that
// touches no member builds it in the initialiser.
CUvMapDialog::CUvMapDialog() : Dialog([] {
  DialogTemplate t;
  t.id = 253;
  t.cx = 250;
  t.cy = 150;
  t.Add(ControlKind::kStatic, 1801, "Left", 7, 9, 30, 8);
  AddEdit(t, 1301, 40, 7);
  t.Add(ControlKind::kStatic, 1802, "Right", 100, 9, 30, 8);
  AddEdit(t, 1302, 133, 7);
  t.Add(ControlKind::kStatic, 1803, "Bottom", 7, 25, 30, 8);
  AddEdit(t, 1303, 40, 23);
  t.Add(ControlKind::kStatic, 1804, "Top", 100, 25, 30, 8);
  AddEdit(t, 1304, 133, 23);
  t.Add(ControlKind::kPushButton, 1001, "Mapping direction and extent", 7, 41, 176, 14, kStyleTabStop);
  t.Add(ControlKind::kCheckBox, 1101, "Auto mapping direction and extent", 7, 60, 176, 10,
        kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1501, "Horizontal", 7, 74, 80, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1502, "Vertical", 100, 74, 80, 10);
  t.Add(ControlKind::kCheckBox, 1102, "Uniformly mapping onto curve", 7, 88, 176, 10,
        kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kListBox, 1401, "", 7, 102, 176, 26, kStyleTabStop | kStyleBorder | kStyleGroup);
  AddOkCancelButtonsStacked(t, 192, 7, 18);
  return t;
}()) {}

bool CUvMapDialog::OnInitDialog() {
  SetDialogTexts(*this, 32700,
                 {{1001, 32701}, {1501, 32702}, {1502, 32703}, {1801, 32704}, {1802, 32705}, {1803, 32706},
                  {1804, 32707}, {1101, 32708}, {1102, 32709}, {kIdOk, 1}, {kIdCancel, 2}});
  ResetContent(1401);
  // The position in the list is the value of targetChoice, so the order of these two strings fixes
  // the meaning of 0 and 1.
  AddString(1401, GetUIString(10073));
  AddString(1401, GetUIString(10074));
  return Dialog::OnInitDialog();
}

void CUvMapDialog::DoDataExchange(DataExchange& dx) {
  dx.Float(1301, left);
  dx.Float(1302, right);
  dx.Float(1303, bottom);
  dx.Float(1304, top);
  dx.Check(1101, automatic);
  dx.Radio(1501, direction);
  dx.Check(1102, uniform);
  dx.ListIndex(1401, targetChoice);
}

// A refused number shows its message and the focus goes back to the edit as the program's move,
// which tells no handler: the message is not shown again from here.
void CUvMapDialog::TakeValuesClearAutomatic() {
  // The values are taken first because the exchange also reads the check box. Automatic is then
  // cleared in both the member and the control; with the member alone, the next exchange would
  // read the old tick back.
  UpdateData(true);
  automatic = 0;
  CheckButton(1101, 0);
}

bool CUvMapDialog::OnNotify(const DialogEvent& event) {
  if (event.id == 1001 && event.notify == Notify::kClicked) {
    // A refused number keeps the dialog open for correction, as OK does.
    if (!UpdateData(true)) return true;
    // Giving the extent by hand rules out the automatic one. The code 1003 tells UvMapCommand to
    // start the box input instead of the mapping.
    automatic = 0;
    EndDialog(1003);
    return true;
  }
  if ((event.id == 1501 || event.id == 1502) && event.notify == Notify::kClicked) {
    TakeValuesClearAutomatic();
    return true;
  }
  // Merely entering one of the four extent edits switches automatic off, before any number is
  // changed.
  if (event.id >= 1301 && event.id <= 1304 && event.notify == Notify::kSetFocus) {
    TakeValuesClearAutomatic();
    return true;
  }
  if (event.id == 1401 && event.notify == Notify::kDoubleClicked) {
    OnOK();
    return true;
  }
  return false;
}

CProjectMappingDialog::CProjectMappingDialog() : Dialog([] {
  DialogTemplate t;
  t.id = 232;
  t.cx = 250;
  t.cy = 140;
  t.Add(ControlKind::kStatic, 1801, "Project Direction", 7, 7, 100, 8);
  t.Add(ControlKind::kRadioButton, 1501, "Top", 7, 20, 45, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1502, "Bottom", 7, 32, 45, 10);
  t.Add(ControlKind::kRadioButton, 1503, "Left", 7, 44, 45, 10);
  t.Add(ControlKind::kRadioButton, 1504, "Right", 7, 56, 45, 10);
  t.Add(ControlKind::kRadioButton, 1505, "", 7, 68, 10, 10);
  // This button stands beside the fifth radio button, which has no caption of its own, and so
  // serves as its label.
  t.Add(ControlKind::kPushButton, 1001, "Arbitrary", 20, 67, 50, 12, kStyleTabStop);
  t.Add(ControlKind::kStatic, 1811, "Horizontal", 80, 20, 45, 8);
  AddEdit(t, 1302, 130, 18);
  t.Add(ControlKind::kStatic, 1812, "Vertical", 80, 36, 45, 8);
  AddEdit(t, 1303, 130, 34);
  t.Add(ControlKind::kStatic, 1813, "In / Out", 80, 52, 45, 8);
  AddEdit(t, 1304, 130, 50);
  t.Add(ControlKind::kStatic, 1802, "Offset Base", 7, 86, 100, 8);
  t.Add(ControlKind::kRadioButton, 1506, "Superimpose", 7, 98, 70, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1507, "Just touch", 80, 98, 70, 10);
  t.Add(ControlKind::kCheckBox, 1101, "Keep surface sections", 7, 114, 120, 10, kStyleTabStop | kStyleGroup);
  AddOkCancelButtonsStacked(t, 192, 7, 18);
  return t;
}()) {}

bool CProjectMappingDialog::OnInitDialog() {
  SetDialogTexts(*this, 32600,
                 {{1801, 32601}, {1501, 32602}, {1502, 32603}, {1503, 32604}, {1504, 32605}, {1001, 32606},
                  {1811, 32607}, {1812, 32608}, {1813, 32609}, {1802, 32610}, {1506, 32611}, {1507, 32612},
                  {1101, 32613}, {kIdOk, 1}, {kIdCancel, 2}});
  return Dialog::OnInitDialog();
}

void CProjectMappingDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(1501, choice);
  dx.Radio(1506, justTouch);
  dx.Check(1101, keepSections);
  dx.Float(1302, h);
  dx.Float(1303, v);
  dx.Float(1304, d);
}

bool CProjectMappingDialog::OnNotify(const DialogEvent& event) {
  if (event.id == 1001 && event.notify == Notify::kClicked) {
    // The fifth choice is checked before the exchange, so that UpdateData reads it into `choice`
    // as 4. If a number is refused, the dialog stays open with that choice set.
    CheckRadioButton(1501, 1505, 1505);
    if (UpdateData(true)) EndDialog(1001);
    return true;
  }
  if (event.id >= 1302 && event.id <= 1304 && event.notify == Notify::kSetFocus) {
    // Entering a component edit means that the user wants the given vector, so the choice follows
    // the focus in both the control and the member.
    CheckRadioButton(1501, 1505, 1505);
    choice = 4;
    return true;
  }
  return false;
}

CUvMapDialog& UvMapDialog() { return g_uvMapDialog.Get(); }
CProjectMappingDialog& ProjectMappingDialog() { return g_projectMappingDialog.Get(); }

void UvMapCommand() {
  CUvMapDialog& dialog = UvMapDialog();
  dialog.left = g_uvCornerA.x;
  dialog.right = g_uvCornerB.x;
  dialog.bottom = g_uvCornerA.y;
  dialog.top = g_uvCornerB.y;
  // Only an undecided direction is derived from the extent; an earlier choice is kept. The longer
  // side wins and a tie is horizontal: 10 by 10 gives 0, while 4 wide by 10 high gives 1.
  if (dialog.direction == -1)
    dialog.direction = g_uvCornerB.x - g_uvCornerA.x >= g_uvCornerB.y - g_uvCornerA.y ? 0 : 1;
  const int code = dialog.DoModal();
  if (code == 1003) {
    g_uvCornerA.x = dialog.left;
    g_uvCornerB.x = dialog.right;
    g_uvCornerA.y = dialog.bottom;
    g_uvCornerB.y = dialog.top;
    // A new box may have other proportions, so the direction goes back to undecided and is derived
    // again when the command next opens the dialog.
    dialog.direction = -1;
    // The tool receives the addresses of the remembered corners, so these must outlive this call,
    // which globals do.
    StartBoxPickTool(&g_uvCornerA, &g_uvCornerB, kCmdUvMap, 1);
    ShowStatusText(GetUIString(10130));
    return;
  }
  if (code != kIdOk) return;
  // The running tool ends before the mapping starts; a cancelled dialog returns above and leaves
  // that tool alone.
  ReturnToPickTool();
  // The mapping gets its bounds in ascending order whichever way round they were typed: left 10
  // and right 2 become 2 and 10. The sorted values are also the ones remembered.
  if (dialog.left > dialog.right) std::swap(dialog.left, dialog.right);
  if (dialog.bottom > dialog.top) std::swap(dialog.bottom, dialog.top);
  g_uvCornerA.x = dialog.left;
  g_uvCornerB.x = dialog.right;
  g_uvCornerA.y = dialog.bottom;
  g_uvCornerB.y = dialog.top;
  // A direction of -1 passes the automatic choice on; otherwise it is 0 or 1 from the dialog.
  StartUvMapping(dialog.automatic ? -1 : dialog.direction, dialog.uniform, dialog.targetChoice, dialog.left,
                 dialog.right, dialog.bottom, dialog.top);
}

void ProjectMappingCommand() {
  CProjectMappingDialog& dialog = ProjectMappingDialog();
  dialog.h = g_projectDirection.x;
  dialog.v = g_projectDirection.y;
  dialog.d = g_projectDirection.z;
  const int code = dialog.DoModal();
  if (code == 1001) {
    StartVectorInput(&g_projectDirection, kCmdProjectMap, 0);
    return;
  }
  if (code != kIdOk) return;
  // The components are remembered on every OK, even when one of the four preset directions is used
  // for this run.
  g_projectDirection = Vec3(dialog.h, dialog.v, dialog.d);
  const int c = dialog.choice;
  // Choices 0 to 3 form two pairs that share an axis and differ in `reverse`. Top (0) gives axis 0
  // and Bottom (1) the same axis reversed; Left (2) gives 2 / 2 = axis 1 reversed and Right (3)
  // axis 1 as it is. Any other value gives axis 3, the typed vector, unreversed.
  const int axis = c >= 0 && c < 4 ? c / 2 : 3;
  const int reverse = c == 1 || c == 2 ? 1 : 0;
  StartProjectMapTool(reverse, dialog.justTouch, axis, dialog.h, dialog.v, dialog.d, dialog.keepSections);
}

CProjectMapTool::CProjectMapTool(const ToolKey& key, int rev, int touch, Vec3 dir, int keep)
    : CPickCallbackTool(key), reverse(rev), justTouch(touch), keepSections(keep), direction(dir) {
  // The target may be a curve or a surface.
  type1 = kTypeCurve;
  type2 = kTypeSurface;
  stay = 0;
}

void CProjectMapTool::InvokeCallback() {
  ProjectMapApply(picked, reverse, justTouch, direction, keepSections);
}

void StartProjectMapTool(int reverse, int justTouch, int axis, float h, float v, float d, int keepSections) {
  Vec3 direction(h, v, d);
  // A preset axis replaces the typed vector entirely; only axis 3 lets (h, v, d) through, and it
  // is not normalised here.
  if (axis == 0) direction = Vec3(0, 1, 0);
  if (axis == 1) direction = Vec3(1, 0, 0);
  if (axis == 2) direction = Vec3(0, 0, 1);
  InstallBaseTool(MakeTool<CProjectMapTool>(reverse, justTouch, direction, keepSections));
  ShowStatusText(GetUIString(10076));
}
