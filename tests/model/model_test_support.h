// Helpers of the model tests: byte builders for records, save/load through memory streams, and the
// set-up and clean-up of the process-wide model state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "support/test_paths.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

// The start of a model test: no record stream, the object factories registered, a fresh draw context.
inline void StartModelTest() {
  ResetRecordStream();
  RegisterObjectFactories();
  ResetDrawContext();
}

// The end of a model test: record stream and draw context back to their start values, the material
// names freed.
inline void FinishModelTest() {
  ResetRecordStream();
  ResetDrawContext();
  FreeMaterialNamePool();
}

// A fixture whose model is shown in the current view. The fixture's SetUp calls ShowModel() and its
// TearDown CloseModel(), each where its other state needs it.
template <class Model = CSceneModel>
class ModelInViewTest : public ::testing::Test {
 protected:
  void ShowModel() {
    camera.model = &model;
    SetCurrentCamera(&camera);
  }
  // Empties the model, leaves no current view and clears the object list.
  void CloseModel() {
    model.NewModel();
    SetCurrentCamera(nullptr);
    ResetObjectList();
  }

  Model model;
  CViewCamera camera;  // the current view, showing the model
};

// A document with two views that counts their repaints.
class CountingView : public CViewCamera {
 public:
  void InvalidateCameraRect() override { ++repaints; }
  int repaints = 0;
};

class TwoViewModel : public CSceneModel {
 public:
  CViewCamera* NextViewCamera() override {
    if (next == 2) {
      next = 0;
      return nullptr;
    }
    return &views[next++];
  }
  CountingView views[2];
  int next = 0;
};

// Builds record bytes field by field, little-endian.
class Bytes {
 public:
  Bytes& I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bytes& I16(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    data.push_back(static_cast<uint8_t>(u));
    data.push_back(static_cast<uint8_t>(u >> 8));
    return *this;
  }
  Bytes& U8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return I32(static_cast<int32_t>(u));
  }
  Bytes& Matrix(const Matrix4& m) {
    for (float f : m.m) F32(f);
    return *this;
  }
  Bytes& Text(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  // A record head: type code, state word, identity axis frame, flags, default mapping frame, name.
  Bytes& Head(int32_t type, int32_t stateWord = 0, int32_t flags = 0, const std::string& name = "") {
    I32(type).I32(stateWord).Matrix(kIdentityMatrix).I32(flags).Matrix(Matrix4());
    return Text(name);
  }
  Bytes& Point(float x, float y, float z, int32_t flag = 0) { return F32(x).F32(y).F32(z).I32(flag); }
  Bytes& Cut(size_t n) {
    data.resize(data.size() > n ? data.size() - n : 0);
    return *this;
  }
  std::vector<uint8_t> data;
};

struct ObjectDeleter {
  void operator()(CSceneObject* o) const {
    if (o) o->Destroy(1);
  }
};
using ObjectPtr = std::unique_ptr<CSceneObject, ObjectDeleter>;

inline std::vector<uint8_t> SaveToBytes(CSceneObject& object) {
  MemoryRecordStream out;
  RecordStream* previous = SetCurrentStream(&out);
  object.Save();
  SetCurrentStream(previous);
  return out.Bytes();
}

// Reads one record; `atEnd` tells whether the input ended inside it.
inline ObjectPtr LoadFromBytes(const std::vector<uint8_t>& bytes, bool* atEnd = nullptr) {
  MemoryRecordStream in(bytes);
  RecordStream* previous = SetCurrentStream(&in);
  CSceneObject* object = nullptr;
  CreateObjectFromStream(&object);
  if (atEnd) *atEnd = in.AtEnd();
  SetCurrentStream(previous);
  return ObjectPtr(object);
}

// Writes one seed file of the fuzz target's corpus (fuzz/corpus/<target>/<name>).
inline void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes,
                      const char* target = "object_records") {
  testing_support::WriteSeedFile(target, name, bytes);
}

inline std::vector<uint8_t> Le32(int32_t v) { return Bytes().I32(v).data; }
