// A design of the running program with one top view (X to the right, Y up) of a size the test
// chooses, 501 x 501 by default: at zoom 1 ten pixels per unit, the origin at pixel (250, 250) and a
// grid step of 0.5. The mouse goes through the real message path (ViewDriver).
#pragma once

#include <memory>
#include <string>

#include "tools/tool_in_view.h"
#include "view/view_test_support.h"

// The point equals (x, y, z) within the tolerance in each coordinate.
inline void ExpectPoint(Vec3 p, double x, double y, double z, double tolerance = 1e-4) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

class InputViewTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
    SizeView(501, 501);
  }
  // The view's client size, the top view at zoom 1 about the origin.
  void SizeView(int width, int height) {
    view->SetWindowRect(Rect{0, 0, width, height});
    app->RunUntilIdle();
    view->SetStandardView(3);
    view->zoomScale = 1.0f;
    view->Redraw();
    app->RunUntilIdle();
  }
  // The model point under a pixel in the view's plane through the origin.
  Vec3 ModelAt(int x, int y) {
    view->ApplyProjection();
    Vec3 p;
    ScreenToPlanePoint(2, static_cast<float>(x), static_cast<float>(y), p);
    return p;
  }
  ViewDriver Mouse() { return In(view); }
  // A picked line from a to b through the one road for new objects (its creation is an undo step).
  CCurveObject* AddLine(Vec3 a, Vec3 b) {
    auto* line = AddNewObject(std::unique_ptr<CCurveObject>(MakeLine(a, b)));
    BeginUndoStep();
    RedrawAllViews();
    app->RunUntilIdle();
    return line;
  }
  // The status bar's last text.
  std::string Status() { return shell->statusTexts.empty() ? std::string() : shell->statusTexts.back(); }

  COrvaView* view = nullptr;
};
