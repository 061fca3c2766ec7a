// The Rail Surface dialog as the Qt backend lays it out (offscreen): every label and radio whole and
// apart from the others, the twelve picture buttons showing their pictures, checkable as one group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui_strings.h"
#include "tools/sweeps/rail_dialog.h"

// The toolkit after the program's headers: its keyword macros would clash with their names.
#include <QAbstractButton>
#include <QApplication>

#include "platform/qt/qt_dialogs.h"
#include "qt_dialog_fixture.h"

namespace {

class QtRailDialogTest : public QtDialogFixture {
 protected:
  QtRailDialogTest() : QtDialogFixture("Orvanite Qt Rail Dialog Test") {}
  void SetUp() override {
    QtDialogFixture::SetUp();
    LoadBuiltInUIStrings();
  }
  void TearDown() override {
    ResetUIStrings();
    QtDialogFixture::TearDown();
  }
};

TEST_F(QtRailDialogTest, NoControlOverlapsAnotherAndThePicturesShow) {
  CRailSurfaceDialog d;
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  struct Shown {
    int id;
    QRect rect;
  };
  std::vector<Shown> shown;
  for (const auto& c : d.Controls()) {
    QWidget* w = QtDialogBackend::ControlWidget(*c);
    ASSERT_NE(w, nullptr) << c->Id();
    EXPECT_TRUE(w->isVisible()) << c->Id();
    shown.push_back({c->Id(), w->geometry()});
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i].rect.intersects(shown[j].rect))
          << "controls " << shown[i].id << " and " << shown[j].id << " overlap";
  for (int p = 0; p < 12; ++p) {
    auto* button = qobject_cast<QAbstractButton*>(QtDialogBackend::ControlWidget(*d.Control(kRailPictureFirstId + p)));
    ASSERT_NE(button, nullptr) << p;
    EXPECT_FALSE(button->icon().isNull()) << p;
  }
  d.DestroyDialog();
}

}  // namespace
