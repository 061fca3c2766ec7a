// The slicing commands and their dialog.
#include "manufacturing/slice_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/meiko_scan.h"
#include "exchange/outside_programs.h"
#include "manufacturing/slc_mesh.h"
#include "manufacturing/slice_viewer.h"
#include "manufacturing/slicing.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/safe_file.h"
#include "platform/shell_paths.h"
#include "tools/kit/tool_services.h"

// Collects the slicing parameters in a dialog and has the model sliced to an SLC file, from which
// the mesh and the scan file are then made. The later steps read that file back from disk, so
// slicing has to come first and its result decides which of them run. One dialog object serves
// repeated runs and keeps the last input in its members. A preset machine, set before the command
// starts, locks parts of the dialog and can redirect the slice file; the path written then goes
// back through a second global.
const char* const kSliceMachineNames[kSliceMachineCount] = {
    "Solidscape", "3D Systems Viper", "3D Systems Invision HR", "EnvisionTec Perfactory", "OBJET Eden System",
    "Next Factory DigitalWax"};

// Rows follow the order of the machine names, since one list index selects from both. Values
// missing from a row are zero-filled by the language, and that first zero ends the list in
// FillThicknessList.
const float kSliceThicknessPresets[kSliceMachineCount][20] = {
    {0.0127f, 0.0254f, 0.0381f, 0.0508f, 0.0762f},
    {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f},
    {0.0254f},
    {0.01f, 0.015f, 0.02f, 0.025f, 0.05f},
    {0.016f},
    {0.02f, 0.03f, 0.04f, 0.05f, 0.06f},
};

int g_presetSliceMachine = 0;
std::string g_bridgeSliceFileName;
// Counts from 1 in the order of kStlFilter, so 2 is the binary entry.
int g_stlSupportFilterIndex = 2;

namespace {

constexpr double kInchPerMillimetre = 0.03937007874015748;
// Pairs of label and pattern. StlOutputCommand takes the second pair as binary, so the order must
// stay.
constexpr const char* kStlFilter = "ASCII STL Files (*.stl)|*.stl|Binary STL Files (*.stl)|*.stl|";
constexpr const char* kSliceFileFilter = "Slice Files (*.slc)|*.slc|All Files (*.*)|*.*|";

RunDialog<CSliceDialog, StateLayer::kApp> g_sliceDialog;

// The values must match the initializers above, so that a reset equals a fresh start.
void ResetSliceCommandState() {  // the dialog of the run resets itself
  g_presetSliceMachine = 0;
  g_bridgeSliceFileName.clear();
  g_stlSupportFilterIndex = 2;
}

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSliceCommandState);

// The controls that follow the Advanced Settings box. The box itself is not among them, or
// clearing it would disable the way back.
const int kAdvancedControls[] = {kSliceResolutionLabel, kSliceResolutionList, kSliceAlsoStlCheck, kSliceAsciiRadio,
                                 kSliceBinaryRadio,     kSliceAutoXyCheck,    kSliceAutoZCheck};

// An empty string from the table leaves the English caption of the template in place.
void SetText(Dialog& d, int id, int stringId) {
  const std::string& text = GetUIString(stringId);
  if (!text.empty()) d.SetItemText(id, text);
}

// %g keeps six significant digits and drops trailing zeros, which hides float noise: 0.0254f is
// shown as 0.0254.
std::string FormatG(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Paths are compared as the file system sees them: an output that is the slice file itself would be
// read while it is written.
bool SamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char ra[4096], rb[4096];
  const bool ka = realpath(a.c_str(), ra) != nullptr;
  const bool kb = realpath(b.c_str(), rb) != nullptr;
  // realpath resolves links and relative parts but fails for a path that does not exist. Such a
  // path counts as different, as an output still to be created cannot be an existing slice file.
  return ka && kb && std::string(ra) == rb;
}

void ReportCannotWrite() { ShowWriteFailure(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dialog

DialogTemplate SliceDialogTemplate(bool meiko) {
  DialogTemplate t;
  t.id = meiko ? kSliceDialogMeikoTemplate : kSliceDialogTemplate;
  t.caption = "Cutting into Slices";
  t.cx = 260;
  t.cy = meiko ? 236 : 180;
  t.Add(ControlKind::kPushButton, kSliceFileButton, "Slice File", 7, 7, 60, 14, kStyleTabStop);
  t.Add(ControlKind::kEdit, kSliceFileEdit, "", 72, 7, 180, 14, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kComboDropList, kSliceUnitList, "", 7, 27, 50, 60, kStyleTabStop);
  t.Add(ControlKind::kStatic, kSliceThicknessLabel, "Slice thickness", 62, 29, 70, 8);
  t.Add(ControlKind::kComboDropDown, kSliceThicknessList, "", 136, 27, 70, 80, kStyleTabStop);
  t.Add(ControlKind::kStatic, kSliceMachineLabel, "RP Machine", 7, 47, 60, 8);
  t.Add(ControlKind::kComboDropList, kSliceMachineList, "", 72, 45, 134, 80, kStyleTabStop);
  t.Add(ControlKind::kCheckBox, kSliceAdvancedCheck, "Advanced Settings", 7, 65, 100, 10, kStyleTabStop);
  t.Add(ControlKind::kStatic, kSliceResolutionLabel, "XY resolution", 17, 81, 60, 8);
  t.Add(ControlKind::kComboDropDown, kSliceResolutionList, "", 80, 79, 70, 80, kStyleTabStop);
  t.Add(ControlKind::kCheckBox, kSliceAlsoStlCheck, "Also output STL file", 17, 97, 100, 10, kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kSliceAsciiRadio, "ASCII", 27, 111, 50, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, kSliceBinaryRadio, "Binary", 80, 111, 50, 10);
  t.Add(ControlKind::kCheckBox, kSliceAutoXyCheck, "Auto XY offset", 17, 125, 80, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kCheckBox, kSliceAutoZCheck, "Auto  Z  offset", 100, 125, 80, 10, kStyleTabStop);
  int y = 141;
  if (meiko) {
    t.Add(ControlKind::kGroupBox, -1, "Meiko", 7, y, 246, 56);
    t.Add(ControlKind::kCheckBox, kSliceMeikoCheck, "Generate Meiko NC File", 14, y + 10, 120, 10, kStyleTabStop);
    t.Add(ControlKind::kStatic, -1, "Hatching Interval (mm)", 14, y + 24, 100, 8);
    t.Add(ControlKind::kEdit, kSliceHatchIntervalEdit, "", 120, y + 22, 50, 12, kStyleTabStop | kStyleBorder);
    t.Add(ControlKind::kStatic, -1, "Hatching per No. of Layers", 14, y + 38, 100, 8);
    t.Add(ControlKind::kEdit, kSliceHatchLayersEdit, "", 120, y + 36, 50, 12, kStyleTabStop | kStyleBorder);
    t.Add(ControlKind::kStatic, -1, "Z - Revision", 176, y + 24, 50, 8);
    t.Add(ControlKind::kEdit, kSliceZRevisionEdit, "", 176, y + 36, 50, 12, kStyleTabStop | kStyleBorder);
    // Moves the buttons below the group: from y = 153 to 213, in a form that is 236 high instead
    // of 180.
    y += 60;
  }
  AddOkCancelButtons(t, {.x = 140, .y = y + 12, .cancelX = 200, .cancelY = y + 12});
  return t;
}

// The template and meikoForm come from the same flag and must agree, because DoDataExchange relies
// on meikoForm to know whether the Meiko controls exist.
CSliceDialog::CSliceDialog(bool meiko) : Dialog(SliceDialogTemplate(meiko)), meikoForm(meiko) {
  MapClick(kSliceAdvancedCheck, [this] { EnableAdvanced(IsChecked(kSliceAdvancedCheck) != 0); });
  // Only the presets in the list follow the unit; a positive number already shown stays as typed.
  MapNotify(kSliceUnitList, Notify::kSelChange, [this](const DialogEvent&) {
    FillThicknessList(GetCurSel(kSliceUnitList));
  });
  MapNotify(kSliceMachineList, Notify::kSelChange, [this](const DialogEvent&) {
    // Emptied first so that FillThicknessList takes the new machine's first preset; otherwise the
    // thickness of the previous machine would stay.
    SetItemText(kSliceThicknessList, "");
    FillThicknessList(GetCurSel(kSliceUnitList));
  });
  // Choosing a format implies wanting the STL copy, so either radio button ticks its box.
  MapClick(kSliceAsciiRadio, [this] { CheckButton(kSliceAlsoStlCheck, 1); });
  MapClick(kSliceBinaryRadio, [this] { CheckButton(kSliceAlsoStlCheck, 1); });
  MapClick(kSliceFileButton, [this] {
    int filter = 1;
    const std::string current = GetItemText(kSliceFileEdit);
    const char* chosen = PromptFileName(false, filter, kSliceFileFilter, nullptr, current.c_str(), nullptr);
    if (chosen != nullptr) SetItemText(kSliceFileEdit, chosen);
  });
}

void CSliceDialog::EnableAdvanced(bool on) {
  for (int id : kAdvancedControls) EnableItem(id, on);
}

bool CSliceDialog::OnInitDialog() {
  SetText(*this, kSliceFileButton, 33101);
  SetText(*this, kSliceThicknessLabel, 33102);
  SetText(*this, kSliceMachineLabel, 33103);
  SetText(*this, kSliceAdvancedCheck, 33104);
  SetText(*this, kSliceResolutionLabel, 33105);
  SetText(*this, kSliceAlsoStlCheck, 33106);
  SetText(*this, kSliceAsciiRadio, 33107);
  SetText(*this, kSliceBinaryRadio, 33108);
  SetText(*this, kSliceAutoXyCheck, 33109);
  SetText(*this, kSliceAutoZCheck, 33110);
  SetText(*this, kIdOk, 1);
  SetText(*this, kIdCancel, 2);
  // The dialog object is reused, so each list is emptied before it is filled, or its entries would
  // double on the next run.
  ResetContent(kSliceUnitList);
  // The order is fixed: index 1 means inch here and in CutIntoSlicesCommand.
  AddString(kSliceUnitList, "mm");
  AddString(kSliceUnitList, "inch");
  ResetContent(kSliceMachineList);
  for (const char* name : kSliceMachineNames) AddString(kSliceMachineList, name);
  ResetContent(kSliceResolutionList);
  for (const char* r : {"0.00635", "0.0127", "0.0254", "0.025", "0.05", "0.1"}) AddString(kSliceResolutionList, r);
  if (g_presetSliceMachine != 0) machine = g_presetSliceMachine;
  const bool result = Dialog::OnInitDialog();
  EnableAdvanced(advanced != 0);
  // Comes after the machine list is set up, because the presets depend on the machine selected
  // there.
  FillThicknessList(unit);
  if (g_presetSliceMachine != 0) {
    EnableItem(kSliceMachineList, false);
    // Machine 4 alone keeps the file field among the presets, and machine 3 alone keeps thickness
    // and unit open to change.
    if (g_presetSliceMachine != 4) {
      ShowItem(kSliceFileEdit, false);
      ShowItem(kSliceFileButton, false);
    }
    if (g_presetSliceMachine != 3) {
      EnableItem(kSliceThicknessList, false);
      EnableItem(kSliceUnitList, false);
    }
    // Drops the thickness left from an earlier run, so the preset machine starts with its own
    // first value.
    SetItemText(kSliceThicknessList, "");
    FillThicknessList(GetCurSel(kSliceUnitList));
    EnableItem(kSliceAdvancedCheck, false);
    EnableAdvanced(false);
  }
  return result;
}

void CSliceDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kSliceFileEdit, fileName);
  dx.ComboIndex(kSliceUnitList, unit);
  // The range applies to the number as typed, in the chosen unit; the conversion to millimetres
  // comes later in the command.
  dx.Float(kSliceThicknessList, thickness, 0.0001f, 10000.0f);
  dx.ComboIndex(kSliceMachineList, machine);
  dx.Check(kSliceAdvancedCheck, advanced);
  dx.Float(kSliceResolutionList, xyResolution, 0.0001f, 10000.0f);
  dx.Check(kSliceAlsoStlCheck, alsoStl);
  // Yields 0 for ASCII and 1 for binary, counted from the first button of the group.
  dx.Radio(kSliceAsciiRadio, stlFormat);
  dx.Check(kSliceAutoXyCheck, autoXyOffset);
  dx.Check(kSliceAutoZCheck, autoZOffset);
  if (meikoForm) {
    dx.Check(kSliceMeikoCheck, meikoNc);
    // 1 / h rows per millimetre: a zero or negative interval would ask for endless rows.
    dx.Float(kSliceHatchIntervalEdit, hatchInterval, 0.0001f, 10000.0f);
    dx.Int(kSliceHatchLayersEdit, hatchLayers, 1, 10000);
    dx.Float(kSliceZRevisionEdit, zRevision, 0.1f, 10.0f);
  }
}

void CSliceDialog::FillThicknessList(int unitIndex) {
  const std::string shown = GetItemText(kSliceThicknessList);
  ResetContent(kSliceThicknessList);
  int m = GetCurSel(kSliceMachineList);
  // No selection gives a negative index, which would read outside the table; the first machine
  // stands in.
  if (m < 0 || m >= kSliceMachineCount) m = 0;
  for (float preset : kSliceThicknessPresets[m]) {
    if (!(preset > 0.0f)) break;
    // Presets are stored in millimetres: 0.0762 becomes 0.003 in the inch list.
    AddString(kSliceThicknessList, FormatG(unitIndex == 1 ? preset * kInchPerMillimetre : preset));
  }
  // atof gives 0 for empty text or text that is no number, so both lead to the first preset.
  const double value = std::atof(shown.c_str());
  SetItemText(kSliceThicknessList, value > 0.0 ? shown : GetItemString(kSliceThicknessList, 0));
}

CSliceDialog& TheSliceDialog() {
  const bool meiko = g_configOptions.meiko;
  // A changed configuration needs the other template, so the dialog is built anew and its input
  // starts again from the member defaults.
  if (!g_sliceDialog || g_sliceDialog->meikoForm != meiko) return g_sliceDialog.Remake(meiko);
  return g_sliceDialog.Get(meiko);
}

std::string CutFileExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  // The count includes the dot: "part.stl" leaves 4 and is cut, "part.step" leaves 5 and is kept.
  if (dot == std::string::npos || name.size() - dot > 4) return name;
  // A dot in a folder name is no extension: "a.b/c" stays whole.
  if (name.find('/', dot) != std::string::npos) return name;
  return name.substr(0, dot);
}

// ---------------------------------------------------------------------------------------------
// Commands

void CutIntoSlicesCommand() {
  CSliceDialog& dialog = TheSliceDialog();
  if (dialog.DoModal() != kIdOk) return;
  SetSliceFileName(dialog.fileName);
  ReturnToPickTool();
  BeginWaitCursor();
  const bool inch = dialog.unit == 1;
  const float outputUnitFactor = inch ? static_cast<float>(kInchPerMillimetre) : 1.0f;
  const std::string slicePath = g_presetSliceMachine == 3 ? OutsideProgramExchangeFile("orvanite.slc")
                                                          : AppendDefaultExtension(dialog.fileName, "slc");
  // Slicing takes the thickness in millimetres: 0.001 inch becomes 0.0254. The output factor above
  // carries the unit for the files.
  const float thickness = inch ? dialog.thickness * 25.4f : dialog.thickness;
  const bool advanced = dialog.advanced != 0;
  // With Advanced Settings off, fixed values replace the advanced fields, which may still hold
  // input from an earlier run.
  const float resolution = advanced ? dialog.xyResolution : 0.0254f;
  const int xyOffset = advanced ? dialog.autoXyOffset : 0;
  const int zOffset = advanced ? dialog.autoZOffset : 0;
  const int result = SliceToSlcFile(slicePath, dialog.unit, thickness, resolution, 1.0f, 1.0f, 1.0f, 1.0f,
                                    outputUnitFactor, xyOffset, zOffset, 0);
  // The mesh and the scan file share the typed name without its extension: "ring.slc" leads to
  // "ring.stl" and "ring.nc".
  const std::string base = CutFileExtension(dialog.fileName);
  // One message for the command, however many of its files could not be written; it names the
  // first of them (a later file's write would take its reason away).
  bool cannotWrite = false;
  WriteFailure firstFailure;
  auto failed = [&] {
    if (!cannotWrite) firstFailure = LastWriteFailure();
    cannotWrite = true;
  };
  if (result == kSliceCannotWrite) failed();
  if (result >= 0) {
    if (dialog.alsoStl != 0 && advanced) {
      const std::string stlPath = AppendDefaultExtension(base, "stl");
      // The path test runs first and stops the conversion, which would otherwise overwrite the
      // slice file that the scan below still reads. The last two arguments ask for caps and for
      // slices stacked along z.
      if (SamePath(stlPath, slicePath) || !ConvertSlcToMesh(slicePath, stlPath, dialog.stlFormat == 1 ? 1 : 0, 1, 0))
        failed();
    }
    // Set only after successful slicing, so a bridge that finds the name empty knows there is no
    // slice file.
    if (g_presetSliceMachine != 0) g_bridgeSliceFileName = slicePath;
  }
  if (result == kSliceGridTooLarge) {
    // Refused before any file was touched: no mesh, no scan file either.
    ShowMessage(SliceGridTooLargeMessage());
    EndWaitCursor();
    return;
  }
  if (dialog.meikoForm && dialog.meikoNc != 0) {
    // Also after a failed slicing: the scan file is made of whatever the slice file holds.
    const std::string ncPath = AppendDefaultExtension(base, "nc");
    if (SamePath(ncPath, slicePath) ||
        RunSlcScan(slicePath, ncPath, dialog.hatchInterval, dialog.hatchLayers, 1.0f, 1.0f, dialog.zRevision,
                   dialog.unit, thickness, resolution, 1.0f, outputUnitFactor, 0, 1) == kScanCannotWrite)
      failed();
  }
  if (cannotWrite) {
    // The report takes no arguments, so the saved failure has to be noted again just before it.
    NoteWriteFailure(firstFailure.path, firstFailure.error);
    ReportCannotWrite();
  }
  EndWaitCursor();
}

void StlOutputCommand() {
  const char* chosen = PromptFileName(false, g_stlSupportFilterIndex, kStlFilter, "STL Output for building support",
                                      nullptr, nullptr);
  if (chosen == nullptr) return;
  const std::string name = chosen;
  const std::string folder = PrivateTempDirectory();
  // Leaves before the wait cursor starts, so there is none to end.
  if (folder.empty()) return ReportCannotWrite();
  BeginWaitCursor();
  const std::string slicePath = folder + "/temp.slc";
  // Fixed settings: millimetres, layers of 0.1 and a resolution of 0.05. The slice file is only a
  // step on the way to the STL file.
  const int result = SliceToSlcFile(slicePath, 0, 0.1f, 0.05f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 1);
  const std::string stlPath = AppendDefaultExtension(CutFileExtension(name), "stl");
  if (result == kSliceGridTooLarge) ShowMessage(SliceGridTooLargeMessage());
  // Walls only, with axis 1 turning the slices back into model space: file point (2, 3) at level
  // 0.1 becomes (-0.1, 3, 2). A failed slicing never reaches the conversion.
  if (result == kSliceCannotWrite ||
      (result >= 0 && !ConvertSlcToMesh(slicePath, stlPath, g_stlSupportFilterIndex == 2 ? 1 : 0, 0, 1)))
    ReportCannotWrite();
  EndWaitCursor();
}
