// The materials browser on Qt (offscreen): the shipped materials with the thumbnails the generator
// rendered for them, as the dialog shows them on the first start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/materials_dialog.h"
#include "app/settings.h"
#include "platform/image24.h"
#include "qt_dialog_fixture.h"
#include "view/bmp_file.h"

namespace {

class QtMaterialsTest : public QtDialogFixture {
 protected:
  QtMaterialsTest() : QtDialogFixture("Orvanite Qt Materials Test") {}
  void SetUp() override {
    QtDialogFixture::SetUp();
    ResetMaterialDialogs();
  }
  void TearDown() override {
    ResetMaterialDialogs();
    ResetSettings();
    QtDialogFixture::TearDown();
  }
};

TEST_F(QtMaterialsTest, TheBrowserShowsTheShippedMaterialsWithTheirThumbnails) {
  g_settings.DirMaterial = ORVANITE_SOURCE_DATA_DIR "/material";
  Image24 gold;
  ASSERT_EQ(ReadBmpFile(ORVANITE_SOURCE_DATA_DIR "/material/Gold.bmp", gold), 1);
  // A pixel of the ball below its highlight, counted from the top.
  const uint8_t* shipped = gold.pixels + static_cast<size_t>(99 - 75) * static_cast<size_t>(gold.rowBytes) + 3 * 50;
  const QColor expected(shipped[2], shipped[1], shipped[0]);
  FreeImage24(gold);
  QString root, current, title;
  int topLevelChildren = -1, items = -1;
  QColor corner, ball;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      if (auto* tree = dialog->findChild<QTreeWidget*>(); tree && tree->topLevelItemCount() > 0) {
        root = tree->topLevelItem(0)->text(0);
        topLevelChildren = tree->topLevelItem(0)->childCount();
        if (tree->currentItem()) current = tree->currentItem()->text(0);
      }
      if (auto* list = dialog->findChild<QListWidget*>(); list && list->currentItem()) {
        items = list->count();
        title = list->currentItem()->text();
        QImage icon = list->currentItem()->icon().pixmap(list->iconSize()).toImage();
        if (!icon.isNull()) {
          corner = icon.pixelColor(0, 0);
          ball = icon.pixelColor(50, 75);
        }
      }
      dialog->reject();
    }
  });
  EXPECT_FALSE(BrowseMaterials().has_value());
  EXPECT_EQ(root, "material");  // the folder's name
  EXPECT_EQ(topLevelChildren, 0);  // the texture folder is not offered
  EXPECT_EQ(current, "material");
  EXPECT_EQ(items, 10);
  EXPECT_EQ(title, "Gold");
  EXPECT_EQ(corner, QColor(Qt::white));
  EXPECT_EQ(ball, expected);
  EXPECT_NE(ball, QColor(Qt::white));
}

}  // namespace
