// The UVMap and Project Mapping dialogs on Qt (offscreen): the focus the toolkit gives a control at
// opening is no move of the user's, so opening a dialog and closing it with OK changes no choice:
// "Auto mapping direction and extent" stays ticked, the projection choice stays as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "qt_dialog_fixture.h"
#include "tools/mapping/mapping_commands.h"

namespace {

class QtMappingDialogsTest : public QtDialogFixture {
 protected:
  QtMappingDialogsTest() : QtDialogFixture("Orvanite Qt Mapping Test") {}

  // Opens the dialog and presses its default button (OK) once the toolkit has settled.
  int OpenAndOk(Dialog& d) {
    QTimer::singleShot(200, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        app->PumpPending();
        openedInEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->isDefault()) b->click();
      }
    });
    return d.DoModal();
  }
  bool openedInEdit = false;
};

TEST_F(QtMappingDialogsTest, TheUvMapDialogKeepsAutomaticCheckedThroughOpeningAndOk) {
  CUvMapDialog& d = UvMapDialog();
  for (int opening = 0; opening < 2; ++opening) {
    EXPECT_EQ(OpenAndOk(d), kIdOk) << opening;
    // The toolkit put the focus into the first extent edit, as a user's would enter it.
    EXPECT_TRUE(openedInEdit) << opening;
    EXPECT_EQ(d.automatic, 1) << opening;
    EXPECT_EQ(d.direction, 0) << opening;
  }
}

TEST_F(QtMappingDialogsTest, TheProjectMappingDialogKeepsItsChoiceThroughOpeningAndOk) {
  CProjectMappingDialog& d = ProjectMappingDialog();
  for (int choice : {0, 3}) {
    d.choice = choice;
    EXPECT_EQ(OpenAndOk(d), kIdOk) << choice;
    EXPECT_EQ(d.choice, choice);
  }
}

}  // namespace
