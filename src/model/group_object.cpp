#include "model/group_object.h"

#include <utility>

#include "model/record_stream.h"
#include "model/type_registry.h"
#include "platform/program_state.h"

int g_computingSolidBounds = 0;

namespace {

constexpr uint8_t kChildMarker = ':';
constexpr uint8_t kChildListEnd = '%';

// How deep the Boolean record being read stands (0: not inside one).
int g_loadDepth = 0;

bool IsKnownKind(int kind) {
  return kind == kBooleanUnion || kind == kBooleanIntersection || kind == kBooleanSubtraction;
}

}  // namespace

void ResetGroupObjectState() {
  g_computingSolidBounds = 0;
  g_loadDepth = 0;
}

CGroupObject::CGroupObject() = default;

CGroupObject::~CGroupObject() { CGroupObject::FreeContents(); }

void CGroupObject::FreeContents() {
  // While dissolved the children are objects of the object list, which owns them.
  if (!IsDissolved()) {
    while (CSceneObject* child = children) {
      children = child->next;
      child->Destroy(1);
    }
  }
  children = nullptr;
  dissolvedCell = nullptr;
  dissolvedLast = nullptr;
}

int CGroupObject::Kind() const { return kKindPlaced; }

int CGroupObject::TypeCode() const { return kTypeGroup; }

void CGroupObject::AppendChild(CSceneObject* child) {
  if (!child) return;
  child->next = nullptr;
  CSceneObject** cell = &children;
  while (*cell) cell = &(*cell)->next;
  *cell = child;
}

int CGroupObject::ChildCount() const {
  int n = 0;
  if (IsDissolved()) return 0;
  for (const CSceneObject* child = children; child; child = child->next) ++n;
  return n;
}

int CGroupObject::Transform(Matrix4 m, int whole) {
  CPlacedObject::Transform(m, whole);
  if (IsDissolved()) return 0;
  int moved = 0;
  for (CSceneObject* child = children; child; child = child->next) {
    if (whole) {
      moved += child->Transform(m, whole);
      continue;
    }
    if (IsShownState(child->state)) moved += child->Transform(m, 0);
    if (OnlyBodyShown()) break;
  }
  return moved;
}

void CGroupObject::Draw(int mode) {
  if (IsDissolved()) return;
  for (CSceneObject* child = children; child; child = child->next) {
    if (IsShownState(child->state)) child->Draw(mode);
    if (OnlyBodyShown()) break;
  }
}

CSceneObject* CGroupObject::Clone() const {
  CGroupObject* copy = new CGroupObject();
  copy->CopyPlacedFields(*this);
  copy->booleanKind = booleanKind;
  copy->subtractorsShown = subtractorsShown;
  if (IsDissolved()) {
    // The children belong to the object list while dissolved: the copy refers to the same run of
    // the list (so that an exchange with it keeps the dissolve undoable) and owns nothing.
    copy->dissolvedCell = dissolvedCell;
    copy->dissolvedLast = dissolvedLast;
    return copy;
  }
  CSceneObject** tail = &copy->children;
  for (const CSceneObject* child = children; child; child = child->next) {
    CSceneObject* childCopy = child->Clone();
    childCopy->next = nullptr;
    *tail = childCopy;
    tail = &childCopy->next;
  }
  return copy;
}

void CGroupObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  EmptyBoundingBox(min, max);
  if (IsDissolved()) return;
  for (const CSceneObject* child = children; child; child = child->next) {
    if (IsShownState(child->state)) {
      Vec3 childMin, childMax;
      EmptyBoundingBox(childMin, childMax);
      child->GetBoundingBox(childMin, childMax, m);
      MergeBoundingBox(min, max, childMin, childMax);
    }
    if (IsSubtraction() && (!subtractorsShown || g_computingSolidBounds)) break;
  }
}

void CGroupObject::Save() {
  // A subtraction with its subtractors shown remembers that in its body's record head: the body
  // is written with a negative state word (which cannot hold the layer).
  CSceneObject* body = (IsSubtraction() && subtractorsShown) ? children : nullptr;
  if (body) {
    body->state -= 99;
    body->layer = 0;
  }
  SavePlacedPart();
  WriteI16(static_cast<int16_t>(booleanKind));
  if (!IsDissolved()) {
    for (CSceneObject* child = children; child; child = child->next) {
      WriteBytes(&kChildMarker, 1);
      child->Save();
    }
  }
  WriteBytes(&kChildListEnd, 1);
  if (body) body->state += 99;
}

void CGroupObject::Load() {
  FreeContents();
  LoadPlacedPart();
  int kind = static_cast<uint16_t>(ReadI16()) & 0xFF;
  // Only the three combinations are known; a kind of 10 or more would also pass for a dissolved
  // object, which does not own its children. Such a record is kept as an invalid union.
  bool knownKind = IsKnownKind(kind);
  booleanKind = static_cast<uint8_t>(knownKind ? kind : static_cast<int>(kBooleanUnion));
  subtractorsShown = 0;

  if (g_loadDepth >= kMaxBooleanNesting) {
    // Nested deeper than any design holds: the rest of the input cannot be trusted.
    state = kStateInvalid;
    SkipStreamToEnd();
    return;
  }
  ++g_loadDepth;
  bool bodyMarked = false;  // the first child of a subtraction carries the shown-subtractors mark
  for (;;) {
    uint8_t marker = 0;
    if (ReadBytes(&marker, 1) != 1) break;  // the end of the input ends the child list
    if (marker == kChildListEnd || marker == 0xFF) break;
    if (marker != kChildMarker) continue;
    CSceneObject* child = nullptr;
    CreateObjectFromStream(&child);
    if (!child) continue;
    bool first = children == nullptr;
    if (first && booleanKind == kBooleanSubtraction && child->state != kStateInvalid && (child->state & 0x8000)) {
      bodyMarked = true;
      AppendChild(child);
      continue;
    }
    if (first && booleanKind == kBooleanSubtraction && child->state == kStateInvalid) {
      // A body without usable geometry keeps its place: dropping it would make the first
      // subtractor the body. It is never drawn, picked or bounded.
      AppendChild(child);
      continue;
    }
    if (child->state < 0) {
      child->Destroy(1);
      continue;
    }
    AppendChild(child);
  }
  --g_loadDepth;

  // No child, or a subtraction whose body has no usable geometry: there is no solid to cut, and the
  // body's state word could not be written back so that it reads the same (an invalid state looks
  // like the shown-subtractors mark). The object is invalid and still frees its children.
  bool invalidBody = children && booleanKind == kBooleanSubtraction && children->state == kStateInvalid;
  if (!children || invalidBody || !knownKind) state = kStateInvalid;
  if (bodyMarked) {
    subtractorsShown = 1;
    children->state = static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(children->state))) + 99;
    children->layer = 0;
  }
}

void CGroupObject::SwapContents(CSceneObject* other) {
  CGroupObject* group = dynamic_cast<CGroupObject*>(other);
  if (!group || group == this) return;
  SwapPlacedFields(*group);
  std::swap(booleanKind, group->booleanKind);
  std::swap(children, group->children);
  std::swap(subtractorsShown, group->subtractorsShown);
  std::swap(dissolvedCell, group->dissolvedCell);
  std::swap(dissolvedLast, group->dissolvedLast);
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetGroupObjectState);
}  // namespace
