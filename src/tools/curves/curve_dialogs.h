// The Line, Circle, Polygon and Helix dialogs and their commands. OK (or a double-click in a count
// or angle list) returns to picking and makes the curve in the current view's plane. Counts typed
// into the Circle and Polygon dialogs are taken from 3 to 10000; anything else is refused with the
// range message and the dialog stays open.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/dialog_kit.h"

enum : int {
  kLineDialogId = 218,
  kCircleDialogId = 205,
  kPolygonDialogId = 231,
  kHelixDialogId = 212,
  kCurveListId = 1201,       // the angle or count list (a list with an edit)
  kCircleSizeKindId = 1202,  // "Diameter" or "Radius"
  kCurveFirstEditId = 1301,  // the Circle's size; the Helix's five numbers from here
  kCurveFirstRadioId = 1501,
};

// The remembered values of the dialogs that are made for each use.
extern float g_lineAngle;
extern int g_polygonSides;
extern int g_polygonMode;

class CLineDialog : public Dialog {
 public:
  CLineDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string angleText;
};

class CCircleDialog : public Dialog {
 public:
  CCircleDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  int mode = 1;  // 0 a control point on the horizontal axis, 1 a flat at the bottom
  float size = 2.0f;
  int sizeKind = 0;  // 0 diameter, 1 radius
  std::string countText = "6";
};

class CPolygonDialog : public Dialog {
 public:
  CPolygonDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string countText;
  int mode = 1;
};

class CHelixDialog : public Dialog {
 public:
  CHelixDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  float radius1 = 0.0f;
  float radius2 = 10.0f;
  float length = 0.0f;
  float turns = 1.0f;
  float perTurn = 6.0f;
  int direction = 0;  // 0 anticlockwise, 1 clockwise
};

// The Circle dialog of the run (its values stay from one use to the next).
CCircleDialog& CircleDialog();

// Curve > Line (7020), Circle (7021), Polygon (7022), Helix (7023).
void LineCommand();
void CircleCommand();
void PolygonCommand();
void HelixCommand();
// Ring Size (9301): the chosen ring's circle through the Circle dialog.
void RingSizeCircleCommand();
