/*
 * Holds the stones read from the library file in an array indexed by gem number and resolves
 * jewels to them. GemStone loads the library on demand, and GetGemFrame follows a jewel through
 * it, combining placements on the way.
 */
#include "model/gem_library.h"

#include "app/shell.h"
#include "model/document_file.h"
#include "model/jewel_object.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_object.h"
#include "platform/program_state.h"

GemLibrary g_gemLibrary;

namespace {

std::string g_gemLibraryPath;

// Frees the stones when the program ends.
struct GemLibraryRelease {
  GemLibraryRelease() = default;
  GemLibraryRelease(const GemLibraryRelease&) = delete;
  GemLibraryRelease& operator=(const GemLibraryRelease&) = delete;
  // This object is defined after g_gemLibrary, so it is destroyed first, while the library can
  // still be used.
  ~GemLibraryRelease() { FreeGemLibrary(g_gemLibrary); }
} g_gemLibraryRelease;

void ResolveGemFrame(CSceneObject** objectCell, Matrix4& frame, int depth) {
  CJewelObject* jewel = dynamic_cast<CJewelObject*>(*objectCell);
  if (!jewel) {
    frame = kIdentityMatrix;
    return;
  }
  // The depth limit ends the recursion even when a stone is a jewel that points back to itself.
  CSceneObject* stone = depth < kMaxJewelNesting ? GemStone(jewel->gemIndex) : nullptr;
  *objectCell = stone;
  if (!stone) {
    frame = kIdentityMatrix;
    return;
  }
  ResolveGemFrame(objectCell, frame, depth + 1);
  // The inner placement comes first: a jewel placed by A whose stone is a jewel placed by B gives
  // B times A.
  frame = MultiplyMatrix4(frame, jewel->placement);
}

}  // namespace

// A library already loaded stays as it is; the path counts at the next load.
void SetGemLibraryPath(const std::string& path) { g_gemLibraryPath = path; }

std::string GemLibraryPath() {
  return g_gemLibraryPath.empty() ? GetProgramDirectory() + "gemlib" : g_gemLibraryPath;
}

void LoadGemLibrary(GemLibrary& library) {
  FreeGemLibrary(library);
  int count = -1;
  CSceneObject* head = nullptr;
  FileRecordStream file(GemLibraryPath(), "rb");
  if (file.IsOpen()) {
    {
      CurrentStreamGuard guard(&file);
      count = ReadObjectList(&head);
    }
    file.Close();
  }
  if (count < 1) {
    // Nothing usable: every stone the list may still hold goes (none when count is -1 or 0).
    DestroyList(head);
    library.count = 0;
    library.gems = nullptr;
    return;
  }
  library.gems = new CSceneObject*[static_cast<size_t>(count)]();
  int n = 0;
  // The stones stay linked through next, but from here on the array is what owns and frees them.
  for (CSceneObject* object = head; object && n < count; object = object->next) {
    if (object->Kind() == kKindPointList) {
      if (auto* points = dynamic_cast<CPointListObject*>(object)) points->cvsHidden = 1;
    }
    library.gems[n++] = object;
  }
  library.count = n;
}

// Leaves count at 0, which makes the next GemStone call load the file again.
void FreeGemLibrary(GemLibrary& library) {
  for (int i = 0; i < library.count; ++i) {
    if (library.gems[i]) library.gems[i]->Destroy(1);
  }
  delete[] library.gems;
  library.gems = nullptr;
  library.count = 0;
}

CSceneObject* GemStone(int32_t index) {
  if (g_gemLibrary.count == 0) LoadGemLibrary(g_gemLibrary);
  if (index < 0 || index >= g_gemLibrary.count) return nullptr;
  CSceneObject* stone = g_gemLibrary.gems[index];
  // An invalid stone keeps its slot (later indices do not shift) but is no stone.
  if (!stone || stone->state < 0) return nullptr;
  return stone;
}

void ResetGemLibrary() {
  FreeGemLibrary(g_gemLibrary);
  g_gemLibraryPath.clear();
}

void GetGemFrame(CSceneObject** objectCell, Matrix4& frame) { ResolveGemFrame(objectCell, frame, 0); }

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetGemLibrary);
}  // namespace
