// The Surface Step dialog on Qt (offscreen): the toolkit puts the focus into the U value's edit as
// the dialog opens, which is no move of the user's, so opening it and closing it with OK ticks
// neither direction.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "qt_dialog_fixture.h"
#include "tools/surfaces/surface_dialogs.h"

namespace {

class QtSurfaceDialogsTest : public QtDialogFixture {
 protected:
  QtSurfaceDialogsTest() : QtDialogFixture("Orvanite Qt Surface Dialogs Test") {}
};

TEST_F(QtSurfaceDialogsTest, OpeningSurfaceStepTicksNothing) {
  CSurfaceStepDialog& d = SurfaceStepDialog();
  bool openedInEdit = false;
  for (int opening = 0; opening < 2; ++opening) {
    // OK pressed once the toolkit has settled the dialog and its focus.
    QTimer::singleShot(200, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        app->PumpPending();
        openedInEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->isDefault()) b->click();
      }
    });
    EXPECT_EQ(d.DoModal(), kIdOk) << opening;
    EXPECT_TRUE(openedInEdit) << opening;
    EXPECT_EQ(d.doU, 0) << opening;
    EXPECT_EQ(d.doV, 0) << opening;
    EXPECT_EQ(d.uValue, 8) << opening;
  }
}

}  // namespace
