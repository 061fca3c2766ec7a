// Writes the seed corpus of the object-record fuzz target: one valid record of every class, and a
// few short runs of records. The files are small and stable, so rewriting them changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "model_test_support.h"

namespace {

TEST(SeedCorpus, WritesOneRecordOfEveryClass) {
  ResetRecordStream();
  RegisterObjectFactories();

  CCurveObject curve;
  curve.SetPoints(4, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) curve.points[i] = Vec3(static_cast<float>(i), static_cast<float>(i * i), 0);
  curve.materialName = kMaterialGold;
  curve.state = 1;
  std::vector<uint8_t> curveBytes = SaveToBytes(curve);

  CSurfaceObject surface;
  surface.SetPoints(4, nullptr, nullptr);
  surface.rows = 2;
  surface.cols = 2;
  surface.points[1] = Vec3(1, 0, 0);
  surface.points[2] = Vec3(0, 1, 0);
  surface.points[3] = Vec3(1, 1, 1);
  std::vector<uint8_t> surfaceBytes = SaveToBytes(surface);
  // The same surface with a trim loop before the end value.
  std::vector<uint8_t> trimmed(surfaceBytes.begin(), surfaceBytes.end() - 4);
  Bytes loop;
  loop.I32(2).I32(1).F32(0).F32(0).F32(1).F32(1).I32(-1);
  trimmed.insert(trimmed.end(), loop.data.begin(), loop.data.end());

  CFacetObject facet;
  facet.SetPoints(3, nullptr, nullptr);
  facet.points[1] = Vec3(1, 0, 0);
  facet.points[2] = Vec3(0, 1, 0);
  facet.SetFaces(1, new int32_t[1]{3}, new int32_t[3]{0, 1, 2});
  facet.flatShaded = 0;
  std::vector<uint8_t> facetBytes = SaveToBytes(facet);

  CTLineObject line;
  line.axis = 2;
  line.axisFrame[14] = 4;
  line.materialName = "Gr\xC3\xBCn";
  std::vector<uint8_t> lineBytes = SaveToBytes(line);

  WriteSeed("curve", curveBytes);
  WriteSeed("surface", surfaceBytes);
  WriteSeed("surface_trimmed", trimmed);
  WriteSeed("facet", facetBytes);
  WriteSeed("tline", lineBytes);
  std::vector<uint8_t> run = curveBytes;
  run.insert(run.end(), facetBytes.begin(), facetBytes.end());
  run.insert(run.end(), lineBytes.begin(), lineBytes.end());
  WriteSeed("run", run);
  std::vector<uint8_t> cut(curveBytes.begin(), curveBytes.end() - 7);
  WriteSeed("cut_curve", cut);

  // Documents for the document reader: every class, a stray byte, a cut end.
  const std::string signature = "QUILLERNSIGN0100";
  std::vector<uint8_t> document(signature.begin(), signature.end());
  for (const auto* bytes : {&curveBytes, &trimmed, &facetBytes, &lineBytes}) {
    document.push_back(':');
    document.insert(document.end(), bytes->begin(), bytes->end());
  }
  document.push_back('#');
  WriteSeed("document", document, "document_reader");
  std::vector<uint8_t> stray(signature.begin(), signature.end());
  stray.push_back(0x0A);
  stray.push_back(':');
  stray.insert(stray.end(), surfaceBytes.begin(), surfaceBytes.end());
  WriteSeed("stray_byte_no_end", stray, "document_reader");
  WriteSeed("cut", std::vector<uint8_t>(document.begin(), document.end() - 30), "document_reader");

  // Every seed but the cut one loads valid.
  for (const auto* bytes : {&curveBytes, &surfaceBytes, &trimmed, &facetBytes, &lineBytes}) {
    ObjectPtr object = LoadFromBytes(*bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->state, kStateInvalid);
  }
  EXPECT_EQ(LoadFromBytes(cut)->state, kStateInvalid);
  FreeMaterialNamePool();
}

}  // namespace
