/*
 * Carries out menu commands that act at once on the object list. Most of them walk the list with a
 * state and type filter, save an undo copy of an object and then change its state or a flag; the
 * pick, hide and jewel commands end with a redraw. Hiding adds 2 to a state and showing subtracts
 * 2, so an object keeps its pick while hidden. The CV and jewel commands also descend into Boolean
 * groups.
 */
#include "tools/edit/edit_commands.h"

#include <algorithm>

#include "app/layer_table.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "view/current_view.h"

namespace {

// The copy is saved before the write; the other way round, undo would restore the new state.
void SetState(CSceneObject* object, int state) {
  RecordUndo(object, kUndoSavedCopy);
  object->state = state;
}

// The flag of every picked object that passes the test and whose flag differs from the value.
void SetPickedFlag(int32_t CSceneObject::*flag, int32_t value, bool (*eligible)(const CSceneObject*)) {
  ForEachObject(kStatePicked, 0, [&](CSceneObject* object) {
    if (eligible && !eligible(object)) return;
    // Both sides are compared as booleans, so an object whose flag already agrees gets no undo
    // entry.
    if ((object->*flag != 0) == (value != 0)) return;
    RecordUndo(object, kUndoSavedCopy);
    object->*flag = value;
  });
}

bool NotCurveOrTLine(const CSceneObject* object) {
  const int type = object->TypeCode();
  return type != kTypeCurve && type != kTypeTLine;
}

CGroupObject* AsGroup(CSceneObject* object) {
  return object->TypeCode() == kTypeGroup ? static_cast<CGroupObject*>(object) : nullptr;
}

// A group holds no CV flag of its own here: the call passes through it to its children at any
// depth, and other objects that are not point lists are left alone.
void SetCvsHidden(CSceneObject* object, int32_t hidden) {
  if (CGroupObject* group = AsGroup(object)) {
    for (CSceneObject* child = group->children; child; child = child->next) SetCvsHidden(child, hidden);
    return;
  }
  if (object->Kind() != kKindPointList) return;
  auto* list = static_cast<CPointListObject*>(object);
  if (list->cvsHidden == hidden) return;
  RecordUndo(object, kUndoSavedCopy);
  list->cvsHidden = hidden;
}

// A jewel is tested before a group is entered, so a group that is itself a jewel is hidden whole.
// A union is searched child by child, a subtraction only in its first child, and other Boolean
// kinds are not entered. For a subtraction whose body is a union of a ring and a jewel, only the
// jewel is hidden.
void HideJewelIn(CSceneObject* object) {
  while (object) {
    if (IsJewelObject(object) && (object->state == kStateShown || object->state == kStatePicked)) {
      SetState(object, object->state + 2);
      return;
    }
    CGroupObject* group = AsGroup(object);
    if (!group) return;
    if (group->booleanKind == kBooleanUnion) {
      for (CSceneObject* child = group->children; child; child = child->next) HideJewelIn(child);
      return;
    }
    if (group->booleanKind != kBooleanSubtraction) return;
    object = group->children;  // the body
  }
}

// A hidden jewel is one of state 2 or 3: a removed (4) jewel stays removed. Only a picked Boolean
// object is entered; the Boolean objects inside it are entered whatever their own state (members
// keep the state they had when grouped), so that Show Jewel reaches every jewel Hide Jewel hid.
void ShowJewelIn(CSceneObject* object, bool top) {
  while (object) {
    if (IsJewelObject(object) && (object->state == kStateHidden || object->state == kStateHiddenPicked)) {
      SetState(object, object->state - 2);
      return;
    }
    CGroupObject* group = AsGroup(object);
    if (!group || (top && object->state != kStatePicked)) return;
    if (group->booleanKind == kBooleanUnion) {
      for (CSceneObject* child = group->children; child; child = child->next) ShowJewelIn(child, false);
      return;
    }
    if (group->booleanKind != kBooleanSubtraction) return;
    object = group->children;
    // The body is a member, so the test for a picked state no longer applies from here down.
    top = false;
  }
}

// Shown, unpicked objects of the type on editable layers become picked; every view is redrawn.
void SelectWhere(int typeFilter, bool (*eligible)(const CSceneObject*)) {
  ForEachObject(kStateShown, typeFilter, [&](CSceneObject* object) {
    if (eligible && !eligible(object)) return;
    // Picking respects the layer, so objects on a locked layer keep their state and get no undo
    // entry.
    if (!IsLayerEditable(object->layer)) return;
    SetState(object, kStatePicked);
  });
  RedrawAllViews();
}

}  // namespace

void DeletePicked() {
  // Ageing comes first: it moves the earlier deletions away from -1, the state the objects deleted
  // below receive.
  AgeDeletedObjects();
  // An inside-out box, so the first object's bounds replace it: min(1e30, 2) is 2. It is used only
  // if something was deleted.
  Vec3 min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
  int deleted = 0;
  ForEachObject(kStatePicked, 0, [&](CSceneObject* object) {
    RecordUndo(object, kUndoSavedCopy);
    Vec3 lo, hi;
    object->GetBoundingBox(lo, hi, kIdentityMatrix);
    min = Vec3(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vec3(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    object->state = -1;
    ++deleted;
  });
  if (deleted > 0) {
    RedrawBoxArea(min, max);
    RedrawAllViews();
  } else {
    // Nothing deleted: the deletions move forward again to where they were.
    UndeleteLast();
  }
}

void UndeleteCommand() {
  UndeleteLast();
  RedrawAllViews();
}

// The hidden state remembers the pick, so UnhideAll brings these objects back picked.
void HidePicked() {
  ForEachObject(kStatePicked, 0, [](CSceneObject* object) { SetState(object, kStateHiddenPicked); });
  RedrawAllViews();
}

void UnhideAll() {
  ForEachObject(-1, 0, [](CSceneObject* object) {
    if (object->state == kStateHidden || object->state == kStateHiddenPicked) SetState(object, object->state - 2);
  });
  RedrawAllViews();
}

void SwapHide() {
  ForEachObject(-1, 0, [](CSceneObject* object) {
    // The else matters: with two separate tests, an object just hidden would be shown again by the
    // second.
    if (object->state == kStateShown || object->state == kStatePicked) SetState(object, object->state + 2);
    else if (object->state == kStateHidden || object->state == kStateHiddenPicked) SetState(object, object->state - 2);
  });
  RedrawAllViews();
}

void HideCvs() {
  ForEachObject(kStatePicked, 0, [](CSceneObject* object) { SetCvsHidden(object, 1); });
  RedrawAllViews();
}

void ShowCvs() {
  ForEachObject(kStatePicked, 0, [](CSceneObject* object) { SetCvsHidden(object, 0); });
  RedrawAllViews();
}

void HideJewels() {
  ForEachObject(kStatePicked, 0, [](CSceneObject* object) { HideJewelIn(object); });
  RedrawAllViews();
}

void ShowJewels() {
  ForEachObject(-1, 0, [](CSceneObject* object) {
    // A jewel that was hidden is no longer in the picked state, so a picked filter would miss it.
    // This test lets through picked groups and hidden jewels alike; ShowJewelIn sorts out the
    // rest.
    if (object->state >= kStatePicked) ShowJewelIn(object, true);
  });
  RedrawAllViews();
}

// Setting the jewel or subtractor flag skips curves and T-lines, while clearing it has no type
// test.
void BeJewel() { SetPickedFlag(&CSceneObject::jewelFlag, 1, &NotCurveOrTLine); }
void NotJewel() { SetPickedFlag(&CSceneObject::jewelFlag, 0, nullptr); }
void SetSuperSubtractor() { SetPickedFlag(&CSceneObject::superSubtractor, 1, &NotCurveOrTLine); }
void ClearSuperSubtractor() { SetPickedFlag(&CSceneObject::superSubtractor, 0, nullptr); }
// The stored flag is the negative one, so making an object deformable clears it.
void SetDeformable() { SetPickedFlag(&CSceneObject::nonDeformable, 0, nullptr); }
void SetNonDeformable() { SetPickedFlag(&CSceneObject::nonDeformable, 1, nullptr); }

void SelectAllObjects() {
  SelectWhere(0, [](const CSceneObject* object) { return object->TypeCode() != kTypeTLine; });
}
void SelectCurves() { SelectWhere(kTypeCurve, nullptr); }
void SelectSurfaces() { SelectWhere(kTypeSurface, nullptr); }
void SelectBooleans() { SelectWhere(kTypeGroup, nullptr); }
void SelectBlocks() { SelectWhere(kTypeBlock, nullptr); }
void SelectJewels() { SelectWhere(0, &IsJewelObject); }
void SelectTLines() { SelectWhere(kTypeTLine, nullptr); }
void SelectFacetObjects() { SelectWhere(kTypeFacet, nullptr); }

// The objects come back picked, not merely shown, so the next command can act on them.
void RestoreRemovedCurves() {
  ForEachObject(kStateRemoved, 0, [](CSceneObject* object) { SetState(object, kStatePicked); });
  RedrawAllViews();
}
