// What a drag of the transforms, the deformations or the paste drop moves, gathered once: the picked
// objects, the picked control points of unpicked ones, the members of groups, and the parts that
// ride rigidly on a frame that moves. The rules of which objects take part are named options:
// - the layer rule: the transforms move only what lies on a visible and editable layer, the
//   deformations what lies on a visible one, locked layers included;
// - the hidden-CV rule: control points that Hide CV has hidden count as unpicked, so what the user
//   cannot see as picked never moves.
// The set keeps a copy of every point and frame it gathered; a point rule writes each one anew from
// its copy on every move, the rigid parts follow the frame they ride on, and the undo entries of the
// gathered objects are recorded once, at the commit the tool chooses. The set also draws itself as
// a drag's feedback.
#pragma once

#include <functional>
#include <vector>

#include "kernel/vector_math.h"

class CSceneObject;

// The layers whose objects take part.
enum class MovingLayers {
  kVisibleAndEditable,  // the transforms
  kVisible,             // the deformations: locked layers too
};

struct MovingRules {
  MovingLayers layers = MovingLayers::kVisibleAndEditable;
  // Deformations: an unpicked non-deformable object keeps its control points.
  bool nonDeformableStays = false;
  // Transforms: a group whose Boolean is dissolved moves as a whole or not at all.
  bool dissolvedGroupsStay = false;
  // Transforms: the picked objects are drawn in the feedback pen, not in the pick colour.
  bool pickedInFeedbackPen = false;
};

// True for a point-list object whose control points are shown and one of them picked.
bool HasMovingCvs(const CSceneObject* object);
// Whether the object lies on a layer the rules take.
bool OnMovingLayer(const CSceneObject* object, const MovingRules& rules);
// Draws an unpicked object whose picked control points move: a point-list object with one, a group
// passes it on to its shown children (of a subtraction with hidden subtractors, only its body).
void DrawMovingCvs(CSceneObject* object, int mode, const MovingRules& rules);
// A drag's feedback: markers at both ends of the drag's vector and the line between them; in wire
// frame also the objects that move as they stand now.
void DrawMovingFeedback(Vec3 start, Vec3 end, const MovingRules& rules);

// The points and frames of one set, each with the copy taken when it was gathered and where it
// lives in its object. The rigid set also keeps, for each point and frame, the index of the
// deformable frame it follows.
struct DeformSet {
  std::vector<Vec3> pointCopies;
  std::vector<Vec3*> points;
  std::vector<Matrix4> frameCopies;
  std::vector<Matrix4*> frames;
  std::vector<int> pointOwners;  // rigid set only
  std::vector<int> frameOwners;  // rigid set only

  int PointCount() const { return static_cast<int>(points.size()); }
  int FrameCount() const { return static_cast<int>(frames.size()); }
};

class MovingSet {
 public:
  // Gathers from the object list afresh: the point-list and placed objects, shown or picked, on a
  // layer the rules take.
  void Gather(const MovingRules& rules);
  // Adds the object's points and frames: whole non-zero for all of it, 0 for its picked control
  // points; owner -1 for the deformable set, else the index of the deformable frame that the object
  // follows rigidly.
  void Add(CSceneObject* object, int whole, int owner);
  // Writes every point and frame back from its copy.
  void Restore();
  // Writes every point and frame by the rule from its copy (point(q, p) and frame(F, p): q or F as
  // gathered, p where the moved one is written); the rigid parts follow their frames.
  template <class PointRule, class FrameRule>
  void Apply(PointRule point, FrameRule frame) {
    for (int i = 0; i < deformable.PointCount(); ++i) point(deformable.pointCopies[i], deformable.points[i]);
    for (int i = 0; i < deformable.FrameCount(); ++i) frame(deformable.frameCopies[i], deformable.frames[i]);
    FollowFrames();
  }
  // True when every point and frame is finite.
  bool Finite() const;
  // With the set as gathered written back, records a saved copy of every object that gave a point
  // or frame (in the current undo step); the caller then applies its rule again.
  void RecordUndoOfGathered();

  DeformSet deformable;
  DeformSet rigid;
  // The objects of the list that gave a point or a frame, in list order.
  std::vector<CSceneObject*> objects;
  MovingRules rules;

 private:
  // The rigid parts as their frames have moved.
  void FollowFrames();
};

// The objects that a matrix rule moves, in list order: every shown or picked object on a layer the
// rules take, an unpicked point-list object only with moving control points (the object moves
// those by its state).
std::vector<CSceneObject*> GatherMovingObjects(const MovingRules& rules);
// The matrix rule (the transforms, the paste drop): each object is recorded first (a saved copy of
// the undo kind, in the current undo step), then transformed by its matrix for the state it has:
// whole when picked, else its picked control points.
void ApplyMatrixRule(const std::vector<CSceneObject*>& objects, int undoKind,
                     const std::function<Matrix4(const CSceneObject*)>& matrixOf);
