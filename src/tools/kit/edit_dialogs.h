// The dialog pieces that the curve and the surface edits share: the Offset dialog (228), of which
// Offset Curve and Offset Surface each keep an instance for the run, and the dividing numbers that the
// Divide Curves and Divide Surface dialogs take.
#pragma once

#include "platform/dialog.h"

enum : int {
  kOffsetDialogId = 228,
  kOffsetRadiusEditId = 1301,
  kOffsetSideRadioId = 1501,  // both sides, outside only, inside only
  kMinDivideNumber = 1,
  kMaxDivideNumber = 99,  // two typed characters
};

class COffsetDialog : public Dialog {
 public:
  COffsetDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  int side = 0;  // 0 both sides, 1 outside only, 2 inside only
  float radius = 1.0f;
};

// Offset's side of the dialog's radio index: 0 both, 1 outside, -1 inside.
int OffsetSide(int radioIndex);
