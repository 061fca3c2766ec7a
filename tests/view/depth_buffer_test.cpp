// The depth buffer: it grows without shrinking, samples windows moved inside it, and answers for
// pixels it does not have.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "view/depth_buffer.h"
#include "view/orva_view.h"
#include "view_test_support.h"

namespace {

TEST(DepthBuffer, GrowsOnlyWhenItsCapacityIsTooSmall) {
  DepthBuffer* buffer = nullptr;
  ResizeDepthBuffer(buffer, 0, 10);  // creates the record only
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->data, nullptr);
  ResizeDepthBuffer(buffer, 100, 100);
  const float* first = buffer->data;
  ResizeDepthBuffer(buffer, 200, 50);
  EXPECT_EQ(buffer->data, first);
  EXPECT_EQ(buffer->capacity, 10000);
  EXPECT_EQ(buffer->width, 200);
  EXPECT_EQ(buffer->height, 50);
  ResizeDepthBuffer(buffer, 200, 60);
  EXPECT_EQ(buffer->capacity, 12000);
  // A new allocation shows no surface until a frame fills it.
  EXPECT_EQ(std::count(buffer->data, buffer->data + 12000, kNoSurfaceDepth), 12000);
  ResizeDepthBuffer(buffer, -1, 5);  // changes nothing
  EXPECT_EQ(buffer->width, 200);
  FreeDepthBuffer(buffer);
  FreeDepthBuffer(nullptr);
}

// The (x, y) pixels of a sampled window.
std::vector<std::pair<int, int>> SampledPixels(const std::vector<float>& out) {
  std::vector<std::pair<int, int>> pixels;
  for (size_t i = 0; i < out.size(); i += 3) pixels.emplace_back(static_cast<int>(out[i]), static_cast<int>(out[i + 1]));
  return pixels;
}

TEST(DepthBuffer, SamplesAWindowMovedInsideTheBuffer) {
  DepthBuffer* buffer = nullptr;
  ResizeDepthBuffer(buffer, 10, 10);
  for (int i = 0; i < 100; ++i) buffer->data[i] = static_cast<float>(i);
  std::vector<float> out(27);
  SampleDepthBuffer(buffer, out.data(), 1, 2, 0, 0);
  EXPECT_EQ(SampledPixels(out), (std::vector<std::pair<int, int>>{
                                    {0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}, {0, 4}, {2, 4}, {4, 4}}));
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[5 * 3 + 2], 2 * 10 + 4);  // pixel (4, 2)
  SampleDepthBuffer(buffer, out.data(), 1, 2, 9, 9);  // moved in from the far corner to (7, 7)
  EXPECT_EQ(SampledPixels(out).front(), (std::pair<int, int>{5, 5}));
  EXPECT_EQ(SampledPixels(out).back(), (std::pair<int, int>{9, 9}));

  // A window wider than the buffer: shifted as always, what is still outside is held at the edge
  // (the samples would have read before the buffer's start or past its end).
  std::vector<float> wide(5 * 5 * 3);
  for (int x : {0, 5, 9}) {
    SampleDepthBuffer(buffer, wide.data(), 2, 3, x, x);
    for (size_t i = 0; i < wide.size(); i += 3) {
      EXPECT_GE(wide[i], 0) << x;
      EXPECT_LE(wide[i], 9) << x;
      EXPECT_GE(wide[i + 1], 0) << x;
      EXPECT_LE(wide[i + 1], 9) << x;
      EXPECT_EQ(wide[i + 2], wide[i + 1] * 10 + wide[i]) << x;
    }
  }
  SampleDepthBuffer(buffer, wide.data(), 2, 3, 0, 0);
  EXPECT_EQ(SampledPixels(wide)[12], (std::pair<int, int>{6, 6}));  // the centre keeps the shift
  FreeDepthBuffer(buffer);
}

class DepthOfTheDrawView : public ViewStateTest {};

TEST_F(DepthOfTheDrawView, WrapsPixelsAndAnswersNoSurfaceWithoutPixels) {
  std::vector<float> out(9 * 3);
  EXPECT_EQ(*DepthAt(3, 4), kNoSurfaceDepth);  // no drawing view
  COrvaView view;
  SetDrawView(&view);
  EXPECT_EQ(*DepthAt(3, 4), kNoSurfaceDepth);  // a view before its first paint
  ResizeDepthBuffer(view.depthBuffer, 0, 0);
  EXPECT_EQ(*DepthAt(0, 0), kNoSurfaceDepth);  // created, still empty: no division by zero
  SampleDepthWindow(out.data(), 1, 1, 0, 0);
  for (size_t i = 2; i < out.size(); i += 3) EXPECT_EQ(out[i], kNoSurfaceDepth);

  ResizeDepthBuffer(view.depthBuffer, 4, 3);
  for (int i = 0; i < 12; ++i) view.depthBuffer->data[i] = static_cast<float>(i);
  EXPECT_EQ(*DepthAt(1, 2), 9);
  EXPECT_EQ(*DepthAt(5, 5), 2 * 4 + 1);  // taken modulo the size
  *DepthAt(0, 0) = 42;
  EXPECT_EQ(view.depthBuffer->data[0], 42);
  SetDrawView(nullptr);
}

}  // namespace
