/*
 * Puts one library stone into the design: the object keeps just an index and a matrix, and the
 * stone is looked up again for each draw and each box. Both of those pass through a depth guard
 * that counts nested calls in one shared counter. Load and Save take the placed part first and the
 * index after it, so the two have to keep the same order.
 */
#include "model/jewel_object.h"

#include <utility>

#include "model/gem_library.h"
#include "model/record_stream.h"
#include "platform/program_state.h"
#include "view/draw_context.h"

namespace {

// A stone may itself be a jewel; one that (directly or not) points back at its own index would
// recurse without end. How many jewels deep a draw or box currently stands.
int g_jewelDepth = 0;

class JewelDepthGuard {
 public:
  JewelDepthGuard() { ++g_jewelDepth; }
  ~JewelDepthGuard() { --g_jewelDepth; }
  JewelDepthGuard(const JewelDepthGuard&) = delete;
  JewelDepthGuard& operator=(const JewelDepthGuard&) = delete;
  bool TooDeep() const { return g_jewelDepth > kMaxJewelNesting; }
};

void ResetJewelDepth() { g_jewelDepth = 0; }
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetJewelDepth);

}  // namespace

CJewelObject::CJewelObject() = default;

int CJewelObject::Kind() const { return kKindPlaced; }

int CJewelObject::TypeCode() const { return kTypeJewel; }

void CJewelObject::Draw(int mode) {
  JewelDepthGuard depth;
  // The guard has already counted this call, so kMaxJewelNesting nested calls still draw and the
  // next one returns; its destructor lowers the count on this path too.
  if (depth.TooDeep()) return;
  Matrix4 saved = GetModelMatrix();
  MultiplyModelMatrix(placement);
  if (CSceneObject* stone = GemStone(gemIndex)) stone->Draw(mode);
  SetModelMatrix(saved);
}

CSceneObject* CJewelObject::Clone() const {
  CJewelObject* copy = new CJewelObject();
  copy->CopyPlacedFields(*this);
  copy->gemIndex = gemIndex;
  return copy;
}

void CJewelObject::Load() {
  LoadPlacedPart();
  gemIndex = ReadI32();
  // Reads past the end give zeros, so a cut record would otherwise pass as a jewel with index 0.
  if (StreamAtEnd()) state = kStateInvalid;
}

void CJewelObject::Save() {
  SavePlacedPart();
  WriteI32(gemIndex);
}

void CJewelObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  // Done before the depth test, so that each early way out leaves a box that changes nothing when
  // merged.
  EmptyBoundingBox(min, max);
  JewelDepthGuard depth;
  if (depth.TooDeep()) return;
  if (const CSceneObject* stone = GemStone(gemIndex)) stone->GetBoundingBox(min, max, MultiplyMatrix4(placement, m));
}

void CJewelObject::SwapContents(CSceneObject* other) {
  CJewelObject* jewel = dynamic_cast<CJewelObject*>(other);
  if (!jewel || jewel == this) return;
  SwapPlacedFields(*jewel);
  std::swap(gemIndex, jewel->gemIndex);
}
