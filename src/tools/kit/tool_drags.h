// The drags that tools share. A tool composes the one it needs as a member and calls it from its
// button and move handlers; the component keeps the rules every drag must follow:
// - the draw layer's dragging flag is set at the press and cleared at the release, and when the
//   tool leaves its slot mid-drag (rendered views draw fast shading only while a drag runs);
// - a release that the view takes as navigation (TAB held) still ends the drag: the view calls the
//   tool's release handler through EndActiveDragAsReleased, as if the button had come up there;
// - Undo or Redo pressed mid-drag first ends the drag the same way, so the step the drag builds on
//   is never lost, and so does an override tool started mid-drag (StartOverrideTool);
// - Escape mid-drag takes the drag back through the owner's CancelDrag: what it changed is as it
//   was at the press, the tool stays, and the release that follows finds no drag.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"

class CInteractiveTool;

// The life of one drag of a tool: the press that begins it, the moves, the release that ends it.
class ToolDrag {
 public:
  explicit ToolDrag(CInteractiveTool* owner) : owner_(owner) {}
  ~ToolDrag();
  ToolDrag(const ToolDrag&) = delete;
  ToolDrag& operator=(const ToolDrag&) = delete;

  // Which views the dragging flag is raised for.
  enum Shading {
    kAnyView,        // every view draws fast shading while the drag runs
    kWireFrameOnly,  // only when the current view draws in wire frame or fast shading: a rendered
                     // view keeps its full picture (the paste drop shows its templates in it)
  };
  // The press of the button (1 left, 2 right) at the pixel: the drag runs from here on.
  void Begin(int button, int x, int y, Shading shading = kAnyView);
  // The mouse's last place, where a release the view did not deliver is taken to be.
  void Follow(int x, int y);
  // The release: true when the drag was running.
  bool End();
  // The tool leaves its slot mid-drag: the drag ends without the tool's release.
  void Abandon() { End(); }
  // Runs the owner's release handler for the drag's button at its last place with the keys of
  // `flags`, then makes sure the drag is over.
  void FinishAsReleased(uint32_t flags = 0);

  bool Running() const { return running_; }
  int Button() const { return running_ ? button_ : 0; }
  int LastX() const { return lastX_; }
  int LastY() const { return lastY_; }

 private:
  CInteractiveTool* owner_;
  bool running_ = false;
  int button_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
};

// The vector drag: the press fixes the start, each move the vector from it to the mouse, the vector
// on the grid of the fine snap step. A left drag runs in the plane through the origin with the axis
// memory (SnapConstrainedPoint), its start on the grid too; a right drag, or a left one begun by
// PressLeftInPlane, freely in the plane across the view's depth axis, its start on the grid. A drag
// begun by PressConstrained runs with the axis memory whatever its button, from the start exactly
// as SnapConstrainedPoint gives it (the transforms).
class VectorDrag : public ToolDrag {
 public:
  using ToolDrag::ToolDrag;
  void PressLeft(int x, int y);
  void PressRight(int x, int y);
  // A left drag without the axis memory: in the plane across the depth axis, as a right drag.
  void PressLeftInPlane(int x, int y);
  // A drag of the button with the axis memory, begun by SnapConstrainedPoint(start, x, y, begin).
  void PressConstrained(int button, int x, int y, int begin);
  // A move with the buttons held in `flags`; the current view must be prepared.
  void MoveTo(uint32_t flags, int x, int y);
  // A move that follows the press's kind only, whatever the buttons held.
  void Track(int x, int y);
  Vec3 EndPoint() const { return AddVec3(start, vector); }

  Vec3 start;
  Vec3 vector;
  int depthAxis = 2;    // the view's depth axis, of a drag in the plane or constrained
  int depthSign = 1;    // and its sign
  int kind = 0;         // 1 left, 2 right, 3 left in the plane, 4 constrained
  int constraint = -1;  // the axis memory after the last move of a left drag (g_constraintAxis)

 private:
  void BeginInPlane(int button, int x, int y);
  void FollowMouse(bool constrained, int x, int y);
};

// The rubber band: a rectangle in client pixels from the press to the mouse, held inside the
// viewport it began in, drawn as feedback while the button is down.
class RubberBandDrag : public ToolDrag {
 public:
  using ToolDrag::ToolDrag;
  // The press: both corners at the pixel; the band shows.
  void Press(int x, int y);
  // The moving corner follows the mouse, clamped to the viewport.
  void MoveTo(int x, int y);
  // The release: the band is erased; a click keeps equal corners, otherwise the corners are put in
  // order and a line-thin band widened to 5 pixels across. True for a click.
  bool Finish();
  // The band as feedback, while it runs and the button is held (state 1).
  void Draw(uint32_t state) const;
  void Clear();

  int rect[4] = {0, 0, 0, 0};   // x0, y0 (the press), x1, y1 (the moving corner)
  int clamp[4] = {0, 0, 0, 0};  // viewport limits
};

// The lasso: the mouse's path in client pixels (x, y and an unread third value per point), a point
// for every move of 2 pixels or more, drawn straight into the view as it grows (the release's
// restore of the view erases it).
class LassoDrag : public ToolDrag {
 public:
  using ToolDrag::ToolDrag;
  void Press(int x, int y);
  void MoveTo(int x, int y);
  // Ends the drag and frees the path.
  void Clear();
  int Count() const { return static_cast<int>(points.size() / 3); }

  std::vector<float> points;
  Vec3 lastPoint;  // model point of the last lasso pixel
};
