// The slice viewer's file side: the layer index of whole layers only, the unit's scale, paging by
// scroll codes, and one layer drawn as closed polylines at its height.
#include <gtest/gtest.h>

#include <fstream>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/slice_viewer.h"
#include "support/headless_app.h"
#include "tools/kit/tool_services.h"
#include "manufacturing/slicing.h"
#include "view/draw_context.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

std::vector<uint8_t> Layers(int count, const std::string& header = "-SLCVER 2.0 -UNIT MM -TYPE PART\r\n") {
  std::vector<uint8_t> f = SlcHead({0.1f}, header);
  for (int k = 0; k < count; ++k) PutLayer(f, 0.1f * static_cast<float>(k), k % 7 == 3 ? std::vector<Square>{} : std::vector<Square>{{1, 2, 3}});
  PutTermination(f, 0.1f * static_cast<float>(count));
  return f;
}

TEST(SliceViewer, IndexesEveryRecordAndPagesThroughThem) {
  const std::vector<uint8_t> f = Layers(120);
  const SlcLayerIndex index = IndexSlcLayers(f.data(), f.size());
  ASSERT_TRUE(index.accepted);
  EXPECT_EQ(index.offsets.size(), 120u);  // the empty records count, the termination does not
  EXPECT_EQ(index.scale, 1.0f);
  int position = 0;
  for (int k = 0; k < 3; ++k) position = SliceViewerScrollPosition(position, 120, 3, 0);
  EXPECT_EQ(SliceLayerCounter(position + 1, 120), " [ 31 / 120 ]");
  EXPECT_EQ(SliceViewerScrollPosition(position, 120, 4, 500), 119);
  EXPECT_EQ(SliceViewerScrollPosition(0, 120, 0, 0), 0);
  EXPECT_EQ(SliceViewerScrollPosition(5, 120, 2, 0), 0);
  EXPECT_EQ(SliceViewerScrollPosition(5, 120, 8, 0), 5);
  EXPECT_EQ(SliceViewerScrollPosition(5, 120, 5, 77), 77);
}

TEST(SliceViewer, RefusesForeignFilesAndIndexesOnlyWholeLayers) {
  std::vector<uint8_t> foreign = Layers(3, "SLCVER 2.0\r\n");
  EXPECT_FALSE(IndexSlcLayers(foreign.data(), foreign.size()).accepted);
  // No Ctrl-Z: the header search ends at the end of the file.
  const std::vector<uint8_t> open = {'-', 'S', 'L', 'C', '-', 'U', 'N', 'I', 'T'};
  EXPECT_TRUE(IndexSlcLayers(open.data(), open.size()).offsets.empty());
  std::vector<uint8_t> cut = Layers(5);
  cut.resize(cut.size() - 8 - 20);  // the termination and part of the last boundary gone
  EXPECT_EQ(IndexSlcLayers(cut.data(), cut.size()).offsets.size(), 4u);
  EXPECT_FALSE(IndexSlcLayers(cut.data(), cut.size()).whole);
  const std::vector<uint8_t> whole = Layers(5);
  EXPECT_TRUE(IndexSlcLayers(whole.data(), whole.size()).whole);
  std::vector<uint8_t> huge = Layers(2);
  huge.resize(huge.size() - 8);
  PutF32(huge, 1.0f);
  PutU32(huge, 0x7ffffff0u);
  EXPECT_EQ(IndexSlcLayers(huge.data(), huge.size()).offsets.size(), 2u);
}

TEST(SliceViewer, DrawsALayerAsClosedPolylinesAtItsHeightInMillimetres) {
  for (const auto& [header, scale] : std::vector<std::pair<std::string, float>>{
           {"-SLCVER 2.0 -UNIT MM -TYPE PART\r\n", 1.0f}, {"-SLCVER 2.0 -UNIT INCH -TYPE PART\r\n", 25.4f}}) {
    const std::vector<uint8_t> f = Layers(3, header);
    const SlcLayerIndex index = IndexSlcLayers(f.data(), f.size());
    EXPECT_EQ(index.scale, scale);
    std::vector<RecordedPrimitive> drawn;
    SetPrimitiveRecorder(&drawn);
    DrawSlcLayer(f.data(), f.size(), index, 2);
    DrawSlcLayer(f.data(), f.size(), index, 3);  // beyond the index: nothing
    SetPrimitiveRecorder(nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mode, 1);
    ASSERT_EQ(drawn[0].vertices.size(), 6u);
    EXPECT_TRUE(EqualVec3(drawn[0].vertices[0], Vec3(1 * scale, 2 * scale, 0.2f * scale)));
    EXPECT_TRUE(EqualVec3(drawn[0].vertices[5], drawn[0].vertices[0]));
    EXPECT_TRUE(EqualVec3(drawn[0].vertices[2], Vec3(4 * scale, 5 * scale, 0.2f * scale)));
  }
}

TEST(SliceViewer, OurSlicerSGapRecordIsALayerOfItsOwnThatShowsNothing) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 0.3f));
  AddBoxSolid(Vec3(0, 0, 0.6f), Vec3(1, 1, 0.9f));
  const std::string path = TempFile("gap.slc");
  ASSERT_EQ(SliceToSlcFile(path, 0, 0.1f, 0.1f, 1, 1, 1, 1, 1, 0, 0, 0), 0);
  std::vector<uint8_t> f;
  ASSERT_TRUE(ReadWholeFile(path, f));
  const SlcLayerIndex index = IndexSlcLayers(f.data(), f.size());
  ASSERT_EQ(index.offsets.size(), 7u);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  DrawSlcLayer(f.data(), f.size(), index, 3);
  SetPrimitiveRecorder(nullptr);
  EXPECT_TRUE(drawn.empty());
}

// The window: the title's counter, paging by scroll-bar messages, the layer drawn as the base tool's
// feedback, Cancel ending the tool.
TEST(SliceViewerWindow, PagesThroughTheLayersOfTheSliceFile) {
  HeadlessApp h;
  LoadBuiltInUIStrings();
  const std::string name = TempFile("pages");
  const std::vector<uint8_t> f = Layers(120);
  std::ofstream(name + ".slc", std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  SetSliceFileName(name);
  CSliceViewer* viewer = ShowSlicesCommand();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(g_baseTool.get(), static_cast<CInteractiveTool*>(viewer));
  EXPECT_EQ(viewer->Caption(), "Show Slices : " + name + " [ 1 / 120 ]");
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(viewer->OnUserScroll(kSliceViewerScrollBar, 3));
  h.RunUntilIdle();
  EXPECT_EQ(viewer->Caption(), "Show Slices : " + name + " [ 31 / 120 ]");
  EXPECT_EQ(viewer->currentLayer, 30);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  viewer->DrawFeedback(0);
  SetPrimitiveRecorder(nullptr);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].vertices[0].z, 3.0f);
  ASSERT_TRUE(viewer->OnUserScroll(kSliceViewerScrollBar, 5, 500));
  h.RunUntilIdle();
  EXPECT_EQ(viewer->Caption(), "Show Slices : " + name + " [ 120 / 120 ]");
  // A foreign file: no layers, the title without a counter.
  SetSliceFileName(TempFile("missing"));
  viewer->ReadSlcFile();
  EXPECT_EQ(viewer->Caption(), "Show Slices : " + TempFile("missing"));
  EXPECT_EQ(viewer->layerCount, 0);
  // A slice file cut short on disk: the reader's message, and no layer shown.
  RecordingShellHost& host = ResetRecordingShellHost();
  std::vector<uint8_t> cut = f;
  cut.resize(cut.size() - 8 - 20);  // the termination and part of the last boundary gone
  std::ofstream(name + ".slc", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  SetSliceFileName(name);
  viewer->ReadSlcFile();
  EXPECT_EQ(host.messages, std::vector<std::string>{GetUIString(10016)});
  EXPECT_EQ(viewer->Caption(), "Show Slices : " + name);
  EXPECT_EQ(viewer->layerCount, 0);
  drawn.clear();
  SetPrimitiveRecorder(&drawn);
  viewer->DrawFeedback(0);
  SetPrimitiveRecorder(nullptr);
  EXPECT_TRUE(drawn.empty());
  // Another base tool closes and frees the viewer.
  ReturnToPickTool();
  EXPECT_FALSE(Window::IsLive(viewer) && viewer->IsOpen());
  h.RunUntilIdle();
}

}  // namespace
