// The Layers dialog and the Object Layers command: one row per layer (the current-layer radio button,
// the editable and visible boxes, the colour swatch and the name), layer files, and moving the picked
// objects to the current layer. OK puts the edited layers in force: hidden layers become locked, the
// current layer visible and editable, and objects left on hidden or locked layers are unpicked.
#pragma once

#include "app/color_swatch_button.h"
#include "app/layer_table.h"
#include "platform/dialog.h"

inline constexpr int kLayersDialogId = 135;
// Row k's controls: the current-layer radio button (1501 starts the group), the editable and visible
// check boxes, the colour swatch and the name.
inline constexpr int kLayerCurrentFirstId = 1501;
inline constexpr int kLayerEditableFirstId = 1101;
inline constexpr int kLayerVisibleFirstId = 1121;
inline constexpr int kLayerSwatchFirstId = 1001;
inline constexpr int kLayerNameFirstId = 1301;
inline constexpr int kChangePickedLayerId = 1141;
inline constexpr int kLoadLayerFileId = 1022;
inline constexpr int kSaveLayerFileId = 1023;
// The pictures over the editable (a pencil) and visible (an eye) columns.
inline constexpr int kEditableIconId = 162;
inline constexpr int kVisibleIconId = 163;

DialogTemplate LayersDialogTemplate();
// Draws the two column pictures and registers them with the dialogs' images.
void RegisterLayerIcons();

class CLayersDialog : public Dialog {
 public:
  CLayersDialog(int currentLayer, int changePicked);

  int currentLayer = 0;   // the checked radio button's row
  int changePicked = 1;   // move the picked objects to the current layer
  CColorSwatchButton swatches[kLayerCount];

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

  // The working table into the controls, and the controls into the working table.
  void ShowLayerTable();
  void ReadLayerTable();
  void OnLayerColor(int layer);
  void LoadLayerFile();
  void SaveLayerFile();
};

// The Object Layers command.
void ObjectLayersCommand();

// The file buttons forget their filter choices (start-up state; tests).
void ResetLayersDialog();
