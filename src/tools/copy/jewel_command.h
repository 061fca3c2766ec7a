// The Jewel command: a dialog shows the eight cuts of the gem library as pictures; the chosen cut
// becomes a jewel, picked on the current layer and scaled to the cut's proportions (a round stone
// to the diameter the user enters). The taper cut is different: it becomes an editable copy of the
// library's taper stone, flagged as a jewel.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"
#include "platform/canvas.h"
#include "platform/dialog.h"

enum : int {
  kJewelDialogId = 215,
  kJewelListId = 1401,  // the cuts, as pictures with their names
  kJewelCutCount = 8,
  kJewelPictureSize = 50,  // pixels, both ways
  kJewelTaperIndex = 7,    // the list index of the taper cut
};

// One cut of the list: its name (UI string), the library stone it shows, the scale a new jewel gets
// along x, y and z (the round cut's comes from the diameter) and its material.
struct JewelCut {
  int textId;
  int32_t gemIndex;
  Vec3 scale;
  const char* material;
};

// The cut at a list index (0 to kJewelCutCount - 1).
const JewelCut& JewelCutAt(int listIndex);

// The picture of a cut: its library stone seen from above as a wire frame, blue on white, filling
// the picture; the cut's outline when the library has no such stone.
Canvas DrawJewelCutPicture(int listIndex);

// The Jewel dialog, one for the whole run: it remembers the cut chosen last and selects it again.
class CJewelDialog : public Dialog {
 public:
  CJewelDialog();
  bool OnInitDialog() override;
  // With a cut selected, remembers it and ends with OK; with none the dialog stays open.
  void OnOK() override;

  int chosen = 0;  // the list index of the cut chosen last

 private:
  std::vector<Canvas> pictures_;  // the cuts' pictures, drawn when the dialog first opens
};

// Makes the stone of the cut at the list index, after returning to the Pick tool: a jewel (for the
// round cut only when the diameter asked for is above 0), or for the taper cut a copy of the
// library stone. The views redraw when something was made.
void CreateJewels(int listIndex);

// Misc > Jewel: the dialog, and on OK the stone of the chosen cut.
void JewelCommand();
