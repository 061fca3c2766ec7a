// The Boolean object (type code 32): an owned list of child objects combined by union, intersection
// or subtraction. It is never computed as new geometry: the views draw its children and the span
// engine evaluates it scan line by scan line.
#pragma once

#include <cstdint>

#include "model/placed_object.h"

// `booleanKind`: 10 is added while the object is dissolved.
enum BooleanKind : uint8_t {
  kBooleanUnion = 2,
  kBooleanIntersection = 3,
  kBooleanSubtraction = 4,  // the first child is the body, every further child is subtracted from it
  kBooleanDissolvedOffset = 10,
};

// Set by the output code while it measures the solid objects: a subtraction's box is then its
// body's box alone. 0 at start.
extern int g_computingSolidBounds;

// Boolean records nest; deeper than this a record is taken as damaged (the reader stops there).
constexpr int kMaxBooleanNesting = 64;

class CGroupObject : public CPlacedObject {
 public:
  CGroupObject();
  ~CGroupObject() override;

  int Kind() const override;
  int Transform(Matrix4 m, int whole) override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  bool IsDissolved() const { return booleanKind >= kBooleanDissolvedOffset; }
  bool IsSubtraction() const { return booleanKind == kBooleanSubtraction; }
  // A subtraction whose subtracted children are hidden: only the body takes part.
  bool OnlyBodyShown() const { return IsSubtraction() && !subtractorsShown; }
  // Appends a child at the end of the child list; the group owns it from now on.
  void AppendChild(CSceneObject* child);
  int ChildCount() const;

  uint8_t booleanKind = kBooleanUnion;
  // Owned list of children, linked through their `next` fields. While the object is dissolved the
  // children stand in the object list instead and `children` is not used.
  CSceneObject* children = nullptr;
  int32_t subtractorsShown = 0;
  // While dissolved: the cell of the object list that holds the first child, and the last child of
  // that run (what taking the children back needs). Once they are taken back the cell stays, for a
  // redo of the dissolve to put them back at their place.
  CSceneObject** dissolvedCell = nullptr;
  CSceneObject* dissolvedLast = nullptr;

 protected:
  void FreeContents() override;
};

// True for the states that take part in drawing, picking, bounding and point transforms.
inline bool IsShownState(int32_t state) { return state == kStateShown || state == kStatePicked; }

// Puts the process-wide Boolean state back to its start values (tests).
void ResetGroupObjectState();
