/*
 * Keeps the design's objects in one singly linked list that is handled through cells, that is,
 * pointers to the pointer holding an object, so the head needs no special case. The append cell
 * has to be the last `next` field after each change, and the functions that splice, cut or delete
 * put it right themselves. NextObject walks with the caller's cursor and one shared end mark.
 * Picking, deletion ageing and dissolving build on the list; a dissolved group lends its children
 * to it and remembers where they stand.
 */
#include "model/object_list.h"

#include "model/group_object.h"
#include "model/material_names.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/program_state.h"
#include "view/current_view.h"
#include "view/draw_context.h"

CSceneObject* g_objectListHead = nullptr;
CSceneObject** g_listCell = &g_objectListHead;
CSceneObject** g_appendCell = &g_objectListHead;
CSceneObject** g_iterationEnd = nullptr;
int32_t g_nextSerial = 0;
int32_t g_currentLayer = 0;

CSceneObject* NextObject(CSceneObject** cursor, int stateFilter, int typeFilter) {
  if (!*cursor) {
    *cursor = *g_listCell;
    // The end is held as a cell, not as an object: it contains null now, and after an append it
    // contains the first new object, where the loop below stops. A walk begun inside another one
    // resets this mark for both.
    g_iterationEnd = g_appendCell;
  } else if (g_iterationEnd && *cursor == *g_iterationEnd) {
    *cursor = *g_listCell;
  } else {
    *cursor = (*cursor)->next;
  }
  // When nothing more matches, the cursor is left on this end, either null or the first object
  // appended since the start. Both make the next call begin at the head again.
  CSceneObject* end = g_iterationEnd ? *g_iterationEnd : nullptr;
  while (*cursor != end) {
    CSceneObject* object = *cursor;
    if ((stateFilter < 0 || object->state == stateFilter) && (typeFilter == 0 || object->TypeCode() == typeFilter)) {
      return object;
    }
    *cursor = object->next;
  }
  return nullptr;
}

CSceneObject* AddObject(CSceneObject* object, int initialise) {
  if (!object || !g_currentCamera) return object;
  RecordUndo(object, kUndoCreation);
  object->next = nullptr;
  *g_appendCell = object;
  // The cell now lies inside the object itself, so whoever destroys the last object must relink
  // the cells afterwards.
  g_appendCell = &object->next;
  if (initialise) {
    object->state = kStatePicked;
    object->layer = g_currentLayer;
    object->materialName = kMaterialGold;
    object->mappingType = kMappingUV;
    object->mappingFrame = kIdentityMatrix;
    object->nonDeformable = 0;
    object->jewelFlag = 0;
    object->superSubtractor = 0;
    object->serial = g_nextSerial++;
  }
  return object;
}

CSceneObject* AddNewSceneObject(std::unique_ptr<CSceneObject> object, int initialise) {
  if (!object || !g_currentCamera) return nullptr;  // the object goes with the unique_ptr
  return AddObject(object.release(), initialise);
}

std::vector<CSceneObject*> PickedObjects(int typeFilter) {
  std::vector<CSceneObject*> picked;
  // Follows the links directly instead of calling NextObject, so it leaves the end mark of a
  // running walk alone.
  for (CSceneObject* object = *g_listCell; object; object = object->next) {
    if (object->state == kStatePicked && (typeFilter == 0 || object->TypeCode() == typeFilter)) picked.push_back(object);
  }
  return picked;
}

void DestroyList(CSceneObject*& list) {
  while (CSceneObject* object = list) {
    // The head moves on first, because the object's `next` cannot be read once it is destroyed.
    list = object->next;
    object->Destroy(1);
  }
}

CSceneObject* AddObjectCopy(CSceneObject* object) {
  // Without a camera nothing could record the copy: none is made.
  if (!object || !g_currentCamera) return nullptr;
  CSceneObject* copy = object->Clone();
  copy->state = kStatePicked;
  copy->layer = g_currentLayer;
  copy->serial = g_nextSerial++;
  // Passing 0 keeps the material, mapping and flags the clone came with; initialising would
  // overwrite them with the defaults of a new object.
  return AddObject(copy, 0);
}

void HighlightPickedObject(CSceneObject* object, int colour, int mode) {
  PrepareCurrentView();
  SetPenColor(colour >= kPickInRed ? 255u : static_cast<uint32_t>(colour));
  object->Draw(mode > 100 ? 0 : mode);
}

CSceneObject* PickObjectAt(int x, int y, int typeFilter, int colour) {
  if (!g_currentCamera) return nullptr;
  PrepareCurrentView();
  PickAtPoint(x, y);
  BeginPick();
  DrawPickableObjects(typeFilter);
  int hits = EndPick();
  if (hits == 0) return nullptr;
  // Hits count from 0 in drawing order: of three hits this takes number 2, the last one drawn.
  CSceneObject* object = GetPickHit(hits - 1);
  if (!object || colour < 0) return object;
  HighlightPickedObject(object, colour, g_currentCamera->renderMode);
  return object;
}

CSceneObject* PickInGroup(CGroupObject* group, int x, int y, int typeFilter, int colour) {
  if (!g_currentCamera) return nullptr;
  int mode = g_currentCamera->renderMode;
  CSceneObject* object = nullptr;
  // Each turn draws and picks among the children of one group, and a group that is hit becomes the
  // next turn's group. A nested group is therefore never the result: the search ends on another
  // type of object or on no hit.
  while (group) {
    PrepareCurrentView();
    PickAtPoint(x, y);
    BeginPick();
    for (CSceneObject* child = group->IsDissolved() ? nullptr : group->children; child; child = child->next) {
      // The body is the first child, so stopping at the second leaves just the body to be picked.
      if (child != group->children && group->OnlyBodyShown()) break;
      int type = child->TypeCode();
      // Nested groups pass whatever type is wanted, since an object of that type may lie inside
      // them.
      if (typeFilter != 0 && type != typeFilter && type != kTypeGroup) continue;
      if (child->state >= kStateHidden) continue;
      SetPickCandidate(child);
      child->Draw(mode >= 100 ? 0 : mode);
    }
    int hits = EndPick();
    if (hits == 0) return nullptr;
    object = GetPickHit(hits - 1);
    if (!object) return nullptr;
    // A nested Boolean object: pick again among its children.
    group = object->TypeCode() == kTypeGroup ? static_cast<CGroupObject*>(object) : nullptr;
  }
  if (colour >= 0) HighlightPickedObject(object, colour, mode);
  return object;
}

void AgeDeletedObjects() {
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (object->state < 0) {
      RecordUndo(object, kUndoDeletionAged);
      // The state counts deletions downwards: -1 becomes -2, which frees -1 for the deletion about
      // to happen. UndeleteLast counts the other way.
      object->state -= 1;
    }
  }
}

void UndeleteLast() {
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (object->state == -1) {
      RecordUndo(object, kUndoSavedCopy);
      object->state = kStatePicked;
    } else if (object->state < -1) {
      RecordUndo(object, kUndoDeletionRestored);
      object->state += 1;
    }
  }
}

bool IsJewelObject(const CSceneObject* object) {
  while (object && object->TypeCode() == kTypeGroup) {
    const CGroupObject* group = static_cast<const CGroupObject*>(object);
    if (group->IsDissolved()) return false;  // its children stand in the list on their own
    if (group->IsSubtraction()) {
      // A subtraction without a body leaves null here, which ends the loop and gives false.
      object = group->children;  // the body decides
      continue;
    }
    // One child that is no jewel settles the answer; a group without children passes.
    for (const CSceneObject* child = group->children; child; child = child->next) {
      if (!IsJewelObject(child)) return false;
    }
    return true;
  }
  if (!object) return false;
  int type = object->TypeCode();
  if (type == kTypeCurve || type == kTypeTLine) return false;
  return type == kTypeJewel || object->jewelFlag != 0;
}

namespace {

void DissolveGroupAt(CGroupObject* group, CSceneObject** cell) {
  // A second dissolve would otherwise shift the state and the kind twice, and taking the children
  // back undoes one shift only.
  if (group->IsDissolved()) return;
  // Shifting by a fixed amount keeps the old state recoverable without a field for it: a state of
  // 1 becomes -98, and adding 99 gives 1 again. The kind is treated the same way.
  group->state -= 99;
  group->booleanKind = static_cast<uint8_t>(group->booleanKind + kBooleanDissolvedOffset);
  DissolvedChildren run = SpliceChildrenIntoList(group->children, cell);
  // The list holds the children from here on, so the group must not reach them as well.
  group->children = nullptr;
  group->dissolvedCell = run.cell;
  group->dissolvedLast = run.last;
}

}  // namespace

void DissolveGroup(CGroupObject* group, int dissolve) {
  if (!group) return;
  if (dissolve) {
    DissolveGroupAt(group, g_appendCell);
  } else {
    if (!group->IsDissolved()) return;
    group->booleanKind = static_cast<uint8_t>(group->booleanKind - kBooleanDissolvedOffset);
    group->state += 99;
    group->children = TakeChildrenBack(DissolvedChildren{group->dissolvedCell, group->dissolvedLast});
    // The cell stays known: a redo puts the children back there.
    group->dissolvedLast = nullptr;
  }
}

void DissolveGroupAgain(CGroupObject* group) {
  if (group) DissolveGroupAt(group, group->dissolvedCell ? group->dissolvedCell : g_appendCell);
}

int IsSuperSubtractor(const CSceneObject* object) { return object->superSubtractor; }

DissolvedChildren SpliceChildrenIntoList(CSceneObject* firstChild, CSceneObject** cell) {
  DissolvedChildren run;
  if (!firstChild) return run;
  if (!cell) cell = g_appendCell;
  run.cell = cell;
  CSceneObject* last = firstChild;
  while (last->next) last = last->next;
  run.last = last;
  // What stood in the cell is hooked behind the run before the cell is overwritten; in the other
  // order the rest of the list would be lost.
  last->next = *cell;
  *cell = firstChild;
  // A splice at the end moves the end. With A in the list and children X and Y, the cell is A's
  // `next`, the list becomes A, X, Y, and the append cell moves to Y's `next`.
  if (g_appendCell == cell) g_appendCell = &last->next;
  return run;
}

CSceneObject* TakeChildrenBack(const DissolvedChildren& run) {
  // A group that had no children recorded an empty run, so there is nothing to cut.
  if (!run.cell || !run.last) return nullptr;
  // This relies on the cell still holding the first child of the run, with the links from there to
  // the last child intact.
  CSceneObject* first = *run.cell;
  *run.cell = run.last->next;
  run.last->next = nullptr;
  // If the run was still last, the end falls back to the cell it started from. If B was appended
  // after it, B now follows A and the append cell stays in B.
  if (g_appendCell == &run.last->next) g_appendCell = run.cell;
  return first;
}

void DeleteObjectsUpToState(CSceneObject** headCell, int limit) {
  CSceneObject** cell = headCell;
  while (CSceneObject* object = *cell) {
    if (object->state <= limit) {
      *cell = object->next;
      object->Destroy(1);
    } else {
      // The cell advances only past an object that stays; after a removal it already holds the
      // next candidate.
      cell = &object->next;
    }
  }
  // The append cell may have been inside an object just destroyed. Other lists have no such cell.
  if (headCell == &g_objectListHead) RelinkObjectListCells();
}

void RelinkObjectListCells() {
  g_listCell = &g_objectListHead;
  g_appendCell = &g_objectListHead;
  while (*g_appendCell) g_appendCell = &(*g_appendCell)->next;
}

void ResetObjectList() {
  // The largest 32-bit value as limit takes in every state, so no object is left.
  DeleteObjectsUpToState(&g_objectListHead, 0x7FFFFFFF);
  g_objectListHead = nullptr;
  g_listCell = &g_objectListHead;
  g_appendCell = &g_objectListHead;
  g_iterationEnd = nullptr;
  g_nextSerial = 0;
  g_currentLayer = 0;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetObjectList);
}  // namespace
