// The slicing commands: Cut into Slices (the slicing dialog, SLC file, its STL copy and Meiko scan
// file) and the STL output for building support (slices stacked along x, walls only).
#pragma once

#include <string>

#include "platform/dialog.h"

// Dialog templates and controls of the slicing dialog (246 adds the Meiko group to 242).
constexpr int kSliceDialogTemplate = 242;
constexpr int kSliceDialogMeikoTemplate = 246;
enum SliceDialogControl : int {
  kSliceFileEdit = 1312,
  kSliceFileButton = 1003,
  kSliceUnitList = 1201,
  kSliceThicknessList = 1202,
  kSliceMachineList = 1203,
  kSliceAdvancedCheck = 1102,
  kSliceResolutionList = 1204,
  kSliceAlsoStlCheck = 1104,
  kSliceAsciiRadio = 1501,
  kSliceBinaryRadio = 1502,
  kSliceAutoXyCheck = 1101,
  kSliceAutoZCheck = 1103,
  kSliceMeikoCheck = 1105,
  kSliceHatchIntervalEdit = 1303,
  kSliceHatchLayersEdit = 1301,
  kSliceZRevisionEdit = 1302,
  kSliceThicknessLabel = 1801,
  kSliceMachineLabel = 1802,
  kSliceResolutionLabel = 1803,
};

constexpr int kSliceMachineCount = 6;
extern const char* const kSliceMachineNames[kSliceMachineCount];
// Thickness presets in millimetres, up to 20 per machine; a machine's list ends at its first value of
// 0 or less.
extern const float kSliceThicknessPresets[kSliceMachineCount][20];

// The machine a bridge fixes for one run of Cut into Slices (0 = none), and the slice file that run
// wrote (the bridge empties it before).
extern int g_presetSliceMachine;
extern std::string g_bridgeSliceFileName;

class CSliceDialog : public Dialog {
 public:
  explicit CSliceDialog(bool meiko);

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  // Refills the thickness list with the presets of the machine shown, in the unit; keeps the text
  // shown unless it reads as 0 or less, when the first preset takes its place.
  void FillThicknessList(int unit);

  bool meikoForm;
  std::string fileName = "orva";
  int unit = 0;
  float thickness = 0.0f;
  int machine = 0;
  int advanced = 0;
  float xyResolution = 0.0254f;
  int alsoStl = 0;
  int stlFormat = 0;
  int autoXyOffset = 0;
  int autoZOffset = 0;
  int meikoNc = 0;
  float hatchInterval = 0.05f;
  int hatchLayers = 4;
  float zRevision = 1.0f;

 private:
  void EnableAdvanced(bool on);
};

DialogTemplate SliceDialogTemplate(bool meiko);
// The one slicing dialog of the run (built on first use, in the form the configuration asks for).
CSliceDialog& TheSliceDialog();

// The name with its extension (a '.' among its last four characters and what follows) cut off.
std::string CutFileExtension(const std::string& name);

// Command 9110.
void CutIntoSlicesCommand();
// Command 9130.
void StlOutputCommand();
// The filter last chosen in the building-support STL dialog (2: binary STL at start).
extern int g_stlSupportFilterIndex;
