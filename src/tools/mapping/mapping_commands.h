// The UV-Map (6100) and Project Map (6101) commands: their dialogs, the box and vector they let the
// user give in the views, and the pick tool that chooses Project Map's target.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"
#include "platform/dialog.h"
#include "tools/kit/pick_callback_tool.h"

inline constexpr int kCmdUvMap = 6100;
inline constexpr int kCmdProjectMap = 6101;

class CUvMapDialog : public Dialog {
 public:
  CUvMapDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;

  float left = 0, right = 10, bottom = 0, top = 10;
  int automatic = 1;
  int direction = 0;  // 0 horizontal, 1 vertical, -1 not chosen yet
  int uniform = 1;
  int targetChoice = 0;  // 0 one curve or surface, 1 every unpicked one

 private:
  void TakeValuesClearAutomatic();
};

class CProjectMappingDialog : public Dialog {
 public:
  CProjectMappingDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;

  int choice = 0;  // Top, Bottom, Left, Right, the given vector
  int justTouch = 0;
  int keepSections = 0;
  float h = 0, v = 1, d = 0;
};

// The dialogs kept for the run.
CUvMapDialog& UvMapDialog();
CProjectMappingDialog& ProjectMappingDialog();

// The remembered extent (x and y in view-signed terms) and projection direction (screen terms).
extern Vec3 g_uvCornerA, g_uvCornerB;
extern Vec3 g_projectDirection;

// Chooses the target of Project Map and maps onto it on release.
class CProjectMapTool : public CPickCallbackTool {
 public:
  CProjectMapTool(const ToolKey& key, int reverse, int justTouch, Vec3 direction, int keepSections);
  void InvokeCallback() override;

  int32_t reverse = 0;
  int32_t justTouch = 0;
  int32_t keepSections = 0;
  Vec3 direction;
};

void UvMapCommand();
void ProjectMappingCommand();
// axis 0: the screen vertical, 1: the horizontal, 2: depth, 3: (h, v, d).
void StartProjectMapTool(int reverse, int justTouch, int axis, float h, float v, float d, int keepSections);
