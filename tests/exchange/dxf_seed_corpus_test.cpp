// Writes the seed corpus of the DXF reader's fuzz target: the files ezdxf writes, the files of our
// three writers, and small files of the reader's loose edges (long values, numbers that are none or
// not finite, arcs of endless turns, faces naming corners not read).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dxf_test_support.h"
#include "exchange/dxf_writer.h"
#include "exchange_test_support.h"
#include "model/model_test_support.h"
#include "model/placed_test_support.h"
#include "model/surface_object.h"

namespace {

// Hands one seed after another to WriteSeed under the target name dxf_reader. The first batch
// comes from RunDxfPeer, which fills a scratch directory that is then read back; the next is one
// small scene put through three writers; the rest are literal texts. Bytes turns each text into
// the byte vector passed on. The whole run sits between StartModelTest and FinishModelTest.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(DxfSeedCorpus, WritesEzdxfFilesOursAndLooseEdges) {
  StartModelTest();
  const std::string dir = testing_support::ScratchDirectory();
  RunDxfPeer({"make", dir});
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    WriteSeed("ezdxf_" + entry.path().filename().string(), Bytes(ReadWholeFile(entry.path().string())), "dxf_reader");
    ++fixtures;
  }
  // RunDxfPeer reports its own failure but does not stop the test, so this also catches a
  // directory left empty.
  EXPECT_GE(fixtures, 6);

  CSceneObject* head = NewCurve({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}});
  CFacetObject* mesh = new CFacetObject();
  const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
  mesh->SetPoints(4, corners);
  mesh->SetFaces(1, new int32_t[1]{4}, new int32_t[4]{0, 1, 2, 3});
  head->next = mesh;
  const struct {
    const char* name;
    int (*writer)(CSceneObject*, const std::string&);
  } writers[] = {{"ours_3dface.dxf", WriteDxf3DFace},
                 {"ours_polyline.dxf", WriteDxfPolyline},
                 {"ours_curves.dxf", WriteDxfCurves}};
  for (const auto& w : writers) {
    ASSERT_EQ(w.writer(head, dir + "/" + w.name), 1);
    WriteSeed(w.name, Bytes(ReadWholeFile(dir + "/" + w.name)), "dxf_reader");
  }
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);

  WriteSeed("arcs.dxf", Bytes("0\nARC\n40\n1\n50\n1e20\n51\n10\n0\nARC\n50\nnan\n0\nARC\n51\n1e9\n0\nEOF\n"),
            "dxf_reader");
  WriteSeed("loose_face.dxf",
            Bytes("0\n3DFACE\n8\n" + std::string(300, 'L') + "\n10\nabc\n\n\n  11\n2\r\n21\r1\n0\r\nEOF"),
            "dxf_reader");
  // The first face record names corners 1 to 3 before a vertex position was given. The second
  // holds both ends of the int32 range, and -2147483648 has no positive int32 counterpart.
  WriteSeed("loose_polyface.dxf",
            Bytes("0\nPOLYLINE\n8\nP\n70\n64\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n3\n0\nVERTEX\n10\n1\n0\nVERTEX\n"
                  "70\n128\n71\n-1\n72\n0\n73\n-2147483648\n74\n2147483647\n0\nLINE\n10\n5\n0\nSEQEND\n0\nEOF\n"),
            "dxf_reader");
  // 1e999 is beyond a double, while 1e39 fits a double but is beyond float's limit of about
  // 3.4e38.
  WriteSeed("not_finite.dxf",
            Bytes("0\nLINE\n10\nnan\n0\nCIRCLE\n40\n1e999\n0\nPOLYLINE\n70\n8\n30\n-inf\n0\nVERTEX\n10\n1\n"
                  "0\nSEQEND\n0\n3DFACE\n8\nF\n13\ninf\n0\nPOLYLINE\n8\nF\n70\n64\n0\nVERTEX\n70\n192\n0\n"
                  "VERTEX\n20\n1e39\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n1\n0\nSEQEND\n0\nEOF\n"),
            "dxf_reader");
  // Two vertices 0.000001 apart, then a text that stops after group code 20 without its value.
  WriteSeed("cut_polyline.dxf", Bytes("0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n1\n0\nVERTEX\n10\n1.000001\n0\nVERTEX\n20"),
            "dxf_reader");
  FinishModelTest();
}

}  // namespace
