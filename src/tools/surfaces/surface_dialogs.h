// The Surface Step (247) and Divide Surface (248) dialogs, and the commands that run them and the
// Offset dialog of Offset Surface. OK returns to picking and calls the worker once with the values;
// Cancel calls nothing. Each dialog is kept for the run, so it opens again with the last confirmed
// values; Offset Surface keeps an Offset dialog of its own, apart from Offset Curve's.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "tools/kit/edit_dialogs.h"

enum : int {
  kSurfaceStepDialogId = 247,
  kDivideSurfaceDialogId = 248,
  kStepUCheckId = 1101,
  kStepVCheckId = 1102,
  kStepUValueEditId = 1301,
  kStepVValueEditId = 1302,
  kStepModeRadioId = 1501,      // assign, increasing ratio, decreasing ratio
  kDivideSurfaceListId = 1201,  // the dividing number (a list with an edit)
  kDivideWhichRadioId = 1501,   // both, U-curve, V-curve
  kMinStepValue = 0,
  kMaxStepValue = 256,
};

class CSurfaceStepDialog : public Dialog {
 public:
  CSurfaceStepDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  int doU = 0;
  int doV = 0;
  int uValue = 8;
  int vValue = 8;
  int mode = 0;

 private:
  // The user entering a value's edit ticks its direction.
  void TickOnFocus(int checkId);
};

class CDivideSurfaceDialog : public Dialog {
 public:
  CDivideSurfaceDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string numberText = "2";
  int which = 0;
};

CSurfaceStepDialog& SurfaceStepDialog();
CDivideSurfaceDialog& DivideSurfaceDialog();
COffsetDialog& OffsetSurfaceDialog();

// Surface > Divide (8120), Surface > Step (8121) and Offset Surface (8124).
void DivideSurfaceCommand();
void SurfaceStepCommand();
void OffsetSurfaceCommand();
