// The Rail Surface dialog (template 234) and Surface > Rail: the rail mode, the section mode and the
// picture that sets the rails' order and the section's anchor. The dialog lives for the run and opens
// with the choices accepted last; OK starts the rail tool.
#pragma once

#include "platform/dialog.h"

enum : int {
  kRailSurfaceDialogId = 234,
  kRailModeFirstId = 1501,     // 1501 to 1508: Vertical .. 4 Rails
  kSectionModeFirstId = 1512,  // 1512 to 1516: Single .. Circular
  kRailPictureFirstId = 1517,  // 1517 to 1528: the pictures 0 to 11
};

// The rail modes and section modes, as the radios' indices.
enum RailMode : int {
  kRailVertical = 0,
  kRailHorizontal = 1,
  kRailLoopWorldOrigin = 2,
  kRailLoopCentre = 3,
  kRailScale = 4,
  kRailSemiScale = 5,
  kRailThree = 6,
  kRailFour = 7,
};
enum RailSectionMode : int {
  kSectionSingle = 0,
  kSectionDual = 1,
  kSectionMirror = 2,
  kSectionMultiple = 3,
  kSectionCircular = 4,
};

class CRailSurfaceDialog : public Dialog {
 public:
  CRailSurfaceDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  int railMode = kRailScale;
  int sectionMode = kSectionSingle;
  int picture = 0;

 private:
  // A mode radio clicked: the picture is held to what that mode allows.
  void ConstrainPicture(int clickedId);
};

// The dialog of the run (made on first use).
CRailSurfaceDialog& RailSurfaceDialog();

// Surface > Rail (8006): the dialog, modal; on OK the rail tool for the chosen modes and picture.
void RailSurfaceCommand();
