/*
 * Keeps the undo history as a ring of slots, each a linked list of the entries that form one step.
 * BeginUndoStep only marks a boundary; the first RecordUndo after it moves to the next slot, and
 * later ones add to that slot. Applying a slot turns its entries into their own opposites, so Redo
 * applies the same slot that Undo did, and `undoIndex` marks the newest step still in effect. The
 * free functions pass the work on to the current camera's model.
 */
#include "model/scene_model.h"

#include <utility>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "tools/kit/tool_services.h"
#include "view/current_view.h"

// Decides ownership as well: FreeUndoSlot destroys the entry's object wherever this is false, so a
// new kind that keeps the live object must be listed here.
bool UndoKindKeepsLiveObject(int kind) {
  return kind == 0 || kind == 1 || kind == 4 || kind == 5 || kind == 6 || kind == 7;
}

CSceneModel::CSceneModel() = default;

CSceneModel::~CSceneModel() {
  DetachToolsFromModel(this);
  // A current camera still bound to this model must not record into it any more.
  if (g_currentCamera && g_currentCamera->model == this) g_currentCamera->model = nullptr;
  for (UndoEntry*& slot : undoRing) FreeUndoSlot(slot);
  ReleaseSpareCopies();
}

CViewCamera* CSceneModel::NextViewCamera() { return nullptr; }

void CSceneModel::SetModified(int) {}

// For a copying kind the entry holds what the object contains at this moment, so the call must
// come before the change that Undo is to take back.
void CSceneModel::RecordUndo(CSceneObject* object, int kind) {
  if (!object) return;
  if (newStepPending) {
    // The slot is taken only now, so a begun step that records nothing uses none. After slot 127
    // comes (127 + 1) % 128 = 0.
    undoIndex = (undoIndex + 1) % kUndoSlots;
    // The steps that could still have been redone are gone (their saved copies kept for this step).
    ReleaseSpareCopies();
    // The walk stops at the first empty slot; the gap kept below stops it from running round into
    // steps that can still be undone.
    for (int k = undoIndex; undoRing[k]; k = (k + 1) % kUndoSlots) {
      while (UndoEntry* dropped = undoRing[k]) {
        undoRing[k] = dropped->next;
        if (!UndoKindKeepsLiveObject(dropped->kind) && dropped->object) spareCopies.push_back(dropped->object);
        delete dropped;
      }
    }
    // One slot stays empty between the newest and the oldest step.
    FreeUndoSlot(undoRing[(undoIndex + 1) % kUndoSlots]);
    newStepPending = 0;
  }
  UndoEntry* entry = new UndoEntry();
  entry->kind = kind;
  if (UndoKindKeepsLiveObject(kind)) {
    entry->object = object;
  } else {
    CSceneObject* copy = nullptr;
    for (CSceneObject*& spare : spareCopies) {
      if (spare->next != object) continue;
      if (object->CopyInto(*spare)) copy = spare;
      else spare->Destroy(1);
      // The spare leaves the list whether it was reused or destroyed. This changes the vector
      // under the loop, hence the break.
      spare = spareCopies.back();
      spareCopies.pop_back();
      break;
    }
    entry->object = copy ? copy : object->Clone();
    entry->object->next = object;  // back link to the live object
  }
  entry->next = undoRing[undoIndex];
  undoRing[undoIndex] = entry;
  SetModified(1);
}

int CSceneModel::Undo() {
  if (!undoRing[undoIndex]) return 0;
  ApplyUndoSlot(undoRing[undoIndex]);
  undoIndex = (undoIndex + kUndoSlots - 1) % kUndoSlots;
  return 1;
}

int CSceneModel::Redo() {
  int n = (undoIndex + 1) % kUndoSlots;
  if (!undoRing[n]) return 0;
  undoIndex = n;
  ApplyUndoSlot(undoRing[n]);
  return 1;
}

void CSceneModel::BeginUndoStep() {
  newStepPending = 1;
  ReleaseSpareCopies();
}

void CSceneModel::ReleaseSpareCopies() {
  for (CSceneObject* spare : spareCopies) spare->Destroy(1);
  spareCopies.clear();
}

bool CSceneModel::DropNewestStep() {
  if (newStepPending || !Undo()) return false;
  // Undo has moved the index back, so the step it undid is now one slot ahead.
  FreeUndoSlot(undoRing[(undoIndex + 1) % kUndoSlots]);
  newStepPending = 1;
  return true;
}

bool CSceneModel::DropCreationStep(const CSceneObject* object) {
  if (newStepPending) return false;
  UndoEntry*& slot = undoRing[undoIndex];
  if (!slot || slot->next || slot->kind != kUndoCreation || slot->object != object) return false;
  // Not undone: the object keeps the state its tool gave it.
  FreeUndoSlot(slot);
  undoIndex = (undoIndex + kUndoSlots - 1) % kUndoSlots;
  newStepPending = 1;
  return true;
}

void CSceneModel::ClearUndo() {
  newStepPending = 1;
  ReleaseSpareCopies();
  for (UndoEntry*& slot : undoRing) FreeUndoSlot(slot);
}

void CSceneModel::NewModel() {
  InstallBaseTool(CreatePickTool());
  DeleteObjectsUpToState(&g_objectListHead, 9999);
  g_objectListHead = nullptr;
  g_listCell = &g_objectListHead;
  g_appendCell = &g_objectListHead;
  // Entries may point at objects deleted above; FreeUndoSlot goes by the kind and does not follow
  // those pointers.
  ClearUndo();
  g_nextSerial = 0;
}

void ApplyUndoEntry(UndoEntry& entry) {
  CSceneObject* object = entry.object;
  switch (entry.kind) {
    case kUndoCreation:
      // A shift, not a fixed value, keeps the earlier state: a picked object goes from 1 to -98
      // and later back to 1.
      object->state -= 99;
      entry.kind = kUndoCreationUndone;
      break;
    case kUndoCreationUndone:
      object->state += 99;
      entry.kind = kUndoCreation;
      break;
    case kUndoDeletionAged:
      object->state += 1;
      entry.kind = kUndoDeletionRestored;
      break;
    case kUndoDeletionRestored:
      object->state -= 1;
      entry.kind = kUndoDeletionAged;
      break;
    case kUndoGroupDissolvedAgain:
      if (object->TypeCode() == kTypeGroup) DissolveGroupAgain(static_cast<CGroupObject*>(object));
      entry.kind = kUndoGroupDissolved;
      break;
    case kUndoGroupDissolved:
      if (object->TypeCode() == kTypeGroup) DissolveGroup(static_cast<CGroupObject*>(object), 0);
      entry.kind = kUndoGroupDissolvedAgain;
      break;
    default: {
      // An exchange is its own opposite, so the kind stays as it is.
      CSceneObject* live = object->next;
      if (live) SwapWithSavedCopy(object, live);
      // The copy's back link survives the exchange (SwapContents leaves `next` alone).
      break;
    }
  }
}

// Entries are applied newest first, and the list is turned round for the opposite direction. Say
// an object went from 1 to 2 to 3 in one step, with copies 2, 1 in the list: undoing gives 2, then
// 1, and leaves the list as 2, 3, which redoing applies in that order to reach 3.
void ApplyUndoSlot(UndoEntry*& slot) {
  UndoEntry* reversed = nullptr;
  UndoEntry* entry = slot;
  while (entry) {
    UndoEntry* following = entry->next;
    ApplyUndoEntry(*entry);
    entry->next = reversed;
    reversed = entry;
    entry = following;
  }
  slot = reversed;
}

void FreeUndoSlot(UndoEntry*& slot) {
  while (UndoEntry* entry = slot) {
    slot = entry->next;
    if (!UndoKindKeepsLiveObject(entry->kind) && entry->object) entry->object->Destroy(1);
    delete entry;
  }
}

void SwapWithSavedCopy(CSceneObject* a, CSceneObject* b) {
  a->SwapContents(b);
  if (a->TypeCode() != kTypeGroup || b->TypeCode() != kTypeGroup) return;
  // Each Boolean object keeps its own child objects (undo entries refer to them); the children
  // exchange their contents pair by pair instead.
  CGroupObject* ga = static_cast<CGroupObject*>(a);
  CGroupObject* gb = static_cast<CGroupObject*>(b);
  // SwapContents exchanged these three with the other fields; exchanging them again gives each
  // group its own list back.
  std::swap(ga->children, gb->children);
  std::swap(ga->dissolvedCell, gb->dissolvedCell);
  std::swap(ga->dissolvedLast, gb->dissolvedLast);
  for (CSceneObject *ca = ga->children, *cb = gb->children; ca && cb; ca = ca->next, cb = cb->next) {
    SwapWithSavedCopy(ca, cb);
  }
}

CSceneModel* CurrentUndoModel() { return g_currentCamera ? g_currentCamera->model : nullptr; }

void RecordUndo(CSceneObject* object, int kind) {
  if (CSceneModel* model = CurrentUndoModel()) model->RecordUndo(object, kind);
}

void BeginUndoStep() {
  if (CSceneModel* model = CurrentUndoModel()) model->BeginUndoStep();
}

void MarkCurrentModelChanged() {
  if (CSceneModel* model = CurrentUndoModel()) model->SetModified(1);
}

// The step stays available to Redo and no new step begins, so recording a separate step afterwards
// needs BeginUndoStep first; DropLastStep does both differently.
int UndoLastStep() {
  CSceneModel* model = CurrentUndoModel();
  if (!model || model->newStepPending) return 0;
  return model->Undo();
}

int DropLastStep() {
  CSceneModel* model = CurrentUndoModel();
  return model && model->DropNewestStep() ? 1 : 0;
}

int UndoWithMessage() {
  CSceneModel* model = CurrentUndoModel();
  if (!model) return 0;
  int done = model->Undo();
  if (done) RedrawAllViews();
  else ShowMessage(GetUIString(10020));
  return done;
}

int RedoWithMessage() {
  CSceneModel* model = CurrentUndoModel();
  if (!model) return 0;
  int done = model->Redo();
  if (done) RedrawAllViews();
  else ShowMessage(GetUIString(10019));
  return done;
}
