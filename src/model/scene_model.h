// The scene model of a document: its ring of 128 undo slots (one always empty, so at most 127
// steps). The free functions record into the current model, the one whose view is current.
#pragma once

#include <cstdint>
#include <vector>

class CSceneObject;
class CViewCamera;
class CInteractiveTool;

enum UndoKind : int32_t {
  kUndoCreation = 0,
  kUndoCreationUndone = 1,
  kUndoSavedCopy = 2,
  kUndoPickCopy = 3,
  kUndoDeletionAged = 4,
  kUndoDeletionRestored = 5,
  kUndoGroupDissolvedAgain = 6,
  kUndoGroupDissolved = 7,
};

struct UndoEntry {
  UndoEntry* next = nullptr;
  CSceneObject* object = nullptr;  // the live object, or a saved copy (owned) whose next is the live one
  int32_t kind = 0;
};

// Kinds that keep the live object itself; every other kind keeps a saved copy.
bool UndoKindKeepsLiveObject(int kind);

constexpr int kUndoSlots = 128;

class CSceneModel {
 public:
  CSceneModel();
  virtual ~CSceneModel();
  CSceneModel(const CSceneModel&) = delete;
  CSceneModel& operator=(const CSceneModel&) = delete;

  // The document's next view camera (null after the last); the base has none.
  virtual CViewCamera* NextViewCamera();
  // Sets or clears the document's modified flag; the base does nothing.
  virtual void SetModified(int flag);

  void RecordUndo(CSceneObject* object, int kind);
  int Undo();
  int Redo();
  void BeginUndoStep();
  // Takes back the newest step for good: Redo cannot bring it back, and a new step begins. False
  // when no step has been recorded since the last BeginUndoStep.
  bool DropNewestStep();
  // When the newest step holds nothing but the creation of `object`, the step is forgotten without
  // being undone (the object keeps its state) and a new step begins: a tool that made nothing of the
  // object leaves no step. True when it was forgotten.
  bool DropCreationStep(const CSceneObject* object);
  void ClearUndo();
  // Empties the object list and the undo ring.
  void NewModel();

  CInteractiveTool* ownedTool = nullptr;
  UndoEntry* undoRing[kUndoSlots] = {};
  int32_t undoIndex = 0;
  int32_t newStepPending = 1;
  // The saved copies of the steps that could have been redone, dropped as a step began: a copy the
  // step saves of the same object is made in one of them (each keeps its back link to the live
  // object), so that a drag, which takes its preview back and saves it again at every move, keeps
  // its copies' memory. What the step does not take goes when the next step begins.
  std::vector<CSceneObject*> spareCopies;

 private:
  void ReleaseSpareCopies();
};

void ApplyUndoEntry(UndoEntry& entry);
void ApplyUndoSlot(UndoEntry*& slot);
void FreeUndoSlot(UndoEntry*& slot);
void SwapWithSavedCopy(CSceneObject* a, CSceneObject* b);

// The model that receives undo entries: the model of the current view camera (null when no camera
// is current or the camera has no model bound).
CSceneModel* CurrentUndoModel();

// On the current model; nothing (0) without one.
void RecordUndo(CSceneObject* object, int kind);
// The current model's objects have changed ahead of their undo entries (a tool that records its work
// only when it ends): the document counts as modified from now on, so closing or replacing it asks.
void MarkCurrentModelChanged();
void BeginUndoStep();
// Takes back the current step unless nothing was recorded since it began.
int UndoLastStep();
// The same, for good (CSceneModel::DropNewestStep): a drag taken back while it runs.
int DropLastStep();
// Undo or Redo with "No more undo!" / "No more redo!" when there is nothing to take.
int UndoWithMessage();
int RedoWithMessage();
