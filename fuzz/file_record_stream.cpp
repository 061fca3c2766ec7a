// Reads arbitrary bytes as a document from a real file, through the file-backed record stream, as
// File Open does. What it reads must be what the same bytes read from memory give: the same count
// and the same list written back, with as many bytes left unread. Every object read is drawn into a small canvas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModelWithSmallGemLibrary();
  static const fuzz_support::ScratchFile file("document");
  file.Write(data, size);

  CSceneObject* fromFile = nullptr;
  int fileCount;
  int64_t fileLeft;
  {
    FileRecordStream stream(file.Path(), "rb");
    if (!stream.IsOpen()) std::abort();
    fileCount = fuzz_support::ReadList(stream, &fromFile);
    fileLeft = stream.BytesLeft();
    if (!stream.Close()) std::abort();
  }
  CSceneObject* fromMemory = nullptr;
  MemoryRecordStream memory(data, size);
  const int memoryCount = fuzz_support::ReadList(memory, &fromMemory);
  // Both streams stop at the same byte.
  if (fileCount != memoryCount || fileLeft != memory.BytesLeft()) std::abort();
  if (fileCount >= 0) {
    if (fuzz_support::WriteList(fromFile) != fuzz_support::WriteList(fromMemory)) std::abort();
    fuzz_support::HeadlessView view;
    for (CSceneObject* object = fromFile; object; object = object->next) view.DrawWireFrames(*object);
  }
  DeleteObjectsUpToState(&fromFile, 0x7FFFFFFF);
  DeleteObjectsUpToState(&fromMemory, 0x7FFFFFFF);
  FreeMaterialNamePool();
  return 0;
}
