// Render to File: the dialog that asks for the picture (file, size, anti-aliasing, background,
// outline drawing) and the command that renders the current view into it and opens it.
#pragma once

#include <cstdint>
#include <string>

#include "app/color_swatch_button.h"
#include "platform/dialog.h"

constexpr int kRenderToFileDialogId = 240;
constexpr int kRenderToFileCommandId = 9100;

// Control ids of the dialog.
enum : int {
  kRenderFileNameId = 1301,
  kRenderWidthId = 1302,
  kRenderHeightId = 1303,
  kRenderEdgeId = 1304,
  kRenderOutlineId = 1101,
  kRenderAntiAliasId = 1201,
  kRenderBackgroundId = 1002,
  kRenderImageFileId = 1001,
  kRenderResolutionListId = 1401,
};

DialogTemplate RenderToFileTemplate();

class CRenderToFileDialog : public Dialog {
 public:
  CRenderToFileDialog();

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  std::string fileName = "orva";
  int width = 640;
  int height = 480;
  int outline = 0;
  int edgeParameter = 10;
  int antiAliasIndex = 2;
  uint32_t background = 0xE4E4E4;  // red in the low byte

 private:
  CColorSwatchButton backgroundSwatch_;
  void OnResolutionChange();
  void OnImageFile();
  void OnBackground();
};

// The dialog, built on first use and kept for the run.
CRenderToFileDialog& RenderToFileDialog();
// Destroys the dialog (at exit, and in tests).
void DestroyRenderToFileDialog();

// Menu command 9100.
void RenderToFileCommand();
