// Numbers typed into the modelling dialogs are read whole: a text that is only partly a number, no
// number, or one out of the field's range brings the range message, the dialog stays open, and the
// design is left as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "tools/curves/block_dialog.h"
#include "tools/curves/curve_dialogs.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_dialogs.h"

namespace {

class TypedNumbersTest : public InputViewTest {
 protected:
  int ObjectCount() {
    int n = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) ++n;
    return n;
  }
};

TEST_F(TypedNumbersTest, ATextNotWhollyANumberOfItsRangeIsRefusedAndTheDialogStays) {
  // A picked curve of 4 points: Divide Curves would replace it, Block would use it.
  auto curve = std::make_unique<CCurveObject>();
  const std::vector<Vec3> square = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 0)};
  curve->SetPoints(4, square.data());
  curve->closed = 1;
  CCurveObject* picked = AddNewObject(std::move(curve));
  ASSERT_NE(picked, nullptr);

  struct Case {
    int command, dialog, control;
    const char* text;
    const char* message;
  };
  const char* const divide = "Please enter an integer between 1 and 99.";
  const char* const count = "Please enter an integer between 3 and 10000.";
  const char* const number = "Please enter a number.";
  const Case cases[] = {
      {7103, kDivideCurvesDialogId, kDivideNumberListId, "2.5", divide},
      {7103, kDivideCurvesDialogId, kDivideNumberListId, "3x", divide},
      {7103, kDivideCurvesDialogId, kDivideNumberListId, "1e1", divide},
      {8120, kDivideSurfaceDialogId, kDivideSurfaceListId, "2.5", divide},
      {8120, kDivideSurfaceDialogId, kDivideSurfaceListId, "3x", divide},
      {8120, kDivideSurfaceDialogId, kDivideSurfaceListId, "1e1", divide},
      {7020, kLineDialogId, kCurveListId, "nan", number},
      {7020, kLineDialogId, kCurveListId, "inf", number},
      {7020, kLineDialogId, kCurveListId, "1e308", number},
      {7020, kLineDialogId, kCurveListId, "1e39", number},
      {7020, kLineDialogId, kCurveListId, "abc", number},
      {7020, kLineDialogId, kCurveListId, "45deg", number},
      {7021, kCircleDialogId, kCurveListId, "6x", count},
      {7021, kCircleDialogId, kCurveListId, "6.5", count},
      {7022, kPolygonDialogId, kCurveListId, "4 sides", count},
      // The helix's own bound, 10000 segments, stated for its CVs per turn (1 turn by default).
      {7023, kHelixDialogId, kCurveFirstEditId + 4, "1000000", "Please enter a number between 0 and 10000."},
      {7023, kHelixDialogId, kCurveFirstEditId + 4, "10001", "Please enter a number between 0 and 10000."},
      {9010, kBlockDialogId, kBlockThicknessEditId, "1.5mm", number},
      {9010, kBlockDialogId, kBlockRadiusEditId, "nan", number},
  };
  const int objects = ObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app->backend.messageBoxTexts.clear();
    app->backend.messageBoxAnswers = {kIdOk};
    bool stillOpen = false;
    int focus = 0;
    app->dialogs.Expect(c.dialog)
        .SetText(c.control, c.text)
        .Ok()
        .Call([&](Dialog& d) {
          stillOpen = !d.Ended();
          focus = d.FocusId();
        })
        .Cancel();
    Command(c.command);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focus, c.control);
    ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(app->backend.messageBoxTexts[0], c.message);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(picked->state, kStatePicked);
    EXPECT_EQ(picked->pointCount(), 4);
  }
}

// The bounds are the bounds: a helix of exactly 10000 segments is made.
TEST_F(TypedNumbersTest, AHelixAtItsBoundIsMade) {
  app->dialogs.Expect(kHelixDialogId).SetText(kCurveFirstEditId + 4, "10000").Ok();
  Command(7023);
  CCurveObject* helix = nullptr;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state >= 0) helix = static_cast<CCurveObject*>(o);
  ASSERT_NE(helix, nullptr);
  EXPECT_EQ(helix->pointCount(), 10001);
}

}  // namespace
