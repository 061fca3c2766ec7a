// Surface > Loft: a surface through sections picked one after another in the views. A section is a
// curve (one row of the net) or a surface (all its rows, or all its columns when taken transposed).
// The small "Loft Surface" window is at the same time the base tool of the views, so clicks pick
// sections while it stays open; its three buttons change how the last section lies in the net. A
// right click takes the last section back. When the tool ends with two sections or more, the loft
// becomes a picked surface and its sections are removed, all in the step the tool opened.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"
#include "tools/kit/tool_dialog.h"

class CSceneModel;
class CSceneObject;
class CSurfaceObject;

constexpr int kLoftDialogId = 219;
constexpr int kLoftReverseSectionButton = 1001;
constexpr int kLoftReverseSurfaceButton = 1002;
constexpr int kLoftSwapUvButton = 1003;
// What one loft holds at most.
constexpr int kLoftMaxSections = 256;
constexpr int64_t kLoftMaxPoints = 1048576;

class CLoftTool : public CToolDialog {
 public:
  // Installs itself as the base tool (a new undo step) and adds the hidden preview surface; the
  // window is made by the command.
  explicit CLoftTool(const ToolKey& key);
  ~CLoftTool() override;

  int CommandId() override;
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  // Two sections or more become the surface, fewer are discarded; dropped without a camera (or with
  // its design gone) nothing is touched.
  void OnLeave(bool commit) override;
  bool OnInitDialog() override;

  void OnReverseSection();
  void OnReverseSurface();
  void OnSwapUv();
  // Takes the last section out of the loft.
  void RemoveLastSection();

  CSurfaceObject* preview = nullptr;
  std::array<CSceneObject*, kLoftMaxSections> sections{};
  std::array<int32_t, kLoftMaxSections> rowCounts{};
  std::array<int32_t, kLoftMaxSections> reverseSection{};
  std::array<int32_t, kLoftMaxSections> reverseRows{};
  std::array<int32_t, kLoftMaxSections> swapped{};
  int32_t n = 0;
  std::unique_ptr<Vec3[]> buffer;  // the net as it grows, kLoftMaxPoints points
  int32_t rowLength = 0;
  int32_t closed = 0;
  int64_t netPoints = 0;  // rows x row length of the net in the buffer

 private:
  // The preview and the sections are there to touch: the design the loft began in is still open.
  bool Live() const;
  // Refuses the pick with the mismatch message.
  void Refuse();
  // Lays the last section into the buffer again, gives the preview its copy and redraws the feedback.
  void RebuildSurface();
  // The buttons as after the pick of section n (all off when there is none).
  void SetButtons();
  void Commit();

  CSceneModel* design_ = nullptr;  // the design the loft is built in
};

// Surface > Loft (8004): a new loft tool and its window.
void LoftCommand();
