// The Colors command: the view colours of the settings (background, axis, grid, picked objects) on
// four swatches, each opening the colour dialog; Reset puts the built-in colours on the swatches, OK
// stores them and redraws every view.
#pragma once

#include "app/color_swatch_button.h"
#include "platform/dialog.h"

inline constexpr int kColorConfigDialogId = 206;
inline constexpr int kBackSwatchId = 1021;
inline constexpr int kAxisSwatchId = 1022;
inline constexpr int kGridSwatchId = 1023;
inline constexpr int kPickSwatchId = 1024;
inline constexpr int kResetColorsId = 1001;

DialogTemplate ColorConfigDialogTemplate();

class CColorConfigDialog : public Dialog {
 public:
  CColorConfigDialog();

  CColorSwatchButton back, axis, grid, pick;

  bool OnInitDialog() override;
  void OnReset();
};

void ColorConfigurationCommand();
