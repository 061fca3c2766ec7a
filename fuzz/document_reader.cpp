// Reads arbitrary bytes as a document: signature, markers and object records. Every object read is
// drawn into a small canvas in the wire-frame modes, as a view shows an opened document; the list
// read must write back and read again, whole, to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_object.h"

namespace {

int Read(const std::vector<uint8_t>& bytes, CSceneObject** head, ObjectListReadReport* report = nullptr) {
  MemoryRecordStream in(bytes);
  return fuzz_support::ReadList(in, head, report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModelWithSmallGemLibrary();

  CSceneObject* head = nullptr;
  if (Read(std::vector<uint8_t>(data, data + size), &head) >= 0) {
    fuzz_support::HeadlessView view;
    for (CSceneObject* object = head; object; object = object->next) view.DrawWireFrames(*object);
    std::vector<uint8_t> first = fuzz_support::WriteList(head);
    CSceneObject* again = nullptr;
    // What we write is always a whole document: Open takes it without a cut, a missing end mark or a
    // skipped record.
    ObjectListReadReport report;
    if (Read(first, &again, &report) < 0 || report.cutShort || report.noEndMark || report.skipped != 0) std::abort();
    if (fuzz_support::WriteList(again) != first) std::abort();
    DeleteObjectsUpToState(&again, 0x7FFFFFFF);
  }
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  FreeMaterialNamePool();
  return 0;
}
