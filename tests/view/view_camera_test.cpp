// The camera: zoom and grid steps, the dirty rectangle, rotation and axes, the feedback refresh over
// the saved window image and the routing of mouse input to the active tool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/scene_model.h"
#include "view/view_camera.h"
#include "view_test_support.h"

namespace {

TEST(GridStep, FollowsTheZoomAndEndsForEveryInput) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float zoom, step;
  } cases[] = {
      {1.0f, 0.5f}, {0.2f, 1.0f}, {0.15f, 5.0f}, {0.002f, 10.0f}, {1000.0f, 0.001f}, {0.0f, 0.0f},
      {0.04f, 5.0f}, {20.0f, 0.01f},
      // Zooms a runaway wheel could leave: an endless loop before, the end of the range now.
      {inf, 0.001f}, {1e-40f, 10.0f}, {std::numeric_limits<float>::max(), 0.001f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GridStep(c.zoom), c.step) << c.zoom;
  const float step = GridStep(nan);
  EXPECT_TRUE(step >= 0.001f && step <= 10.0f);
}

TEST(ScaleZoom, StopsAtTheBoundsWithoutClampingAndStaysFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float zoom, factor, expected;
  } cases[] = {
      {"below the lower bound, zooming out is ignored", 0.0009f, 0.5f, 0.0009f},
      {"below the lower bound, zooming in works", 0.0009f, 2.0f, 0.0018f},
      {"one step may overshoot the upper bound", 999.0f, 1.1f, 1098.9f},
      {"above it, zooming in is ignored", 1098.9f, 1.1f, 1098.9f},
      {"above it, zooming out works", 1098.9f, 0.5f, 549.45f},
      // A wheel turned 931 notches at once gives 1.1^931, which a float cannot hold.
      {"an infinite factor", 1.0f, std::pow(1.1f, 931.0f), 1.0f},
      {"a factor of zero", 1.0f, 0.0f, 1.0f},
      {"a factor that is not a number", 1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f},
      {"a factor that would overflow", 900.0f, std::numeric_limits<float>::max(), 900.0f},
  };
  EXPECT_EQ(std::pow(1.1f, 931.0f), inf);
  for (const auto& c : cases) {
    CViewCamera camera;
    camera.zoomScale = c.zoom;
    camera.gridStep = GridStep(c.zoom);
    camera.ScaleZoom(c.factor);
    EXPECT_FLOAT_EQ(camera.zoomScale, c.expected) << c.name;
    EXPECT_FLOAT_EQ(camera.gridStep, GridStep(camera.zoomScale)) << c.name;
  }
}

TEST(CameraDirtyRect, GrowsWithinTheViewportAndStartsEmptyWhenMissed) {
  CViewCamera camera;
  camera.Resize(100, 80);
  camera.AddDirtyRect(200, 10, 300, 20);  // wholly outside on a fresh camera
  EXPECT_EQ(camera.dirtyRectSet, 1);
  EXPECT_EQ(std::vector<int>(camera.dirtyRect, camera.dirtyRect + 4), (std::vector<int>{0, 0, 0, 0}));
  camera.AddDirtyRect(10, 10, 20, 20);  // replaces the empty rectangle
  camera.AddDirtyRect(-50, -50, -1, -1);  // misses: ignored
  camera.AddDirtyRect(5, 30, 15, 40);  // grows to the union
  EXPECT_EQ(std::vector<int>(camera.dirtyRect, camera.dirtyRect + 4), (std::vector<int>{5, 10, 20, 40}));
}

TEST(CameraAxes, SetAxesWritesOneSignedElementPerRowAndRotateTurnsThePictureCounterClockwise) {
  CViewCamera camera;
  camera.SetAxes(0, 2, 1, 1, 1, -1);  // front
  Matrix4 front;
  for (int k = 0; k < 16; ++k) front[k] = 0;
  front[0] = 1;   // world x: screen x
  front[9] = 1;   // world z: screen y
  front[6] = -1;  // world y: away from the viewer
  front[15] = 1;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(camera.worldToView[k], front[k]) << k;
  camera.SetAxes(1, 2, 0, -1, 1, -1);  // left
  EXPECT_EQ(camera.worldToView[4], -1);
  EXPECT_EQ(camera.worldToView[9], 1);
  EXPECT_EQ(camera.worldToView[2], -1);

  // A top view turned by a positive angle about the screen's z axis: world x on screen turns from
  // pointing right towards pointing up (the picture turns counter-clockwise; screen y grows down).
  ResetDrawContext();
  camera.SetAxes(0, 1, 2, 1, 1, 1);
  camera.Resize(101, 101);
  camera.zoomScale = 1;
  camera.Rotate(0.3f, 2);
  camera.ApplyProjection();
  Vec3 centre = TransformPoint(Vec3(0, 0, 0), GetComposedMatrix());
  Vec3 x = TransformPoint(Vec3(1, 0, 0), GetComposedMatrix());
  EXPECT_NEAR(std::atan2(-(x.y - centre.y), x.x - centre.x), 0.3, 1e-5);
  camera.RotateDegrees(-0.3f / 0.017453292519943295f, 2);
  EXPECT_NEAR(camera.worldToView[0], 1, 1e-6);
  EXPECT_NEAR(camera.worldToView[1], 0, 1e-6);

  camera.zoomScale = 2;
  camera.Pan(4, -2, 1);
  EXPECT_FLOAT_EQ(camera.worldToView[12], 2);
  EXPECT_FLOAT_EQ(camera.worldToView[13], -1);
  EXPECT_FLOAT_EQ(camera.worldToView[14], 0.5);
  ResetDrawContext();
}

// A camera that writes its window operations into the log and can be hidden.
class LoggingCamera : public CViewCamera {
 public:
  explicit LoggingCamera(std::vector<std::string>* log) : log_(log) {}
  void SaveWindowImage() override { log_->push_back("save"); }
  void RestoreWindowImage() override { log_->push_back("restore"); }
  bool IsVisible() override { return visible; }
  bool visible = true;

 private:
  std::vector<std::string>* log_;
};

class RefreshTest : public ViewStateTest {
 protected:
  std::vector<std::string> log;
  LoggingCamera camera{&log};
  // The base and command slots own their tools: these are handed over when a test installs them.
  std::unique_ptr<RecordingTool> baseOwned{MakeTool<RecordingTool>("base", &log)};
  std::unique_ptr<RecordingTool> topOwned{MakeTool<RecordingTool>("top", &log)};
  RecordingTool& base = *baseOwned;
  RecordingTool& top = *topOwned;
};

TEST_F(RefreshTest, ModesDrawAndEraseTheFeedbackOverTheSavedImage) {
  g_baseTool = std::move(baseOwned);
  camera.mouseButtons = 1;
  const struct {
    const char* name;
    int startState;
    std::vector<int> modes;
    std::vector<std::string> expected;
    int endState;
  } cases[] = {
      {"0 then 0: restore, then draw again", 0, {0, 0}, {"restore", "base FF0000 1"}, 0},
      {"-2 erases and counts as drawn, so 0 erases again", 0, {-2, 0}, {"restore", "restore"}, 1},
      {"2 saves a fresh image and draws", 1, {2}, {"save", "base FF0000 1"}, 0},
      {"1 draws once more over the screen", 0, {1}, {"base FF0000 1"}, 0},
      {"a state to re-establish saves first", -1, {1}, {"save", "base FF0000 1"}, 0},
      {"a state to re-establish only toggles with 0", -1, {0}, {"restore"}, 1},
  };
  for (const auto& c : cases) {
    log.clear();
    camera.feedbackState = c.startState;
    for (int mode : c.modes) camera.Refresh(mode);
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_EQ(camera.feedbackState, c.endState) << c.name;
  }
}

TEST_F(RefreshTest, ATopToolDrawsInDarkBlueAndTheBaseToolUnderItRests) {
  g_baseTool = std::move(baseOwned);
  g_commandTool = std::move(topOwned);
  camera.mouseButtons = 1;
  camera.Refresh(2);
  EXPECT_EQ(log, (std::vector<std::string>{"save", "top 880000 1", "base FF0000 0"}));
  log.clear();
  camera.Refresh(0);  // erases the top tool's feedback; the base tool is drawn again at rest
  EXPECT_EQ(log, (std::vector<std::string>{"restore", "base FF0000 0"}));
  log.clear();
  g_overrideTool = &top;  // the override tool comes before the command tool
  topOwned.reset(static_cast<RecordingTool*>(g_commandTool.release()));
  camera.Refresh(0);
  EXPECT_EQ(log, (std::vector<std::string>{"top 880000 1", "base FF0000 0"}));
}

TEST_F(RefreshTest, NoToolsOnlySavesAndAHiddenViewDoesNothing) {
  CViewCamera other;
  SetCurrentCamera(&other);
  camera.Refresh(2);
  EXPECT_EQ(log, (std::vector<std::string>{"save"}));
  EXPECT_EQ(g_currentCamera, &other);  // current only for the call

  g_baseTool = std::move(baseOwned);
  camera.visible = false;
  camera.feedbackState = 1;
  log.clear();
  for (int mode : {0, 1, 2, -2}) camera.Refresh(mode);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(camera.feedbackState, 1);

  // A base tool bound to another camera is not this view's.
  camera.visible = true;
  // (It belongs to another design, so making this camera current does not bind it here.)
  CSceneModel elsewhere;
  base.ownerModel = &elsewhere;
  base.boundCamera = &other;
  SetCurrentCamera(nullptr);
  camera.Refresh(2);
  EXPECT_EQ(log, (std::vector<std::string>{"save"}));
}

TEST_F(RefreshTest, MouseInputReachesTheActiveToolWithTheButtonState) {
  g_baseTool = std::move(baseOwned);
  camera.Resize(100, 100);
  camera.OnLButtonDown(1, 10, 20);
  camera.OnLButtonDown(1, 11, 21);  // still counted as down: ignored
  camera.OnMouseMove(0, 12, 22);    // the held button goes into the flags
  g_overrideTool = &top;
  camera.OnLButtonUp(0, 13, 23);
  camera.OnLButtonDblClk(1, 14, 24);
  EXPECT_EQ(log, (std::vector<std::string>{"base ldown 1 10 20 buttons 1", "base move 1 12 22 buttons 1",
                                           "top lup 0 13 23 buttons 0", "top ldbl 1 14 24 buttons 0"}));
  EXPECT_EQ(g_currentCamera, &camera);  // a double-click makes the camera current
  EXPECT_EQ(camera.mouseButtons, 0);
}

}  // namespace
