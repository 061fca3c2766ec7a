// The Pipe Surface dialog (230) and Surface > Pipe (8005). The dialog has no OK
// button: each of its three section buttons takes the values, remembers which
// section was chosen and ends the dialog as OK would; then the command returns
// to picking and starts the pipe. The dialog is kept for the run.
#pragma once

#include "platform/dialog.h"

enum : int {
  kPipeDialogId = 230,
  kPipeOneSectionId = 1001,  // one section, two sections, circular section: 1001 to 1003
  kPipeSizeKindId = 1202,    // "Diameter" or "Radius"
  kPipeSizeEditId = 1301,
  kPipeDirectionRadioId = 1501,  // horizontal, vertical piping
};

class CPipeSurfaceDialog : public Dialog {
 public:
  CPipeSurfaceDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  // Enter has no OK button to press: only the section buttons end the dialog
  // with OK.
  void OnOK() override {}

  int section = 0;   // 1 one section, 2 two sections, 3 circular; 0 until a button is used
  int sizeKind = 0;  // 0 diameter, 1 radius
  int direction = 0;
  float size = 2.0f;

 private:
  void TakeSection(int chosen);
};

// The Pipe Surface dialog of the run.
CPipeSurfaceDialog& PipeSurfaceDialog();
// The radius the size stands for: the size for Radius, half of it for Diameter.
float PipeRadius(const CPipeSurfaceDialog& dialog);

void PipeSurfaceCommand();
