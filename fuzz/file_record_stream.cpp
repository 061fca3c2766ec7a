// Reads arbitrary bytes as a document from a real file, through the file-backed record stream, as
// File Open does. What it reads must be what the same bytes read from memory give: the same count
// and the same list written back. Every object read is drawn into a small canvas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "model/document_file.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"

namespace {

std::vector<uint8_t> Write(CSceneObject* head) {
  MemoryRecordStream out;
  RecordStream* previous = SetCurrentStream(&out);
  WriteObjectList(head);
  SetCurrentStream(previous);
  return out.Bytes();
}

int ReadFrom(RecordStream& stream, CSceneObject** head) {
  RecordStream* previous = SetCurrentStream(&stream);
  int count = ReadObjectList(head);
  SetCurrentStream(previous);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModelWithSmallGemLibrary();
  static const fuzz_support::ScratchFile file("document");
  file.Write(data, size);

  CSceneObject* fromFile = nullptr;
  int fileCount;
  {
    FileRecordStream stream(file.Path(), "rb");
    if (!stream.IsOpen()) std::abort();
    fileCount = ReadFrom(stream, &fromFile);
    // Everything the reader did not consume is still there to be read.
    if (stream.BytesLeft() < 0 || stream.BytesLeft() > static_cast<int64_t>(size)) std::abort();
    if (!stream.Close()) std::abort();
  }
  CSceneObject* fromMemory = nullptr;
  MemoryRecordStream memory(data, size);
  const int memoryCount = ReadFrom(memory, &fromMemory);
  if (fileCount != memoryCount) std::abort();
  if (fileCount >= 0) {
    if (Write(fromFile) != Write(fromMemory)) std::abort();
    fuzz_support::HeadlessView view;
    for (CSceneObject* object = fromFile; object; object = object->next) view.DrawWireFrames(*object);
  }
  DeleteObjectsUpToState(&fromFile, 0x7FFFFFFF);
  DeleteObjectsUpToState(&fromMemory, 0x7FFFFFFF);
  FreeMaterialNamePool();
  return 0;
}
