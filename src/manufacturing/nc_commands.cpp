// The NC program and Show NC program commands.
#include "manufacturing/nc_commands.h"

#include <cmath>
#include <cstdio>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/nc_generator.h"
#include "manufacturing/nc_path.h"
#include "manufacturing/nc_writers.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/safe_file.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/tool_services.h"

// Runs the two NC commands: one asks for machining settings and writes a program, the other asks
// for a program file and shows its path. The box corners live here, outside the dialogs, because
// the box pick tool is given their addresses. A finished program leaves its path and model map in
// the show dialog, so showing that same file can use the map. Both dialogs share the scale
// chooser, the file browser and the check for values above 0.
Vec3 g_ncBoxCorner1(-10, -10, -10), g_ncBoxCorner2(10, 10, 10);

namespace {

constexpr char kNcFilter[] = "NC Files (*.nc)|*.nc|All Files (*.*)|*.*|";

RunDialog<CNcMachiningDialog, StateLayer::kApp> g_ncMachiningDialog;
RunDialog<CNcShowPathDialog, StateLayer::kApp> g_ncShowPathDialog;

void ResetNcCommands() {  // the dialogs of the run reset themselves
  g_ncBoxCorner1 = Vec3(-10, -10, -10);
  g_ncBoxCorner2 = Vec3(10, 10, 10);
}

// Initialising this constant performs the registration; its value is not read.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetNcCommands);

// Runs the scale chooser and sets the scale edit from its choice, the other fields as typed.
void ChooseScale(Dialog& dialog, int scaleEditId) {
  CScaleUnitDialog chooser;
  float scale = 0;
  // A code without a table entry, such as the one from Cancel, leaves the edit as it was.
  if (!ScaleForChooserCode(chooser.DoModal(), scale)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
  dialog.SetItemText(scaleEditId, text);
}

// Browse: a chosen name replaces the file name edit, the other fields keep what the user typed.
void BrowseFileName(Dialog& dialog, int editId, bool open) {
  int filterIndex = 1;
  const std::string current = dialog.GetItemText(editId);
  // A null result leaves the edit untouched.
  if (const char* chosen = PromptFileName(open, filterIndex, kNcFilter, nullptr, current.c_str(), nullptr))
    dialog.SetItemText(editId, chosen);
}

// A scale, step or rounding must lie above 0: the generator divides by it.
void AbovePositive(DataExchange& dx, int id, float value) {
  // Checks only while saving and only if no earlier field has failed, so the first message stands.
  // The negated comparison refuses NaN as well as 0.
  if (dx.Saving() && !dx.Failed() && !(value > 0.0f)) dx.Fail(id, "Enter a number greater than 0.");
}

}  // namespace

// Maps the chooser's closing code to a factor. OK stands for 1, and 11 to 16 follow the order of
// the six conversion buttons. For other codes it returns false and leaves scale unchanged.
bool ScaleForChooserCode(int code, float& scale) {
  const struct {
    int code;
    float scale;
  } table[] = {{kIdOk, 1.0f}, {11, 10.0f}, {12, 0.1f}, {13, 25.4f}, {14, 0.03937f}, {15, 2.54f}, {16, 0.3937f}};
  for (const auto& row : table)
    if (row.code == code) {
      scale = row.scale;
      return true;
    }
  return false;
}

// Lays the conversion buttons out in two columns: k = 3 lands at x = 67, y = 24. The label order
// must match codes 11 to 16 in ScaleForChooserCode. The OK button is labelled 1 because it selects
// the factor 1.
CScaleUnitDialog::CScaleUnitDialog() : Dialog([] {
  DialogTemplate t;
  t.id = 223;
  t.cx = 130;
  t.cy = 110;
  const char* labels[6] = {"cm -> mm", "mm -> cm", "inch -> mm", "mm -> inch", "inch -> cm", "cm -> inch"};
  for (int k = 0; k < 6; ++k)
    t.Add(ControlKind::kPushButton, 1001 + k, labels[k], 7 + 60 * (k % 2), 7 + 17 * (k / 2), 55, 14, kStyleTabStop);
  AddOkCancelButtons(t, {.x = 7, .y = 60, .cancelX = 67, .cancelY = 60, .cx = 55, .okStartsGroup = false, .okText = "1"});
  return t;
}()) {}

bool CScaleUnitDialog::OnNotify(const DialogEvent& event) {
  if (event.notify == Notify::kClicked && event.id >= 1001 && event.id <= 1006) {
    // The button closes the dialog with its own code: 1003, inch to mm, gives 13, which the table
    // turns into 25.4.
    EndDialog(11 + event.id - 1001);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

CNcMachiningDialog::CNcMachiningDialog() : Dialog([] {
  // The template is built in a lambda because the base class needs it before any member exists.
  // The ids used here are repeated in OnInitDialog, DoDataExchange and OnNotify, so a changed id
  // must be changed there too.
  DialogTemplate t;
  t.id = 222;
  t.cx = 330;
  t.cy = 250;
  auto edit = [&t](int id, int x, int y) { t.Add(ControlKind::kEdit, id, "", x, y, 45, 12, kStyleTabStop | kStyleBorder); };
  auto label = [&t](int id, int x, int y, const char* text) { t.Add(ControlKind::kStatic, id, text, x, y, 80, 8); };
  label(1801, 7, 9, "NC file name");
  edit(1312, 90, 7);
  t.Add(ControlKind::kPushButton, 1003, "Browse", 140, 7, 40, 12, kStyleTabStop);
  label(1802, 7, 24, "NC file format");
  t.Add(ControlKind::kComboDropList, 1202, "", 90, 22, 100, 60, kStyleTabStop);
  const int rows[] = {40, 55, 70, 85};
  label(1803, 7, rows[0] + 2, "Box corner 1");
  label(1804, 7, rows[1] + 2, "Box corner 2");
  label(1805, 7, rows[2] + 2, "Fine cutting");
  label(1806, 7, rows[3] + 2, "Roughing out");
  // Each row of three edits has consecutive ids for x, y and z, which lets DoDataExchange address
  // the six corner values as 1301 + k.
  for (int k = 0; k < 3; ++k) {
    edit(1301 + k, 90 + 50 * k, rows[0]);
    edit(1304 + k, 90 + 50 * k, rows[1]);
    edit(1307 + k, 90 + 50 * k, rows[2]);
  }
  // Rough Y and Z stand under fine Y and Z, at 90 + 50k for k = 1 and 2. Roughing has no X step of
  // its own.
  edit(1310, 140, rows[3]);
  edit(1311, 190, rows[3]);
  label(1807, 7, 104, "Cutting tool");
  t.Add(ControlKind::kComboDropList, 1201, "", 90, 102, 80, 60, kStyleTabStop);
  label(1808, 7, 119, "Tool diameter");
  edit(1316, 90, 117);
  // The feed of the cutting moves, beside the tool it suits.
  t.Add(ControlKind::kStatic, 1816, "Feed rate", 145, 119, 40, 8);
  edit(1324, 190, 117);
  label(1809, 7, 134, "Tool tip radius");
  edit(1322, 90, 132);
  label(1810, 7, 149, "Tool tip angle");
  edit(1323, 90, 147);
  label(1811, 7, 164, "Offset radius");
  edit(1317, 90, 162);
  label(1812, 7, 179, "Object scale");
  edit(1319, 90, 177);
  t.Add(ControlKind::kPushButton, 1002, "<", 140, 177, 14, 12, kStyleTabStop);
  label(1815, 7, 194, "Rounding off");
  edit(1318, 90, 192);
  t.Add(ControlKind::kGroupBox, 1813, "Molding", 240, 100, 80, 40);
  // The group style marks the first button of a radio set; the exchange names a set by that
  // button's id, here 1516 and further down 1501.
  t.Add(ControlKind::kRadioButton, 1516, "Positive", 246, 112, 60, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1517, "Negative", 246, 124, 60, 10);
  t.Add(ControlKind::kGroupBox, 1814, "Rough / Fine", 240, 145, 80, 52);
  t.Add(ControlKind::kRadioButton, 1501, "Altogether", 246, 157, 60, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1502, "Roughing", 246, 169, 60, 10);
  t.Add(ControlKind::kRadioButton, 1503, "Fine cut", 246, 181, 60, 10);
  t.Add(ControlKind::kCheckBox, 1101, "To and fro machining", 7, 210, 120, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kPushButton, 1001, "Setup", 7, 228, 50, 14, kStyleTabStop);
  AddOkCancelButtons(t, 210, 228);
  return t;
}()) {}

// Replaces the built-in labels and fills both lists before the base initialisation. EnableTipEdits
// comes last because it reads the cutter selection.
bool CNcMachiningDialog::OnInitDialog() {
  SetDialogTexts(*this, 33300,
                 {{1801, 33301}, {1802, 33302}, {1803, 33303}, {1804, 33304}, {1805, 33305}, {1806, 33306},
                  {1807, 33307}, {1808, 33308}, {1809, 33309}, {1810, 33310}, {1811, 33311}, {1812, 33312},
                  {1813, 33313}, {1516, 33314}, {1517, 33315}, {1814, 33316}, {1501, 33317}, {1502, 33318},
                  {1503, 33319}, {1815, 33320}, {1101, 33321}, {1001, 33322}, {1003, 3}, {kIdOk, 1}, {kIdCancel, 2}});
  ResetContent(1201);
  for (int id : {33323, 33324, 33325}) AddString(1201, GetUIString(id));
  ResetContent(1202);
  // Entry 0 has a translated name and the others come from kNcDialectNames from index 1 on, so the
  // list position equals the dialect number handed to the generator.
  AddString(1202, GetUIString(33326));
  for (int k = 1; k < kNcDialectCount; ++k) AddString(1202, kNcDialectNames[k]);
  const bool done = Dialog::OnInitDialog();
  EnableTipEdits();
  return done;
}

// The tip radius and angle can be edited only for the conical cutter. The selection is compared
// directly with kCutterConical, so the order of the cutter list must agree with the cutter
// constants.
void CNcMachiningDialog::EnableTipEdits() {
  const bool conical = GetCurSel(1201) == kCutterConical;
  EnableItem(1322, conical);
  EnableItem(1323, conical);
}

// Moves values between edits and members in both directions; the extra checks act only when
// saving. Fine Z, tool diameter and the tip values have a range but no test for 0, and the offset
// radius is given no range.
void CNcMachiningDialog::DoDataExchange(DataExchange& dx) {
  float* box[6] = {&corner1.x, &corner1.y, &corner1.z, &corner2.x, &corner2.y, &corner2.z};
  for (int k = 0; k < 6; ++k) dx.Float(1301 + k, *box[k]);
  // The generator steps by these: 0 would never end a row or a pass.
  dx.Float(1307, fineX, 0.0f, 1000000.0f);
  AbovePositive(dx, 1307, fineX);
  dx.Float(1308, fineY, 0.0f, 1000000.0f);
  AbovePositive(dx, 1308, fineY);
  dx.Float(1309, fineZ, 0.0f, 1000000.0f);
  dx.Float(1310, roughY, 0.0f, 1000000.0f);
  // NcProgramCommand rounds rough Y / fine Y to a whole number of rows. At exactly half, 0.5 / 1 +
  // 0.5 truncates to 1; anything less would give 0. This has to follow the fine Y check, whose
  // failure skips it.
  if (dx.Saving() && !dx.Failed() && !(roughY >= 0.5f * fineY))
    dx.Fail(1310, "Rough Y must be at least half of fine Y.");
  dx.Float(1311, roughZ, 0.0f, 1000000.0f);
  AbovePositive(dx, 1311, roughZ);
  dx.Float(1316, toolDiameter, 0.0f, 1000000.0f);
  dx.Float(1317, offsetRadius);
  dx.Radio(1501, mode);
  dx.Radio(1516, negative);
  dx.ComboIndex(1201, cutter);
  dx.Text(1312, fileName);
  dx.Float(1319, objectScale, 0.0f, 1000000.0f);
  AbovePositive(dx, 1319, objectScale);
  dx.Float(1318, rounding, 0.0f, 1000000.0f);
  AbovePositive(dx, 1318, rounding);
  dx.ComboIndex(1202, dialect);
  dx.Float(1322, tipRadius, 0.0f, 1000000.0f);
  dx.Float(1323, tipAngle, 0.0f, 180.0f);
  dx.Check(1101, toAndFro);
  dx.Float(1324, feedRate, 0.0f, 1000000.0f);
  AbovePositive(dx, 1324, feedRate);
}

// Handles the cutter selection and the three extra buttons; false leaves other events, OK and
// Cancel among them, unhandled here.
bool CNcMachiningDialog::OnNotify(const DialogEvent& event) {
  if (event.id == 1201 && event.notify == Notify::kSelChange) {
    EnableTipEdits();
    return true;
  }
  if (event.notify != Notify::kClicked) return false;
  switch (event.id) {
    case 1001:  // Setup: the data are saved first, and a refused value keeps the dialog open
      if (UpdateData(true)) EndDialog(1001);
      return true;
    case 1003:
      // The name is chosen for writing, so the prompt is not in its open mode; the show dialog
      // passes true instead.
      BrowseFileName(*this, 1312, false);
      return true;
    case 1002:
      ChooseScale(*this, 1319);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------

CNcShowPathDialog::CNcShowPathDialog() : Dialog([] {
  // The button ids differ from the machining dialog: here 1001 is the scale chooser and 1002 is
  // Browse, while there they are Setup and the scale chooser.
  DialogTemplate t;
  t.id = 224;
  t.cx = 220;
  t.cy = 70;
  t.Add(ControlKind::kStatic, 1801, "NC file name", 7, 9, 60, 8);
  t.Add(ControlKind::kEdit, 1301, "", 70, 7, 90, 12, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kPushButton, 1002, "Browse", 165, 7, 45, 12, kStyleTabStop);
  t.Add(ControlKind::kStatic, 1802, "Object scale", 7, 26, 60, 8);
  t.Add(ControlKind::kEdit, 1302, "", 70, 24, 60, 12, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kPushButton, 1001, "<", 135, 24, 14, 12, kStyleTabStop);
  AddOkCancelButtons(t, 100, 48);
  return t;
}()) {}

bool CNcShowPathDialog::OnInitDialog() {
  SetDialogTexts(*this, 33400, {{1801, 33401}, {1802, 33402}, {1002, 3}, {kIdOk, 1}, {kIdCancel, 2}});
  return Dialog::OnInitDialog();
}

void CNcShowPathDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(1301, fileName);
  // The range limits the upper end; the check after it refuses 0.
  dx.Float(1302, objectScale, 0.0f, 10000.0f);
  // The path's numbers are divided by the scale.
  AbovePositive(dx, 1302, objectScale);
}

// Both buttons only rewrite an edit. The members change when the dialog saves its data, not here.
bool CNcShowPathDialog::OnNotify(const DialogEvent& event) {
  if (event.notify != Notify::kClicked) return false;
  if (event.id == 1001) {
    ChooseScale(*this, 1302);
    return true;
  }
  if (event.id == 1002) {
    BrowseFileName(*this, 1301, true);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

CNcMachiningDialog& NcMachiningDialog() {
  return g_ncMachiningDialog.Get();
}

CNcShowPathDialog& NcShowPathDialog() {
  return g_ncShowPathDialog.Get();
}

// Setup closes the dialog and starts the box pick tool; OK writes the program; any other code ends
// the command without changing the stored corners.
void NcProgramCommand() {
  CNcMachiningDialog& d = NcMachiningDialog();
  // The corners are loaded on each opening, so a box picked since the last time replaces what the
  // dialog held.
  d.corner1 = g_ncBoxCorner1;
  d.corner2 = g_ncBoxCorner2;
  const int code = d.DoModal();
  if (code == 1001) {
    // The tool gets the addresses of the stored corners and this command's id. The corners typed
    // in the dialog are not copied to them on this path.
    StartBoxPickTool(&g_ncBoxCorner1, &g_ncBoxCorner2, kCmdNcProgram, 0);
    ShowStatusText(GetUIString(10130));
    return;
  }
  if (code != kIdOk) return;
  CNcShowPathDialog& show = NcShowPathDialog();
  // The show dialog is prefilled as soon as OK is accepted, even if writing fails later; its
  // programPath and programMap change only after success.
  show.fileName = d.fileName;
  show.objectScale = d.objectScale;
  g_ncBoxCorner1 = d.corner1;
  g_ncBoxCorner2 = d.corner2;
  ReturnToPickTool();
  // ShowNcPathCommand completes the name the same way, which is what makes its comparison with
  // programPath work.
  const std::string path = AppendDefaultExtension(d.fileName, "nc");
  // The program is written beside the target and takes its place only when whole.
  ReplacementFile replacement(path);
  // Binary mode keeps the line ends as the generator writes them. The temporary file is opened
  // only when the replacement itself is open.
  std::FILE* file = replacement.IsOpen() ? std::fopen(replacement.TemporaryPath().c_str(), "wb") : nullptr;
  if (file == nullptr) {
    ShowWriteFailure();
    return;
  }
  // Roughing rows are counted in fine rows: rough Y 2 and fine Y 0.5 give 4. The dialog's check on
  // rough Y keeps this at 1 or more.
  const int32_t interval = static_cast<int32_t>(std::trunc(d.roughY / d.fineY + 0.5f));
  BeginWaitCursor();
  // The generator takes a radius, hence half the diameter. The two mode tests select roughing and
  // fine cutting: mode 0 turns on both, 1 only roughing and 2 only fine cutting.
  const NcResult result = GenerateNcProgram(
      d.corner1.x, d.corner1.y, d.corner1.z, d.corner2.x, d.corner2.y, d.corner2.z, d.fineX, d.fineY, interval,
      d.roughZ, d.fineZ, d.cutter, d.toolDiameter * 0.5f, d.tipRadius, d.tipAngle, d.offsetRadius, d.mode != 2,
      d.mode != 1, d.negative != 0, d.toAndFro != 0, d.objectScale, d.rounding, file, d.dialect, d.feedRate);
  EndWaitCursor();
  // The flag says whether the program is complete; placed is true only if the finishing succeeded
  // as well.
  const bool placed = FinishTemporaryFile(file, result == NcResult::kWritten, replacement);
  if (placed) {
    // Path and map are stored together, since the map fits only the program just written with
    // these corners and this molding.
    show.programPath = path;
    show.programMap = NcProgramModelMap(d.corner1.z, d.corner2.z, d.negative != 0);
  }
  // Lack of memory gets its own message; any other reason for the file not being placed is
  // reported as a write failure.
  if (result == NcResult::kNoMemory)
    ShowMessage(GetUIString(10014));
  else if (!placed)
    ShowWriteFailure();
}

void ShowNcPathCommand() {
  CNcShowPathDialog& d = NcShowPathDialog();
  if (d.DoModal() != kIdOk) return;
  ReturnToPickTool();
  const std::string path = AppendDefaultExtension(d.fileName, "nc");
  // The map of the last written program is used only if the path is exactly the same text; another
  // file, or another spelling of the same one, gets the default map.
  CreateNcPathObject(path, d.objectScale, path == d.programPath ? d.programMap : NcModelMap());
}
