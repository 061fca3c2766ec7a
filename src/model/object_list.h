// The program-wide object list: every object of the open design, singly linked through `next` in
// creation (and file) order. The list owns its objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CSceneObject;
class CGroupObject;

extern CSceneObject* g_objectListHead;
// The cell that holds the first object of every walk (always &g_objectListHead).
extern CSceneObject** g_listCell;
// The `next` field of the last object, or &g_objectListHead when the list is empty.
extern CSceneObject** g_appendCell;
// The append cell as it was when the current walk began (one for all walks).
extern CSceneObject** g_iterationEnd;
extern int32_t g_nextSerial;
extern int32_t g_currentLayer;

// The next object after *cursor (null: begin at the head) whose state matches stateFilter (negative:
// any) and whose type code matches typeFilter (0: any). Objects appended since the walk began are
// not visited. At the end the result is null; calling again with the same cursor starts over.
CSceneObject* NextObject(CSceneObject** cursor, int stateFilter, int typeFilter);
// The one walk over the list in place: every object whose state matches stateFilter (negative: any)
// and whose type matches typeFilter (0: any), as NextObject finds them. The visit may change the
// object it is given, its state too; objects appended meanwhile are not visited. A walk that changes
// other objects' states walks the copy PickedObjects makes.
template <typename Visit>
void ForEachObject(int stateFilter, int typeFilter, Visit&& visit) {
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, stateFilter, typeFilter)) visit(object);
}

// Links the object at the end of the list and records its creation in the current model. With
// initialise it is also picked, on the current layer, of material "Gold", UV-mapped with an
// identity mapping frame, flags cleared, numbered. Without a current view camera nothing happens
// (the object is returned as it was, not linked).
CSceneObject* AddObject(CSceneObject* object, int initialise);
// The one road for a newly made object: links it as AddObject does and returns it, or, with no
// current view camera to record it in, frees it and returns null. Callers never keep an object that
// did not join the design.
CSceneObject* AddNewSceneObject(std::unique_ptr<CSceneObject> object, int initialise = 1);
template <typename T>
T* AddNewObject(std::unique_ptr<T> object, int initialise = 1) {
  return static_cast<T*>(AddNewSceneObject(std::unique_ptr<CSceneObject>(object.release()), initialise));
}
// Destroys every object of a list of its own linked through `next` (a block's parts, a list read
// from a file, a tool's templates), leaving the list empty.
void DestroyList(CSceneObject*& list);
// A clone of the object, picked, on the current layer, numbered, added; null (no clone made) with no
// current view camera.
CSceneObject* AddObjectCopy(CSceneObject* object);

// The picked objects of the type (0: any) as they stand now, in list order: a command that changes
// the list or the objects' states while it works walks this copy.
std::vector<CSceneObject*> PickedObjects(int typeFilter = 0);
template <typename T>
std::vector<T*> PickedObjectsOf(int typeFilter) {
  std::vector<T*> typed;
  for (CSceneObject* object : PickedObjects(typeFilter)) typed.push_back(static_cast<T*>(object));
  return typed;
}

// A highlight colour of this or more draws the object in pure red.
constexpr int kPickInRed = 1 << 24;

// The topmost pickable object under the point (x, y) in pixels of the current view: of the type
// (0: any but T-lines), shown or picked, on an editable layer; the object drawn last among those
// hit. With a colour of 0 or more the object is drawn again in that pen (2^24 and above: pure red).
// Null when nothing is under the point or no camera is current.
CSceneObject* PickObjectAt(int x, int y, int typeFilter, int colour);
// Draws the object again in the pen `colour` (2^24 and above: pure red) in the render mode, the
// normal wire frame for the modes above 100, into the current view.
void HighlightPickedObject(CSceneObject* object, int colour, int mode);
// The object of the type (0: any) under the point among the children of a Boolean object (only the
// body of a subtraction whose subtracted children are hidden), going down into nested Boolean
// objects; highlighted as PickObjectAt does.
CSceneObject* PickInGroup(CGroupObject* group, int x, int y, int typeFilter, int colour);

// Every deleted object moves one deletion further back.
void AgeDeletedObjects();
// Brings back the objects of the last deletion (picked) and moves older ones one deletion forward.
void UndeleteLast();
// Whether the object counts as a jewel: a jewel object, or an object with the jewel flag (never a
// curve or a T-line); a subtraction by its body, a union or intersection when all its children are.
bool IsJewelObject(const CSceneObject* object);
// The object's super-subtractor flag.
int IsSuperSubtractor(const CSceneObject* object);

// The children of a dissolved Boolean object while they stand in the object list: the cell that
// holds the first child and the last child of the run.
struct DissolvedChildren {
  CSceneObject** cell = nullptr;
  CSceneObject* last = nullptr;
};
// Links a child list into the object list at `cell` (null: at the end, as dissolving a Boolean
// object does); what stood in the cell follows the last child.
DissolvedChildren SpliceChildrenIntoList(CSceneObject* firstChild, CSceneObject** cell = nullptr);
// Cuts exactly that run of children out of the list again and relinks what followed it (objects
// added after the dissolve stay in the list); returns the first child.
CSceneObject* TakeChildrenBack(const DissolvedChildren& run);

// dissolve non-zero: the Boolean object's children become the last objects of the list (the
// object itself goes 99 below its state); 0: exactly those children are taken back again.
void DissolveGroup(CGroupObject* group, int dissolve);
// The redo of a dissolve whose children were taken back: they return to the place of the list they
// held (not to its end), so that every object comes back where it stood.
void DissolveGroupAgain(CGroupObject* group);

// Unlinks and destroys every object of the list in *headCell whose state is at most limit.
void DeleteObjectsUpToState(CSceneObject** headCell, int limit);

// Points the list cells at the list as it stands: g_listCell at the head, g_appendCell at the last
// object's `next` field.
void RelinkObjectListCells();

// Empties the list (destroying its objects) and puts every global back to its start value.
void ResetObjectList();
