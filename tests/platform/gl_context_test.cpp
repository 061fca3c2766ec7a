#include "platform/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Channels within one step of rounding.
void ExpectColour(uint32_t actual, int r, int g, int b, const char* where) {
  EXPECT_NEAR(static_cast<int>(ColourRed(actual)), r, 1) << where;
  EXPECT_NEAR(static_cast<int>(ColourGreen(actual)), g, 1) << where;
  EXPECT_NEAR(static_cast<int>(ColourBlue(actual)), b, 1) << where;
}

class OffscreenGL : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display server: the surfaceless platform must do without one.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetOffscreenGLDisabledForTests(false);
  }
  void TearDown() override { SetOffscreenGLDisabledForTests(false); }
};

TEST_F(OffscreenGL, ClearsToAColour) {
  auto gl = OffscreenGLContext::Create(7, 5);
  ASSERT_NE(gl, nullptr) << OffscreenGLFailure();
  glClearColor(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  Canvas canvas;
  gl->ReadColour(canvas);
  ASSERT_EQ(canvas.Width(), 7);
  ASSERT_EQ(canvas.Height(), 5);
  EXPECT_EQ(canvas.CountPixels(MakeColour(200, 100, 50)), 35u);
}

// The shading setup of the views: default light 0 shining from the viewer, depth function GEQUAL with
// the depth cleared to 0 (larger depth is nearer), quads from indexed arrays.
TEST_F(OffscreenGL, LitQuadsWithGreaterOrEqualDepth) {
  const int w = 64, h = 48;
  auto gl = OffscreenGLContext::Create(w, h);
  ASSERT_NE(gl, nullptr) << OffscreenGLFailure();
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glClearDepth(0.0);
  glEnable(GL_NORMALIZE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Left half: a red quad at z = 0.5 facing the viewer. Right half: a green quad at z = -0.5 whose
  // normal leans 60 degrees away from the light. Then a blue quad at z = 0 over the middle, drawn last:
  // it must lose against the red one and win against the green one.
  const float s = std::sqrt(3.0f) / 2.0f;
  const GLfloat vertices[] = {
      -1, -1, 0.5f, 0, -1, 0.5f, 0, 1, 0.5f, -1, 1, 0.5f,    // red
      0, -1, -0.5f, 1, -1, -0.5f, 1, 1, -0.5f, 0, 1, -0.5f,  // green
      -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0,  // blue
  };
  const GLfloat normals[] = {
      0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1,
      s, 0, 0.5f, s, 0, 0.5f, s, 0, 0.5f, s, 0, 0.5f,
      0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1,
  };
  const GLuint indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glNormalPointer(GL_FLOAT, 0, normals);
  const GLfloat red[] = {1, 0, 0, 1}, green[] = {0, 1, 0, 1}, blue[] = {0, 0, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
  glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, indices);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, green);
  glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, indices + 4);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, blue);
  glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, indices + 8);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  Canvas canvas;
  gl->ReadColour(canvas);
  std::vector<float> depth;
  gl->ReadDepth(depth);
  ASSERT_EQ(depth.size(), static_cast<size_t>(w * h));

  // Default material ambient 0.2 under the default global ambient 0.2 gives 0.04 (10 of 255) in every
  // channel; the diffuse part is the material colour times the cosine to the light.
  ExpectColour(canvas.Pixel(4, 4), 255, 10, 10, "red, facing the light");
  ExpectColour(canvas.Pixel(60, 4), 10, 138, 10, "green, at 60 degrees");
  ExpectColour(canvas.Pixel(28, 24), 255, 10, 10, "red wins over the blue drawn later");
  ExpectColour(canvas.Pixel(36, 24), 10, 10, 255, "blue wins over the green");

  // Depth (z + 1) / 2, read bottom row first: canvas row y is depth row h - 1 - y.
  auto depthAt = [&](int x, int y) { return depth[static_cast<size_t>((h - 1 - y) * w + x)]; };
  EXPECT_NEAR(depthAt(4, 4), 0.75f, 1e-5f);
  EXPECT_NEAR(depthAt(60, 4), 0.25f, 1e-5f);
  EXPECT_NEAR(depthAt(36, 24), 0.5f, 1e-5f);

  // The colour rows come top-down: a pixel set at the bottom-left in OpenGL shows at the last row.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  gl->ReadColour(canvas);
  EXPECT_EQ(canvas.Pixel(0, h - 1), 0x00FFFFFFu);
  EXPECT_NE(canvas.Pixel(0, 0), 0x00FFFFFFu);
}

TEST_F(OffscreenGL, EveryContextStartsFromTheDefaultState) {
  for (int frame = 0; frame < 3; ++frame) {
    auto gl = OffscreenGLContext::Create(16, 16);
    ASSERT_NE(gl, nullptr) << OffscreenGLFailure();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << frame;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << frame;
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LESS) << frame;
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f) << frame;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 16);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    // Leave state behind for the next frame to not see.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    const GLfloat red[] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
  }
}

TEST_F(OffscreenGL, FailureIsReportedOnceAndCallersGetNull) {
  int reports = 0;
  SetOffscreenGLFailureHandler([&](const std::string&) { ++reports; });
  SetOffscreenGLDisabledForTests(true);
  EXPECT_EQ(OffscreenGLContext::Create(8, 8), nullptr);
  EXPECT_EQ(OffscreenGLContext::Create(8, 8), nullptr);
  EXPECT_FALSE(OffscreenGLAvailable());
  EXPECT_FALSE(OffscreenGLFailure().empty());
  EXPECT_EQ(reports, 1);
  SetOffscreenGLDisabledForTests(false);
  SetOffscreenGLFailureHandler(nullptr);
  EXPECT_TRUE(OffscreenGLAvailable());
  EXPECT_NE(OffscreenGLContext::Create(8, 8), nullptr);
  EXPECT_EQ(OffscreenGLContext::Create(0, 8), nullptr);
  EXPECT_TRUE(OffscreenGLAvailable());  // a bad size is no failure of OpenGL
}

// A frame that polls for an abort lets another view paint with its own context inside; when that frame
// is done the outer one draws on and reads its own picture, not the inner one's (nor nothing).
TEST_F(OffscreenGL, NestedFramesEachKeepTheirOwnContext) {
  auto outer = OffscreenGLContext::Create(6, 4);
  ASSERT_NE(outer, nullptr) << OffscreenGLFailure();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  {
    auto inner = OffscreenGLContext::Create(5, 3);
    ASSERT_NE(inner, nullptr);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Canvas canvas;
    inner->ReadColour(canvas);
    EXPECT_EQ(canvas.CountPixels(MakeColour(0, 255, 0)), 15u);
    {
      // A guard around a pump that may switch contexts brings the inner one back.
      CurrentGLContextGuard guard;
      auto third = OffscreenGLContext::Create(2, 2);
      ASSERT_NE(third, nullptr);
      third->MakeCurrent();
    }
    glClearColor(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    inner->ReadColour(canvas);
    EXPECT_EQ(canvas.CountPixels(MakeColour(0, 0, 255)), 1u);
    EXPECT_EQ(canvas.CountPixels(MakeColour(0, 255, 0)), 14u);
  }
  // The outer context is current again, with its own state (no scissor) and its own picture.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  Canvas canvas;
  outer->ReadColour(canvas);
  EXPECT_EQ(canvas.CountPixels(MakeColour(255, 0, 0)), 24u);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  outer->ReadColour(canvas);
  EXPECT_EQ(canvas.CountPixels(MakeColour(255, 255, 255)), 24u);
}

// The failure handler shows a message box; its pump may paint a view that asks for a context again.
// That must come back null, not lock the display a second time.
TEST_F(OffscreenGL, FailureHandlerThatAsksForAContextDoesNotDeadlock) {
  int reports = 0;
  bool innerNull = false;
  SetOffscreenGLFailureHandler([&](const std::string&) {
    ++reports;
    innerNull = OffscreenGLContext::Create(8, 8) == nullptr && !OffscreenGLAvailable();
  });
  SetOffscreenGLDisabledForTests(true);
  std::promise<bool> finished;
  std::future<bool> result = finished.get_future();
  std::thread worker([&finished] { finished.set_value(OffscreenGLContext::Create(8, 8) == nullptr); });
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    worker.detach();
    FAIL() << "the failure handler deadlocked on the display lock";
  }
  worker.join();
  EXPECT_TRUE(result.get());
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(innerNull);
  SetOffscreenGLFailureHandler(nullptr);
}

}  // namespace
