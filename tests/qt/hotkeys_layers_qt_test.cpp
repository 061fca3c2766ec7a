// Hotkeys and layers on Qt (offscreen): the bindings shown in the menu bar's actions after start-up,
// a Ctrl binding of a punctuation key whose press types a control code, and the Layers dialog's rows
// and swatches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/hotkeys.h"
#include "app/layer_table.h"
#include "app/layers_dialog.h"
#include "app/menus.h"
#include "app/shell.h"
#include "platform/profile.h"
#include "platform/qt/qt_backend.h"
#include "qt_dialog_fixture.h"

namespace {

class QtHotkeysLayersTest : public QtDialogFixture {
 protected:
  QtHotkeysLayersTest() : QtDialogFixture("Orvanite Qt Hotkeys Test") {}
  void SetUp() override {
    QtDialogFixture::SetUp();
    ResetHotkeys();
    ResetLayerTable();
  }
  void TearDown() override {
    ResetHotkeys();
    ResetLayerTable();
    QtDialogFixture::TearDown();
  }
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      app->GetBackend().WaitForInput(0);
      app->PumpPending();
    }
  }
};

TEST_F(QtHotkeysLayersTest, StartUpShowsTheBindingsInTheMenuActions) {
  MainFrame* frame = app->GetMainFrame();
  MenuBuildInput input;
  input.programFolder = GetProgramDirectory();
  BuildFrameMenus(*frame, input);
  std::remove((GetProgramDirectory() + "hotkeys").c_str());
  LoadAndShowHotkeys();
  frame->Show(true);
  backend->MainWindow()->show();
  Settle();
  QList<QAction*> top = backend->MainWindow()->menuBar()->actions();
  ASSERT_FALSE(top.empty());
  ASSERT_NE(top[0]->menu(), nullptr);
  QList<QAction*> fileItems = top[0]->menu()->actions();
  ASSERT_FALSE(fileItems.empty());
  EXPECT_EQ(fileItems[0]->text(), "&New\tCtrl+N");
}

TEST(QtTypedCharacters, CtrlWithPunctuationTypesTheKeysOwnCharacter) {
  struct Case {
    int key;
    bool ctrl;
    QString text;
    std::u32string typed;
  };
  const Case cases[] = {
      {Qt::Key_BracketLeft, true, QString(QChar(0x1B)), U"["},
      {Qt::Key_QuoteLeft, true, QString(), U"`"},
      {Qt::Key_Minus, true, QString(QChar(0x1F)), U"-"},
      {Qt::Key_Question, true, QString(QChar(0x7F)), U"?"},
      {Qt::Key_Semicolon, true, ";", U";"},
      {Qt::Key_N, true, QString(QChar(0x0E)), U"\x0e"},     // letters keep their control codes
      {Qt::Key_BracketLeft, false, "[", U"["},
      {Qt::Key_Escape, false, QString(QChar(0x1B)), U"\x1b"},
      {Qt::Key_2, true, QString(), U""},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedCharacters(c.key, c.ctrl, c.text), c.typed) << c.key;
}

TEST_F(QtHotkeysLayersTest, CtrlBracketWithAControlCodeTextFiresItsBinding) {
  MainFrame* frame = app->GetMainFrame();
  std::vector<int> commands;
  frame->MapCommandRange(1, 65535, [&](int id) { commands.push_back(id); });
  SetActiveHotkeys({{kAccelControl, 39, 3101}});  // Ctrl+"["
  frame->Show(true);
  backend->MainWindow()->show();
  Settle();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketLeft, Qt::ControlModifier, QString(QChar(0x1B)));
  QApplication::sendEvent(backend->MainWindow(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_BracketLeft, Qt::ControlModifier, QString(QChar(0x1B)));
  QApplication::sendEvent(backend->MainWindow(), &release);
  Settle();
  EXPECT_EQ(commands, std::vector<int>{3101});
}

TEST_F(QtHotkeysLayersTest, LayersDialogShowsTwentyRowsWithSwatchesInTheLayerColours) {
  MenuBuildInput input;  // the UI texts, as start-up builds them
  input.programFolder = GetProgramDirectory();
  BuildFrameMenus(*app->GetMainFrame(), input);
  MemoryProfile fresh;
  LoadLayerSettings(fresh);
  int names = 0;
  std::vector<QRgb> centres;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      for (QLineEdit* edit : q->findChildren<QLineEdit*>())
        if (edit->text().startsWith("Layer ")) ++names;
      std::vector<QPushButton*> swatches;
      for (QPushButton* b : q->findChildren<QPushButton*>())
        if (b->text().isEmpty()) swatches.push_back(b);
      std::sort(swatches.begin(), swatches.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
      for (QPushButton* b : swatches) {
        QImage image = b->grab().toImage();
        centres.push_back(image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF);
      }
      q->reject();
      return;
    }
  });
  ObjectLayersCommand();
  EXPECT_EQ(names, 20);
  ASSERT_EQ(centres.size(), 20u);
  for (int k = 0; k < kLayerCount; ++k) {
    uint32_t c = g_layerColors[k];
    QRgb expected = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
    EXPECT_EQ(centres[static_cast<size_t>(k)], expected) << k;
  }
}

}  // namespace
