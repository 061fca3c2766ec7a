// Hotkeys and layers on Qt (offscreen): the bindings shown in the menu bar's actions after start-up,
// a Ctrl binding of a punctuation key whose press types a control code, the Layers dialog's rows and
// swatches, and a layer hidden in that dialog leaving the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "app/hotkeys.h"
#include "app/layer_table.h"
#include "app/layers_dialog.h"
#include "app/menus.h"
#include "app/orva_doc.h"
#include "app/shell.h"
#include "model/gem_library.h"
#include "model/object_list.h"
#include "model/type_registry.h"
#include "platform/profile.h"
#include "platform/qt/qt_backend.h"
#include "qt_dialog_fixture.h"
#include "view/orva_view.h"

namespace {

// Drives hotkeys and layers through real Qt widgets and checks what the user would see: menu
// texts, fired commands, swatch pixels and the drawn view. The bindings and the layer table are
// shared by the whole process, so the fixture resets them before and after each test. Tests that
// look at the main window build or map what they need, show the frame and call Settle before
// reading anything. The Layers dialog holds up its caller until it closes, so those tests queue a
// timer first, and its callback inspects and closes the dialog from inside the dialog's own event
// loop.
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
  // Alternates the backend's input step with the application's pending work, so that what one
  // produces can be picked up by the other in a later round. The fixed count of 20 ends the loop
  // even if work keeps arriving.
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
  // A hotkeys file left in the program folder by an earlier run could replace the bindings
  // expected below. The result is ignored because the file need not exist.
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
  // In a Qt action's text the part after the tab is the shortcut column, and "&" marks the
  // mnemonic letter.
  EXPECT_EQ(fileItems[0]->text(), "&New\tCtrl+N");
}

// The control code alone does not tell the keys apart: 0x1B with Ctrl on the bracket key must come
// back as "[", while 0x1B from Escape without Ctrl stays as it is. An empty text is filled in for
// the backquote but stays empty for Ctrl+2.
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
  // Records every command id in the range, so the exact comparison at the end also catches a wrong
  // id or a binding that fires twice.
  frame->MapCommandRange(1, 65535, [&](int id) { commands.push_back(id); });
  SetActiveHotkeys({{kAccelControl, 39, 3101}});  // Ctrl+"["
  frame->Show(true);
  backend->MainWindow()->show();
  Settle();
  // The press carries 0x1B as its text, so the binding must be found although the text is not "[".
  // sendEvent delivers at once and does not take ownership, which lets the events live on the
  // stack.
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
  // The test writes nothing to this profile, so the layer names and colours do not depend on
  // settings kept elsewhere.
  MemoryProfile fresh;
  LoadLayerSettings(fresh);
  int names = 0;
  std::vector<QRgb> centres;
  // Must be queued before ObjectLayersCommand, which returns only when the dialog has closed. The
  // locals captured by reference are still alive then, and reject() is what lets the command
  // return.
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      for (QLineEdit* edit : q->findChildren<QLineEdit*>())
        if (edit->text().startsWith("Layer ")) ++names;
      // Swatches are recognised by having no text. findChildren gives no order on screen, so they
      // are sorted by height to make index k stand for row k.
      std::vector<QPushButton*> swatches;
      for (QPushButton* b : q->findChildren<QPushButton*>())
        if (b->text().isEmpty()) swatches.push_back(b);
      std::sort(swatches.begin(), swatches.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
      for (QPushButton* b : swatches) {
        QImage image = b->grab().toImage();
        // The centre pixel keeps clear of any outline, and the mask drops the alpha byte, as it
        // does for the expected colour below.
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
    // Red is in the lowest byte: 0xDF9F9F gives red 0x9F, green 0x9F and blue 0xDF.
    uint32_t c = g_layerColors[k];
    QRgb expected = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
    EXPECT_EQ(centres[static_cast<size_t>(k)], expected) << k;
  }
}

// The pencil and the eye above the editable and visible columns show from the dialog's first
// opening in a run, when their pictures are not yet known.
TEST_F(QtHotkeysLayersTest, TheLayersDialogShowsThePencilAndTheEyeAtItsFirstOpening) {
  MenuBuildInput input;
  input.programFolder = GetProgramDirectory();
  BuildFrameMenus(*app->GetMainFrame(), input);
  MemoryProfile fresh;
  LoadLayerSettings(fresh);
  // Forgets pictures that an earlier test in the same process may have registered, so that this
  // counts as a first opening.
  ClearDialogImages();
  // Stays -1 if no dialog was found, which tells that failure from a dialog without pictures.
  int pictures = -1;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      pictures = 0;
      for (QLabel* label : q->findChildren<QLabel*>())
        if (!label->pixmap().isNull() && label->pixmap().width() == 16 && label->pixmap().height() == 16) ++pictures;
      q->reject();
      return;
    }
  });
  ObjectLayersCommand();
  EXPECT_EQ(pictures, 2);
}

// The control of a dialog's id, as the Qt dialogs mark their widgets.
template <class Widget>
Widget* ControlOf(QDialog* dialog, int id) {
  // A widget without the property reads as 0, so the ids looked up here must not be 0. The search
  // covers nested children and only widgets of the asked type.
  for (Widget* w : dialog->findChildren<Widget*>())
    if (w->property("orvaniteControlId").toInt() == id) return w;
  return nullptr;
}

TEST_F(QtHotkeysLayersTest, HidingTheBandsLayerTakesTheBandOutOfTheView) {
  RegisterObjectFactories();
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  MenuBuildInput input;
  input.programFolder = GetProgramDirectory();
  BuildFrameMenus(*app->GetMainFrame(), input);
  MemoryProfile fresh;
  LoadLayerSettings(fresh);
  // Opening a document needs a registered template to make the document, its frame and its view
  // from, so this comes before OpenDocumentFile.
  app->AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<COrvaDoc>(); }, [] { return std::make_unique<CChildFrame>(); },
      [] { return std::make_unique<COrvaView>(); }));
  MainFrame* frame = app->GetMainFrame();
  ASSERT_NE(app->OpenDocumentFile(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"), nullptr);
  frame->Show(true);
  backend->MainWindow()->show();
  Settle();
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  // A fixed size keeps the pixel counts before and after the dialog comparable.
  frame->PlaceChild(frame->ChildFrames()[0], Rect{0, 0, 500, 400});
  auto* view = dynamic_cast<COrvaView*>(frame->ChildFrames()[0]->GetActiveView());
  ASSERT_NE(view, nullptr);
  view->Invalidate();
  Settle();
  // The wire frame draws each object in its layer's colour: the band on layer 0, the stones on 1.
  const auto shown = [&](int layer) {
    const uint32_t c = g_layerColors[layer];
    const QColor wanted(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    // Each call grabs the view afresh and counts only exact matches, so pixels blended with
    // another colour are left out.
    const QImage grab = backend->WidgetOf(*view)->grab().toImage();
    int n = 0;
    for (int y = 0; y < grab.height(); ++y)
      for (int x = 0; x < grab.width(); ++x) n += grab.pixelColor(x, y).rgb() == wanted.rgb();
    return n;
  };
  EXPECT_GT(shown(0), 200);
  const int stones = shown(1);
  EXPECT_GT(stones, 50);

  // Layer 0 is current and would stay visible: the stones' layer becomes current, the band's is hidden.
  bool clicked = false;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* q = qobject_cast<QDialog*>(w);
      if (q == nullptr || !q->isVisible()) continue;
      auto* current = ControlOf<QRadioButton>(q, kLayerCurrentFirstId + 1);
      // Row 0's visible box is looked up by the common button base class, so its exact button type
      // does not matter.
      auto* visible = ControlOf<QAbstractButton>(q, kLayerVisibleFirstId);
      auto* ok = ControlOf<QPushButton>(q, kIdOk);
      // click() toggles, so the box must start ticked for the click to hide the layer. Otherwise
      // the dialog is cancelled and clicked stays false, which fails the test after the command
      // returns.
      if (current == nullptr || visible == nullptr || ok == nullptr || !visible->isChecked()) {
        q->reject();
        return;
      }
      current->click();
      visible->click();
      clicked = true;
      ok->click();
      return;
    }
  });
  ObjectLayersCommand();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(g_currentLayer, 1);
  EXPECT_EQ(g_layerTable[0].visible, 0);
  Settle();
  EXPECT_EQ(shown(0), 0);
  // The exact earlier count shows that hiding the band left the stones' colour and the view's
  // scale alone.
  EXPECT_EQ(shown(1), stones);
  // The gem library and its path are global and the fixture does not reset them, so the test does.
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

}  // namespace
