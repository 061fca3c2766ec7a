// The Extend and Revolve dialogs: modeless dialogs that are the command tool of the views while
// they are open, so that the step can be typed or dragged in a view. ExtendParameters and
// RevolveParameters hide them behind the two runs of a command: the first run opens the dialog and
// returns 0; OK posts the command again, and its second run receives 1 with the values.
#pragma once

#include "kernel/vector_math.h"
#include "tools/kit/tool_dialog.h"
#include "tools/kit/tool_drags.h"

enum : int {
  kExtendDialogId = 209,
  kRevolveDialogId = 241,
  kExtendCountEditId = 1301,
  kExtendFirstEditId = 1302,  // 1302 to 1304: the three components
  kExtendPolarButtonId = 1101,
  kExtendCountSpinId = 1701,
  kExtendFirstLabelId = 1802,  // 1802 to 1804: the labels beside the components
  kRevolveNumberId = 1201,
  kRevolveDegreeId = 1202,
  kRevolveFullId = 1101,
  kRevolveClockwiseId = 1102,
};

// The counts the dialogs take (another brings the range message on OK) and the parameter routines
// build; any other count that reaches a routine builds nothing.
inline constexpr int kMinStepCount = 2;
inline constexpr int kMaxStepCount = 10000;

// The open Extend or Revolve dialog and whether its OK has given values not yet taken.
extern ConfirmedToolDialog g_toolParameters;

// What the two dialogs share: the command tool's id while open, the command that OK posts again, OK
// and Cancel.
class CParameterToolDialog : public CToolDialog {
 public:
  using CToolDialog::CToolDialog;
  int CommandId() override { return 4005; }
  // The values first: a refused text leaves the dialog open, nothing posted. Taken, they wait for the
  // command's second run, which OK posts.
  void OnOK() override;
  // The values are dropped and the dialog's tool ends; every view is redrawn.
  void OnCancel() override;
  // Double clicks, Undo and Redo in the views do nothing while the dialog is open.
  void OnLButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void Undo() override {}
  void Redo() override {}

  int commandId = 0;
};

class CExtendToolDialog : public CParameterToolDialog {
 public:
  explicit CExtendToolDialog(const ToolKey& key);
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnLeave(bool commit) override;

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override { OnLButtonUp(flags, x, y); }
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;

  // The "<" button: Cartesian and polar entry in turn, the edits converted.
  void TogglePolar();

  int count = 2;
  float components[3] = {1.0f, 0.0f, 0.0f};
  int polar = 0;
  VectorDrag drag{this};

 private:
  void ShowLabels();
};

class CRevolveToolDialog : public CParameterToolDialog {
 public:
  explicit CRevolveToolDialog(const ToolKey& key);
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnLeave(bool commit) override;

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t, int, int) override {}
  void OnRButtonUp(uint32_t, int, int) override {}
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;

  // The Full revolution rule: the number and the degree made to fill the turn.
  void ApplyFullRevolution();

  int number = 4;
  float degree = 90.0f;
  int full = 1;
  int clockwise = 0;
  int lastEdited = 2;  // 1 number, 2 degree
  float dragRadius = 0.0f;
  float dragStartAngle = 0.0f;  // radians, in the view's signed terms
  ToolDrag drag{this};

 private:
  void OnNumberChanged(const std::string& text);
  void OnDegreeChanged(const std::string& text);
  bool updating_ = false;
};

// Cartesian (x, y, z) to polar (length, angle, elevation against x) in degrees, and back; the
// tangent of the elevation held to 99999 in magnitude.
Vec3 CartesianToPolar(Vec3 v);
Vec3 PolarToCartesian(Vec3 p);

// The first run opens the Extend dialog (returns 0); the run after its OK takes its count and
// vector (returns 1, or 0 for a count outside 2 to 10000, which builds nothing) and the
// step: a translation by the vector, in the view's axes with `useViewAxes`.
int ExtendParameters(int* count, Vec3* vector, Matrix4* step, int commandId, int useViewAxes);
// The same for the Revolve dialog: the step turns by the degree about `axis` (a view axis with
// `useViewAxes`), clockwise when told.
int RevolveParameters(int* count, float* degree, int* full, int* axis, int* clockwise, Matrix4* step, int commandId,
                      int useViewAxes);
