// The Create Block from curves dialog (203) and Misc > Block (9010). The dialog is kept for the run;
// the Text command's block text runs it too and reads its values.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/dialog_kit.h"

enum : int {
  kBlockDialogId = 203,
  kBlockRadiusEditId = 1301,     // the fillet or chamfer radius
  kBlockThicknessEditId = 1302,  // the block's thickness
  kBlockFrontRadioId = 1501,     // sharp, fillet, chamfer
  kBlockBackRadioId = 1505,
};

class CBlockDialog : public Dialog {
 public:
  CBlockDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string radiusText;
  std::string thicknessText;
  int frontEnd = 0;  // 0 sharp, 1 fillet, 2 chamfer
  int backEnd = 0;
  int unusedA = 0;  // two members that stay 0
  int unusedB = 0;
};

struct BlockDialogValues {
  int frontEnd = 0;
  int backEnd = 0;
  float radius = 0.0f;
  float thickness = 0.0f;
};

CBlockDialog& BlockDialog();
// Runs the Block dialog; true on OK.
bool BlockDialogModal();
// The dialog's values, the radius and the thickness read from their texts (left empty: 0).
BlockDialogValues ReadBlockDialogValues();
// Misc > Block (9010): a block from the picked curves in the current view's axes.
void BlockCommand();
