// The Divide Curves (207) dialog, Offset Curve's instance of the Offset dialog (228, the kit's) and the
// commands that run them. OK returns to picking and calls the worker once with the values; Cancel
// calls nothing. Both dialogs are kept for the run, so they open again with the last confirmed values.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/dialog_kit.h"
#include "tools/kit/edit_dialogs.h"

enum : int {
  kDivideCurvesDialogId = 207,
  kDivideNumberListId = 1201,  // the dividing number (a list with an edit)
};

class CDivideCurvesDialog : public Dialog {
 public:
  CDivideCurvesDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string numberText = "2";
};

// The Offset dialog of Offset Curve; Offset Surface keeps a second one of its own.
COffsetDialog& OffsetCurveDialog();

// Curve > Divide (7103) and Offset Curve (7106).
void DivideCurvesCommand();
void OffsetCurveCommand();
