// The model library browser and the colour swatch on Qt (offscreen): the shipped library's tree and
// first thumbnail as the dialog shows them, and the swatch's outline pressed and released.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/color_config_dialog.h"
#include "app/model_library.h"
#include "app/settings.h"
#include "app/settings_dialogs.h"
#include "qt_dialog_fixture.h"

namespace {

// Checks the colour swatch, the model library browser and the grid dialog by grabbing pixels and
// reading widget states. The swatch's dialog is opened modeless and examined directly. The other
// two are opened by commands that return only when their dialog closes, so a timer queued
// beforehand reads the widgets into locals and closes the dialog, and the expectations run
// afterwards. The fixture resets the library dialog before and after each test, and the settings
// after it.
class QtLibraryColoursTest : public QtDialogFixture {
 protected:
  QtLibraryColoursTest() : QtDialogFixture("Orvanite Qt Library Test") {}
  void SetUp() override {
    QtDialogFixture::SetUp();
    ResetModelLibraryDialog();
  }
  void TearDown() override {
    ResetModelLibraryDialog();
    ResetSettings();
    QtDialogFixture::TearDown();
  }
};

TEST_F(QtLibraryColoursTest, APressedSwatchShowsThreeWhitePixelsFromEachEdgeAndAReleasedOneBlack) {
  const QColor colour(200, 100, 50);
  CColorConfigDialog d;
  d.back.SetColour(MakeColour(200, 100, 50));
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  auto* swatch = qobject_cast<QPushButton*>(QtDialogBackend::ControlWidget(*d.Control(kBackSwatchId)));
  ASSERT_NE(swatch, nullptr);
  // setDown changes the look without emitting clicked, so nothing acts on the press. grab() paints
  // the button on the spot, so no events need processing between the two pictures.
  swatch->setDown(true);
  QImage pressed = swatch->grab().toImage();
  swatch->setDown(false);
  QImage released = swatch->grab().toImage();
  const int w = pressed.width(), h = pressed.height(), mx = w / 2, my = h / 2;
  // Leaves room for three white pixels at both ends with colour between: at a width of 9, columns
  // 0 to 2 and 6 to 8 are white and 3 to 5 show the colour.
  ASSERT_GT(w, 8);
  ASSERT_GT(h, 8);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pressed.pixelColor(i, my), QColor(Qt::white)) << i;
    EXPECT_EQ(pressed.pixelColor(w - 1 - i, my), QColor(Qt::white)) << i;
    EXPECT_EQ(pressed.pixelColor(mx, i), QColor(Qt::white)) << i;
    EXPECT_EQ(pressed.pixelColor(mx, h - 1 - i), QColor(Qt::white)) << i;
  }
  // Index 3 from the left and w - 4 from the right are the first pixels inside the white band, so
  // these lines fix its width at exactly three.
  EXPECT_EQ(pressed.pixelColor(3, my), colour);
  EXPECT_EQ(pressed.pixelColor(w - 4, my), colour);
  EXPECT_EQ(pressed.pixelColor(mx, 3), colour);
  EXPECT_EQ(pressed.pixelColor(mx, h - 4), colour);
  EXPECT_EQ(released.pixelColor(0, my), QColor(Qt::black));
  EXPECT_EQ(released.pixelColor(w - 1, my), QColor(Qt::black));
  EXPECT_EQ(released.pixelColor(mx, 0), QColor(Qt::black));
  EXPECT_EQ(released.pixelColor(mx, h - 1), QColor(Qt::black));
  EXPECT_EQ(released.pixelColor(1, my), colour);
  EXPECT_EQ(released.pixelColor(mx, h - 2), colour);
  d.DestroyDialog();
}

TEST_F(QtLibraryColoursTest, TheDatabaseDialogShowsTheShippedRingsWithTheirThumbnails) {
  // A global setting, put back by the ResetSettings call in TearDown.
  g_settings.DirDataBase = ORVANITE_SOURCE_DATA_DIR "/database";
  QString top, child, current, title;
  QSize iconSize;
  bool iconDrawn = false;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      if (auto* tree = dialog->findChild<QTreeWidget*>()) {
        if (tree->topLevelItemCount() > 0) {
          top = tree->topLevelItem(0)->text(0);
          if (tree->topLevelItem(0)->childCount() > 0) child = tree->topLevelItem(0)->child(0)->text(0);
        }
        if (tree->currentItem()) current = tree->currentItem()->text(0);
      }
      if (auto* list = dialog->findChild<QListWidget*>(); list && list->currentItem()) {
        title = list->currentItem()->text();
        iconSize = list->iconSize();
        // A missing icon gives a null image, which is ruled out before its pixels are read. A
        // transparent pixel would not equal opaque white, so both samples must really have been
        // painted.
        QImage icon = list->currentItem()->icon().pixmap(list->iconSize()).toImage();
        iconDrawn = !icon.isNull() && icon.pixelColor(0, 0) == QColor(Qt::white) &&
                    icon.pixelColor(50, 50) == QColor(Qt::white);
      }
      dialog->reject();
    }
  });
  ModelLibraryCommand();
  EXPECT_EQ(top, "Rings");
  EXPECT_EQ(child, "Rings1");
  // The selection at opening is the first child folder, not its parent.
  EXPECT_EQ(current, "Rings1");
  EXPECT_EQ(title, "001");
  EXPECT_EQ(iconSize, QSize(kThumbnailSize, kThumbnailSize));
  EXPECT_TRUE(iconDrawn);
}

TEST_F(QtLibraryColoursTest, TheGridDialogOpensWithoutFocusInTheSpacingSoNoGridStaysChosen) {
  // The first opening must not start from a choice left by another test.
  ResetSettingsDialogs();
  // -1 means that the second opening never got as far as reading the widgets.
  int noGrid = -1, focus = -1;
  for (int opening = 0; opening < 2; ++opening) {
    // Opening 0 chooses and accepts, opening 1 only looks at what was kept and cancels.
    QTimer::singleShot(200, [&, opening] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        if (opening == 0) {
          // "No grid", accepted with OK.
          const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
          if (radios.size() == 2) radios[1]->click();  // "No grid"
          // Runs work queued by the click before OK is pressed, so a late reaction to a focus
          // change would show in the result.
          app->PumpPending();
          for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault()) b->click();
        } else {
          app->PumpPending();
          const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
          if (radios.size() == 2) noGrid = radios[1]->isChecked();
          focus = dialog->findChild<QLineEdit*>() && dialog->findChild<QLineEdit*>()->hasFocus();
          dialog->reject();
        }
      }
    });
    GridSettingCommand();
  }
  // Choosing "No grid" is stored as a spacing of zero.
  EXPECT_EQ(g_gridSpacing, 0.0f);
  EXPECT_EQ(noGrid, 1);
  EXPECT_EQ(focus, 0);
  // The fixture's TearDown does not reset these dialogs, so the choice would otherwise reach later
  // tests.
  ResetSettingsDialogs();
}

}  // namespace
