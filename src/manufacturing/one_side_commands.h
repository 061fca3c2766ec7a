// The one-side STL output commands for 3-axis and rotary NC programs made elsewhere: a resolution
// dialog, a save dialog, and the sampled mesh written as ASCII or binary STL.
#pragma once

#include "platform/dialog.h"

inline constexpr int kCmdOneSide3Axis = 9131;
inline constexpr int kCmdOneSideRotary = 9132;

class COneSideStlDialog : public Dialog {
 public:
  COneSideStlDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  float resolution = 0.1f;   // x (3-axis, mm) or angular (rotary, degrees)
  float yResolution = 0.1f;  // mm
  int mode = 0;              // 0 3-axis, 1 rotary
};

// The dialog of each command (0 3-axis, 1 rotary), kept for the run.
COneSideStlDialog& OneSideStlDialog(int mode);
// The filter each command's save dialog opened on last (2, binary STL, at start).
extern int g_oneSideFilterIndex[2];

void OneSideStl3AxisCommand();
void OneSideStlRotaryCommand();
