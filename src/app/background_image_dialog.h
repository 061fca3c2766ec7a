// The Background Image dialog: one instance for the run, built on first use.
#pragma once

#include <string>

#include "kernel/vector_math.h"
#include "platform/dialog.h"
#include "view/background_image.h"

constexpr int kBackgroundImageDialogId = 201;

// Control ids.
enum : int {
  kBgBrowse = 1001,
  kBgCentreButton = 1002,
  kBgReset = 1003,
  kBgFileEdit = 1301,
  kBgCentreX = 1302,
  kBgCentreY = 1303,
  kBgScaleEdit = 1305,
  kBgBlank = 1501,
  kBgUseImage = 1502,
  kBgFitFirst = 1503,  // 1503 to 1508: the fit modes 0 to 5
  kBgScaleLabel = 1801,
};

class CBackgroundImageDialog : public Dialog {
 public:
  CBackgroundImageDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  std::string fileText = "orva";
  int useImage = 0;
  int fitMode = 0;
  float scale = 25.0f;
  Vec3 centre;       // horizontal, vertical, depth of the view (depth not edited)
  Vec3 pickedPoint;  // written by the cross-hair tool after Image centre

 private:
  // Takes the values and shows them again with the picture on (and locked to the view).
  void TakeValues(bool lockToView);
  void OnBrowse();
  void OnImageCentre();
  void OnReset();
  void OnScaleChange();
};

// The dialog of the run (built now when missing).
CBackgroundImageDialog& BackgroundImageDialog();
// Forgets the dialog and its values (start-up state).
void ResetBackgroundImageDialog();
