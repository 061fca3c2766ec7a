// The Choose Language dialog on Qt (offscreen): the entries show in a list in the order given, and the
// row the user picks comes back through OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/choose_language_dialog.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "qt_dialog_fixture.h"

namespace {

class QtChooseLanguageTest : public QtDialogFixture {
 protected:
  QtChooseLanguageTest() : QtDialogFixture("Orvanite Qt Language Test") {}
};

TEST_F(QtChooseLanguageTest, ListShowsTheNamesInOrderAndOkGivesThePickedRow) {
  const std::vector<std::string> names = {"Zulu", "alpha", "Mike"};
  int selection = 0;
  QString caption;
  QStringList rows;
  // Qt reports -1 for no current row, so -2 can only mean the callback never reached the list.
  int shownRow = -2;
  // Queued before Run because Run returns only once the dialog is closed; the callback fires while
  // the dialog is up and works it as a user would. Capturing locals by reference holds because
  // they outlive that call.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      caption = q->windowTitle();
      auto* list = q->findChild<QListWidget*>();
      if (list == nullptr) return;
      for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
      shownRow = list->currentRow();
      // Moves from the initial row 0 to "Mike", so the selection must change from 0 to 2.
      list->setCurrentRow(2);
      for (QPushButton* b : q->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
      return;
    }
  });
  ChooseLanguageDialogUi ui;
  EXPECT_TRUE(ui.Run(names, selection));
  EXPECT_EQ(caption, "Choose Language");
  EXPECT_EQ(rows, (QStringList{"Zulu", "alpha", "Mike"}));
  EXPECT_EQ(shownRow, 0);
  EXPECT_EQ(selection, 2);

  // Cancel leaves the selection alone.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      // Row 1 differs from the 2 kept from the first run, so a cancelled dialog that still wrote
      // its row back would be noticed.
      if (auto* list = q->findChild<QListWidget*>()) list->setCurrentRow(1);
      q->reject();
      return;
    }
  });
  EXPECT_FALSE(ui.Run(names, selection));
  EXPECT_EQ(selection, 2);
}

}  // namespace
