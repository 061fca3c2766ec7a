// The one-side STL output commands.
#include "manufacturing/one_side_commands.h"

#include <string>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/height_sampling.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"

// Asks for two resolutions and a file name, then has a sampled mesh written as STL for 3-axis or
// rotary work. Both commands run through RunOneSideCommand and share one dialog class; the mode, 0
// or 1, picks the dialog instance, the titles, the filter index and the output function. Dialogs
// and filter indexes outlast a single command, and a kApp state reset puts the indexes back to 2.
int g_oneSideFilterIndex[2] = {2, 2};

namespace {

constexpr char kStlFilter[] = "ASCII STL Files (*.stl)|*.stl|Binary STL Files (*.stl)|*.stl|";
const char* const kTitles[2] = {"STL Output for 3-axis nc program", "STL Output for rotary nc program"};

RunDialog<COneSideStlDialog, StateLayer::kApp> g_dialogs[2];

void ResetOneSideCommands() {  // the dialogs of the run reset themselves
  g_oneSideFilterIndex[0] = g_oneSideFilterIndex[1] = 2;
}

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetOneSideCommands);

void RunOneSideCommand(int mode) {
  COneSideStlDialog& d = OneSideStlDialog(mode);
  // The mode has to be set before DoModal, since OnInitDialog takes the caption and the first
  // label from it.
  d.mode = mode;
  if (d.DoModal() != kIdOk) return;
  const char* chosen = PromptFileName(false, g_oneSideFilterIndex[mode], kStlFilter, kTitles[mode], nullptr, nullptr);
  if (chosen == nullptr) return;
  const std::string path = AppendDefaultExtension(chosen, "stl");
  // The index counts the entries of kStlFilter from 1, so 1 is ASCII and 2 is binary.
  const int binary = g_oneSideFilterIndex[mode] == 2 ? 1 : 0;
  BeginWaitCursor();
  // The argument order differs: the rotary function takes the y resolution first and the angle
  // second. Both are floats, so the compiler would not notice a swap.
  const OneSideResult result = mode == 0 ? OneSideStl3Axis(path, d.resolution, d.yResolution, binary)
                                         : OneSideStlRotary(path, d.yResolution, d.resolution, binary);
  EndWaitCursor();
  if (result == OneSideResult::kNoMemory) ShowMessage(GetUIString(10014));
  if (result == OneSideResult::kWriteFailed) ShowWriteFailure();
}

}  // namespace

// The base class needs the finished template before this constructor's body can run, hence the
// lambda called in place. The mode is not known yet, so OnInitDialog sets the label texts again.
COneSideStlDialog::COneSideStlDialog() : Dialog([] {
  DialogTemplate t;
  t.id = 147;
  t.cx = 190;
  t.cy = 70;
  t.Add(ControlKind::kStatic, 1801, "X Resolution (mm)", 7, 9, 90, 8);
  t.Add(ControlKind::kEdit, 1302, "", 100, 7, 60, 12, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kStatic, 1802, "Y Resolution (mm)", 7, 26, 90, 8);
  t.Add(ControlKind::kEdit, 1303, "", 100, 24, 60, 12, kStyleTabStop | kStyleBorder);
  AddOkCancelButtons(t, 70, 48);
  return t;
}()) {}

bool COneSideStlDialog::OnInitDialog() {
  SetCaption(kTitles[mode == 1 ? 1 : 0]);
  SetItemText(1801, mode == 1 ? "Angular Resolution (deg)" : "X Resolution (mm)");
  SetItemText(1802, "Y Resolution (mm)");
  SetItemText(kIdOk, GetUIString(1));
  SetItemText(kIdCancel, GetUIString(2));
  return Dialog::OnInitDialog();
}

void COneSideStlDialog::DoDataExchange(DataExchange& dx) {
  // The ids tie the template's two edit fields to the members; both modes use the same ranges.
  dx.Float(1302, resolution, 0.001f, 1000.0f);
  dx.Float(1303, yResolution, 0.01f, 100.0f);
}

COneSideStlDialog& OneSideStlDialog(int mode) {
  return g_dialogs[mode == 1 ? 1 : 0].Get();
}

void OneSideStl3AxisCommand() { RunOneSideCommand(0); }
void OneSideStlRotaryCommand() { RunOneSideCommand(1); }
