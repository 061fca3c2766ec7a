// The Transform dialog: a move, a uniform size or a per-axis scale, and a rotation, combinable, all
// in the axes of the current view (horizontal, vertical, in / out). Four commands share it, each with
// its own instance that keeps its last values: Deform > Transform, Copy > Transform, the curve
// transforms and Surface > Transform.
#pragma once

#include "kernel/vector_math.h"
#include "platform/dialog.h"
#include "platform/dialog_kit.h"

constexpr int kTransformDialogId = 257;

// Controls.
enum : int {
  kTransformMoveButtonId = 1001,  // the operation buttons: bits 1, 2, 4, 8
  kTransformSizeButtonId = 1002,
  kTransformScaleButtonId = 1003,
  kTransformRotateButtonId = 1004,
  kTransformCountEditId = 1301,
  kTransformMoveEditId = 1302,    // 1302 to 1304
  kTransformSizeEditId = 1305,
  kTransformScaleEditId = 1308,   // 1308 to 1310
  kTransformRotateEditId = 1311,  // 1311 to 1313
  kTransformWorldRadioId = 1501,
  kTransformObjectRadioId = 1502,
  kTransformCountLabelId = 1801,
};

// The operations (bits of `operations`).
enum : int { kTransformMove = 1, kTransformSize = 2, kTransformScale = 4, kTransformRotate = 8 };

class CTransformDialog : public Dialog {
 public:
  // copyMode 0 Transform, 1 Copy > Transform, 2 the curve transforms, 3 Surface > Transform.
  explicit CTransformDialog(int copyMode = 0);
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  int reference = 0;  // 0 world origin, 1 object axis
  // By index: 0 to 2 move, 3 size, 4 and 5 spare, 6 to 8 scale, 9 to 11 rotate (degrees).
  float numbers[12] = {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 90.0f, 0.0f, 0.0f};
  int copyMode = 0;
  int count = 2;
  int operations = kTransformMove;

  // A click on an operation button (a double click makes it the only operation).
  void OnOperation(int bit, bool doubleClick);

 private:
  void EnableEdits();
};

// The dialog's template.
DialogTemplate TransformDialogTemplate();

// The instances of the run: Deform > Transform (5105), Copy > Transform (4010), the curve transforms
// (7010 and 7040 together) and Surface > Transform (8003).
extern RunDialog<CTransformDialog, StateLayer::kTools> g_transformDialog;
extern RunDialog<CTransformDialog, StateLayer::kTools> g_copyTransformDialog;
extern RunDialog<CTransformDialog, StateLayer::kTools> g_curveTransformDialog;
extern RunDialog<CTransformDialog, StateLayer::kTools> g_surfaceTransformDialog;

// R x S x T in the current view's axes: rotate, then scale, then move.
Matrix4 BuildTransformMatrix(int operations, const float numbers[12]);
