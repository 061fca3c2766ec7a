// The Divide Curves (207) and Offset (228) dialogs and the commands that run them. OK returns to
// picking and calls the worker once with the values; Cancel calls nothing. Both dialogs are kept for
// the run, so they open again with the last confirmed values.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/dialog_kit.h"

enum : int {
  kDivideCurvesDialogId = 207,
  kOffsetDialogId = 228,
  kDivideNumberListId = 1201,  // the dividing number (a list with an edit)
  kOffsetRadiusEditId = 1301,
  kOffsetSideRadioId = 1501,  // both sides, outside only, inside only
  kMinDivideNumber = 1,
  kMaxDivideNumber = 99,  // two typed characters
};

class CDivideCurvesDialog : public Dialog {
 public:
  CDivideCurvesDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string numberText = "2";
};

class COffsetDialog : public Dialog {
 public:
  COffsetDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  int side = 0;  // 0 both sides, 1 outside only, 2 inside only
  float radius = 1.0f;
};

// The Offset dialog of Offset Curve; Offset Surface keeps a second one of its own.
COffsetDialog& OffsetCurveDialog();
// Offset's side of the dialog's radio index: 0 both, 1 outside, -1 inside.
int OffsetSide(int radioIndex);

// Curve > Divide (7103) and Offset Curve (7106).
void DivideCurvesCommand();
void OffsetCurveCommand();
