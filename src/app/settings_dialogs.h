// The small dialogs of the settings: the grid of the wire-frame views, the zoom factor of Zoom 1:1
// (typed, or taken from the current view), and the model library and material folders.
#pragma once

#include <string>

#include "platform/dialog.h"

inline constexpr int kGridSettingDialogId = 211;
inline constexpr int kGridSpacingRadioId = 1501;
inline constexpr int kNoGridRadioId = 1502;
inline constexpr int kGridSpacingEditId = 1302;

inline constexpr int kZoomCalibrationDialogId = 259;
inline constexpr int kZoomFactorEditId = 1301;
inline constexpr int kFactorFromViewId = 1001;

inline constexpr int kDirectoriesDialogId = 208;
inline constexpr int kBrowseDatabaseId = 1001;
inline constexpr int kBrowseMaterialId = 1002;
inline constexpr int kDatabaseEditId = 1301;
inline constexpr int kMaterialEditId = 1302;

DialogTemplate GridSettingDialogTemplate();
DialogTemplate ZoomCalibrationDialogTemplate();
DialogTemplate DirectoriesDialogTemplate();

class CGridSettingDialog : public Dialog {
 public:
  CGridSettingDialog();
  int gridChoice = 0;      // 0 grid spacing, 1 no grid
  float spacing = 10.0f;
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnSpacingFocus();
};

class CZoomCalibrationDialog : public Dialog {
 public:
  explicit CZoomCalibrationDialog(float factor);
  float factor = 0.2f;
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnFactorFromCurrentView();
};

class DirectoriesDialog : public Dialog {
 public:
  DirectoriesDialog();
  std::string databaseFolder;
  std::string materialFolder;
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnBrowseDatabase();
  void OnBrowseMaterial();
};

// The grid of the wire-frame views: `spacing` apart, or none (spacing 0) when the grid is off; every
// view is redrawn.
void ApplyGridSetting(bool gridOn, float spacing);
void GridSettingCommand();
void ZoomCalibrationCommand();
void DirectoriesCommand();

// The Grid and Directories dialogs are forgotten (start-up state; tests).
void ResetSettingsDialogs();
