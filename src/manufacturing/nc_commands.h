// The NC program command with its NC Machining dialog and scale chooser, and the Show NC program
// command with its NC Show Path dialog.
#pragma once

#include <string>

#include "kernel/vector_math.h"
#include "manufacturing/nc_path.h"
#include "platform/dialog.h"

inline constexpr int kCmdNcProgram = 9120;
inline constexpr int kCmdShowNc = 9121;

// The object scale of a scale chooser end code (1 and 11 to 16); false for Cancel or any other code.
bool ScaleForChooserCode(int code, float& scale);

class CScaleUnitDialog : public Dialog {
 public:
  CScaleUnitDialog();
  bool OnNotify(const DialogEvent& event) override;
};

class CNcMachiningDialog : public Dialog {
 public:
  CNcMachiningDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;

  Vec3 corner1{-10, -10, -10}, corner2{10, 10, 10};
  float fineX = 0.1f, fineY = 0.1f, fineZ = 0.1f;
  float roughY = 1.0f, roughZ = 1.0f;
  float toolDiameter = 1.0f;
  float offsetRadius = 0.0f;
  int mode = 0;      // 0 altogether, 1 roughing, 2 fine cut
  int negative = 0;  // 0 positive, 1 negative
  int cutter = 0;    // 0 ball point, 1 flat end, 2 conical
  std::string fileName = "orva";
  float objectScale = 1.0f;
  float rounding = 0.001f;
  int dialect = 0;
  float tipRadius = 0.5f;
  float tipAngle = 30.0f;
  int toAndFro = 0;

 private:
  void EnableTipEdits();
};

class CNcShowPathDialog : public Dialog {
 public:
  CNcShowPathDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;
  std::string fileName = "orva";
  float objectScale = 1.0f;
  // The last program NC Machining wrote (its path with the extension) and how its points go back to
  // the design; a path shown from another file is drawn as its file says.
  std::string programPath;
  NcModelMap programMap;
};

// The dialogs kept for the run, and the machining box the box-pick tool writes.
CNcMachiningDialog& NcMachiningDialog();
CNcShowPathDialog& NcShowPathDialog();
extern Vec3 g_ncBoxCorner1, g_ncBoxCorner2;

void NcProgramCommand();
void ShowNcPathCommand();
