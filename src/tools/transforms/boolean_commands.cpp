/*
 * Combines picked objects into a Boolean group and edits such groups. Union and intersection call
 * MakeBooleanObject at once with no body; subtraction installs a pick tool whose press stores the
 * clicked body and whose release passes it on. The group receives clones, while the originals are
 * marked consumed after their undo entries are recorded, so undo can bring them back.
 */
#include "tools/transforms/boolean_commands.h"

#include <memory>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "view/current_view.h"

// With no body given and A, B, C picked, A becomes the body and clones of A, B and C become the
// children in that order.
void MakeBooleanObject(int kind, CSceneObject* body) {
  if (!g_currentCamera) return;
  std::vector<std::unique_ptr<CSceneObject>> operands;
  for (CSceneObject* object : PickedObjects()) {
    if (object == body || object->TypeCode() == kTypeCurve || object->Kind() == kKindPlain) continue;
    if (!body) {
      body = object;
      continue;
    }
    // The clone is taken before the original is marked consumed, so it keeps the picked state;
    // RecordUndo likewise has to run before the state changes.
    operands.emplace_back(object->Clone());
    RecordUndo(object, kUndoSavedCopy);
    object->state = kStateConsumed;
  }
  if (!body || operands.empty()) return;
  CGroupObject* group = AddNewObject(std::make_unique<CGroupObject>(), 1);
  if (!group) return;
  group->booleanKind = static_cast<uint8_t>(kind);
  group->materialName = nullptr;  // a Boolean object has no material of its own
  CSceneObject* bodyCopy = body->Clone();
  // A body clicked with the subtract tool need not have been picked, so its copy is given the
  // picked state explicitly.
  bodyCopy->state = kStatePicked;
  RecordUndo(body, kUndoSavedCopy);
  body->state = kStateConsumed;
  group->AppendChild(bodyCopy);
  for (std::unique_ptr<CSceneObject>& operand : operands) group->AppendChild(operand.release());
}

void SetSubtractorsShown(int shown) {
  for (CGroupObject* group : PickedObjectsOf<CGroupObject>(kTypeGroup)) {
    // Groups that already have the wanted setting are passed over, so they get no undo entry.
    if (!group->IsSubtraction() || group->subtractorsShown == shown) continue;
    RecordUndo(group, kUndoSavedCopy);
    group->subtractorsShown = shown;
  }
  RedrawAllViews();
}

void CSubtractPickTool::PickBody(uint32_t, int x, int y) {
  CSceneObject* found = PickObjectAt(x, y, 0, kPickInRed);
  const bool holds = found && found->TypeCode() != kTypeCurve &&
                     (found->Kind() == kKindPointList || found->Kind() == kKindPlaced);
  // A press on empty space, a curve or an unsuitable kind clears the body, and the release then
  // does nothing.
  body = holds ? found : nullptr;
}

void CSubtractPickTool::OnLButtonUp(uint32_t, int, int) {
  if (!body) return;
  // The body is let go at once: a release that follows before the posted Pick tool arrives (the
  // second half of a double click) finds none and makes nothing more.
  CSceneObject* picked = body;
  body = nullptr;
  EndOverrideTool();
  MakeBooleanObject(kBooleanSubtraction, picked);
  RedrawAllViews();
}

void UnionCommand() { MakeBooleanObject(kBooleanUnion, nullptr); }
void IntersectCommand() { MakeBooleanObject(kBooleanIntersection, nullptr); }

void SubtractCommand() {
  ShowStatusText(GetUIString(10113));
  InstallBaseTool(MakeTool<CSubtractPickTool>());
}

void DisBooleanCommand() {
  for (CGroupObject* group : PickedObjectsOf<CGroupObject>(kTypeGroup)) {
    RecordUndo(group, kUndoGroupDissolved);
    DissolveGroup(group, 1);
  }
  RedrawAllViews();
}

void ShowSubtractorsCommand() { SetSubtractorsShown(1); }
void HideSubtractorsCommand() { SetSubtractorsShown(0); }
