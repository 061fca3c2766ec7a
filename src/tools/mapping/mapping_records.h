// What the two mappings move: the items of the objects a run touches (control points, object frames,
// surface rows kept whole, non-deformable objects moved whole), how they are collected, and the
// frames of Project Map's projection space.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "kernel/vector_math.h"

class CSceneObject;

// One item to be moved. Its point is a control point, the record's own centre (a kept section), or
// the origin row (elements 12 to 14) of an object matrix.
struct MappingRecord {
  Vec3* point = nullptr;           // a control point or `centre`
  Matrix4* originOf = nullptr;     // or the origin row of this matrix
  Vec3 collected;                  // Project Map: the point in projection space as collected
  Matrix4* frame = nullptr;        // the object matrix whose rotation follows the mapping
  Matrix4 matrix = kIdentityMatrix;  // a frame's rotation (translation zeroed); a section's rotation
  Vec3 centre;                     // a section's centroid
  Vec3* sectionPoints = nullptr;   // first point of a kept section, made relative to its centroid
  int32_t sectionCount = 0;
  int32_t sectionStride = 1;
  float extreme = -1e10f;          // Project Map: the best height found so far
  bool widens = true;              // the record counts for the key range

  Vec3 Get() const;
  void Set(Vec3 p) const;
};

// A picked non-deformable object, moved whole at the end of a run.
struct RigidMoveEntry {
  CSceneObject* object = nullptr;
  Matrix4 savedFrame;
};

// The world axes that play X (first key), Y (second key) and Z (height) while a run works.
extern int g_mapAxisX, g_mapAxisY, g_mapAxisZ;

// Project Map's frames: the first takes projection-space points to world space, the second (its
// transpose) world points into projection space.
extern Matrix4 g_projectionFrame;
extern Matrix4 g_projectionFrameInverse;

// Builds the projection frames from a direction given at the current axis slots.
void ProjectionFrame(float h, float v, float d);

// The items of one run and the key ranges they span. Records keep stable addresses.
struct MappingRun {
  enum Mode { kProject, kUv };
  Mode mode = kProject;
  int keys = 1;          // 1: the X range is gathered; 2: X and Y
  bool keepSections = false;
  std::deque<MappingRecord> records;
  std::vector<RigidMoveEntry> rigid;
  float lowX = 1e10f, highX = -1e10f, lowY = 1e10f, highY = -1e10f;
  float startExtreme = -1e10f;

  // Walks the object list and collects the items of every object the run touches (any state 0 or 1
  // object but the target and the Boolean object it was picked through, on a visible layer).
  void Collect(const CSceneObject* target, const CSceneObject* throughGroup);
  // The rigid moves: each non-deformable object takes the whole move its frame made.
  void ApplyRigidMoves();
  // Kept sections take their new rotation and centre.
  void PlaceSections();

 private:
  CSceneObject* undoOwner_ = nullptr;  // the list object whose undo entry is recorded
  bool undoRecorded_ = false;
  void CollectObject(CSceneObject* object, int state);
  void RecordOwnerUndo(int kind = 3);
  MappingRecord& Add(Vec3* point, Matrix4* originOf, bool widens);
  void Widen(const MappingRecord& r);
};

// Holds the wait cursor for as long as it lives.
class WaitCursorScope {
 public:
  WaitCursorScope();
  ~WaitCursorScope();
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};
