#include <gtest/gtest.h>

#include "support/program_state_listener.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "platform/safe_file.h"
#include "qt_settle.h"

namespace {

class ColourView : public View {
 public:
  explicit ColourView(uint32_t colour) : colour_(colour) {}
  void OnDraw(Canvas& canvas, const Rect& clip) override {
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x) canvas.SetPixel(x, y, colour_);
  }

 private:
  uint32_t colour_;
};

// A main frame of the size whose documents show green views; null when it cannot be made.
MainFrame* FrameWithGreenDocuments(Application& app, int width, int height) {
  app.AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<Document>(); }, [] { return std::make_unique<ChildFrame>(); },
      [] { return std::make_unique<ColourView>(MakeColour(0, 255, 0)); }));
  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  return frame->CreateFrame(Rect{0, 0, width, height}, "Orvanite Qt Test") ? frame : nullptr;
}

TEST(QtSmokeTest, MainWindowShowsModelsTwoChildrenAndTheViewCanvas) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  QtBackend backend("Tamsford", "Orvanite Qt Test");
  Application app(backend, "Orvanite Qt Test");
  int viewCount = 0;
  app.AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<Document>(); }, [] { return std::make_unique<ChildFrame>(); },
      [&viewCount] {
        // First view red, second blue (0x00BBGGRR).
        return std::make_unique<ColourView>(viewCount++ == 0 ? MakeColour(255, 0, 0) : MakeColour(0, 0, 255));
      }));
  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 900, 700}, "Orvanite Qt Test"));
  auto bar = std::make_unique<Menu>();
  auto file = std::make_unique<Menu>();
  file->AppendItem(kCmdFileNew, "&New\tCtrl+N");
  file->AppendSeparator();
  file->AppendItem(kCmdAppExit, "E&xit");
  bar->AppendPopup(std::move(file), "&File");
  auto view = std::make_unique<Menu>();
  view->AppendItem(kCmdWindowNew, "&New view");
  bar->AppendPopup(std::move(view), "&View");
  frame->SetMenuBar(std::move(bar));
  ToolBar* tb = frame->AddToolBar(std::make_unique<ToolBar>(), 130, "File Toolbar", DockSide::kTop);
  tb->SetButtons({kCmdFileNew, 0, kCmdWindowNew});

  app.OnFileNew();
  frame->Send(kMsgCommand, kCmdWindowNew);
  frame->Show(true);
  backend.MainWindow()->resize(900, 700);
  backend.MainWindow()->show();
  Settle(app);

  // Menus from the model.
  QList<QAction*> top = backend.MainWindow()->menuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), "&File");
  EXPECT_EQ(top[1]->text(), "&View");
  QList<QAction*> fileItems = top[0]->menu()->actions();
  ASSERT_EQ(fileItems.size(), 3);
  EXPECT_EQ(fileItems[0]->text(), "&New\tCtrl+N");
  EXPECT_TRUE(fileItems[1]->isSeparator());
  // The toolbar.
  QList<QToolBar*> bars = backend.MainWindow()->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_TRUE(bars[0]->isVisible());
  // Two document windows.
  ASSERT_EQ(backend.MdiArea()->subWindowList().size(), 2);
  ASSERT_EQ(frame->ChildFrames().size(), 2u);

  // Side by side, then the active (blue) view must show in a grab of the window.
  std::vector<ChildFrame*> children = frame->ChildFrames();
  frame->PlaceChild(children[0], Rect{0, 0, 300, 250});
  frame->PlaceChild(children[1], Rect{320, 0, 620, 250});
  Settle(app);
  View* second = children[1]->GetActiveView();
  ASSERT_GT(second->ClientWidth(), 50);
  EXPECT_EQ(second->GetCanvas()->Width(), second->ClientWidth());
  auto* widget = backend.WidgetOf(*second);
  ASSERT_NE(widget, nullptr);
  QImage grab = backend.MainWindow()->grab().toImage();
  QPoint centre = widget->mapTo(backend.MainWindow(), QPoint(widget->width() / 2, widget->height() / 2));
  QColor c = grab.pixelColor(centre);
  EXPECT_EQ(c.red(), 0);
  EXPECT_EQ(c.blue(), 255);
  View* first = children[0]->GetActiveView();
  QWidget* firstWidget = backend.WidgetOf(*first);
  QPoint firstCentre = firstWidget->mapTo(backend.MainWindow(), QPoint(firstWidget->width() / 2, 10));
  EXPECT_EQ(grab.pixelColor(firstCentre).red(), 255);

  // Input goes into the framework queue, not straight to handlers.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), widget->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  Message m;
  ASSERT_TRUE(app.PeekForMainWindow(kMsgLButtonDown, kMsgLButtonDown, &m));
  EXPECT_EQ(m.window, second);
  EXPECT_EQ(ParamPoint(m.lParam), (Point{5, 6}));
  EXPECT_TRUE(app.PollUserAbort());
  app.Queue().Clear();

  // A menu item posts its command; the framework runs it (New: a third window).
  fileItems[0]->trigger();
  EXPECT_EQ(frame->ChildFrames().size(), 2u);
  Settle(app);
  EXPECT_EQ(frame->ChildFrames().size(), 3u);
  EXPECT_EQ(backend.MdiArea()->subWindowList().size(), 3);

  // A press and release on the toolbar's first button run its command through the queue.
  QWidget* strip = nullptr;
  for (QWidget* w : bars[0]->findChildren<QWidget*>())
    if (w->size() == QSize(tb->LayoutSize().x, tb->LayoutSize().y)) strip = w;
  ASSERT_NE(strip, nullptr);
  Rect r = tb->ButtonRect(0);
  QPointF at(r.left + 4, r.top + 4);
  QMouseEvent down(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(strip, &down);
  QApplication::sendEvent(strip, &up);
  Settle(app);
  EXPECT_EQ(frame->ChildFrames().size(), 4u);

  app.DestroyMainFrame();
}

TEST(QtSmokeTest, ProfileKeepsIntegersStringsAndBinaryInItsIniFile) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  {
    QtProfile profile("Tamsford", "Orvanite Profile Test");
    EXPECT_TRUE(profile.FileName().endsWith("Tamsford/Orvanite Profile Test.ini"));
    profile.WriteInt("Config", "ZoomFactor", 42);
    profile.WriteString("Recent File List", "File1", "/tmp/a b/ring.ozd");
    profile.WriteBinary("View", "Colors", {0, 1, 0xFE, 0xFF});
    EXPECT_TRUE(profile.Flush());
  }
  QtProfile again("Tamsford", "Orvanite Profile Test");
  EXPECT_EQ(again.GetInt("Config", "ZoomFactor", 0), 42);
  EXPECT_EQ(again.GetInt("Config", "Missing", -5), -5);
  EXPECT_EQ(again.GetString("Recent File List", "File1", ""), "/tmp/a b/ring.ozd");
  EXPECT_EQ(again.GetBinary("View", "Colors"), (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  again.RemoveKey("Config", "ZoomFactor");
  EXPECT_EQ(again.GetInt("Config", "ZoomFactor", 7), 7);
  // A '/' in a value name is no group separator: removing "Layer" leaves "Layer/1" alone.
  again.WriteInt("Config", "Layer/1", 3);
  again.WriteInt("Config", "Layer", 4);
  again.RemoveKey("Config", "Layer");
  EXPECT_EQ(again.GetInt("Config", "Layer/1", 0), 3);
}

// During inline work the pulled input is queued, not handled.
// A profile whose file cannot be written says so on Flush, with the file and the system's reason.
// (The store takes its folder from the environment once per run, hence a run of its own.)
TEST(QtSmokeTest, AProfileThatCannotBeWrittenTellsWhy) {
  // A file where the profile's folder should be: no user, root included, can make the folder.
  const std::string blocked = testing_support::ScratchDirectory() + "/config-is-a-file";
  std::FILE* file = std::fopen(blocked.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(blocked));
  {
    QtProfile profile("Tamsford", "Orvanite Unwritable Test");
    profile.WriteInt("Config", "ColorBack", 7);
    EXPECT_FALSE(profile.Flush());
    EXPECT_EQ(LastWriteFailure().path, profile.FileName().toStdString());
    EXPECT_EQ(LastWriteFailure().error, ENOTDIR);
  }
}

TEST(QtSmokeTest, PullingInputDuringInlineWorkQueuesEscapeWithoutHandlingIt) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  QtBackend backend("Tamsford", "Orvanite Qt Test");
  Application app(backend, "Orvanite Qt Test");
  MainFrame* frame = FrameWithGreenDocuments(app, 600, 400);
  ASSERT_NE(frame, nullptr);
  app.OnFileNew();
  frame->Show(true);
  backend.MainWindow()->show();
  Settle(app);
  View* view = frame->GetActiveView();
  QWidget* widget = backend.WidgetOf(*view);
  QKeyEvent* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QApplication::postEvent(widget, esc);
  EXPECT_TRUE(app.PollUserAbort());  // pulled the key into the queue
  Message m;
  ASSERT_TRUE(app.Queue().Peek(&m, nullptr, kMsgKeyDown, kMsgKeyDown));
  EXPECT_EQ(m.wParam, static_cast<uint64_t>(kVkEscape));
  EXPECT_EQ(m.window, view);
  app.Queue().Clear();
  widget->parentWidget()->resize(widget->parentWidget()->width() - 40, widget->parentWidget()->height());
  Settle(app);
  EXPECT_EQ(view->ClientWidth(), widget->width());
  EXPECT_EQ(view->GetCanvas()->Width(), widget->width());
  app.DestroyMainFrame();
}

TEST(QtKeysTest, QtKeysBecomeDesktopVirtualKeys) {
  struct Case {
    int qt;
    bool keypad;
    int vk;
  };
  const Case cases[] = {
      {Qt::Key_A, false, 'A'},          {Qt::Key_3, false, '3'},         {Qt::Key_NumberSign, false, '3'},
      {Qt::Key_F12, false, kVkF12},     {Qt::Key_Insert, false, 0x2D},   {Qt::Key_Minus, false, kVkOemMinus},
      {Qt::Key_Minus, true, kVkSubtract}, {Qt::Key_5, true, kVkNumpad0 + 5}, {Qt::Key_Tab, false, kVkTab},
      {Qt::Key_Escape, false, kVkEscape}, {Qt::Key_Alt, false, kVkMenu}, {Qt::Key_Asterisk, false, '8'},
      {Qt::Key_Asterisk, true, kVkMultiply}, {Qt::Key_unknown, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qt);
    EXPECT_EQ(VirtualKeyFromQt(c.qt, c.keypad), c.vk);
  }
}

class SplashLikeApp : public Application {
 public:
  using Application::Application;
  bool PreTranslateMessage(Message& msg) override {
    if (splashShown && (msg.message == kMsgLButtonDown || msg.message == kMsgNcLButtonDown || msg.message == kMsgKeyDown)) {
      splashShown = false;  // the first press closes the splash and does nothing else
      ++consumed;
      return true;
    }
    return Application::PreTranslateMessage(msg);
  }
  bool splashShown = true;
  int consumed = 0;
};

TEST(QtSmokeTest, PressOnTheMenuBarIsOfferedToPreTranslationFirst) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  QtBackend backend("Tamsford", "Orvanite Qt Test");
  SplashLikeApp app(backend, "Orvanite Qt Test");
  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 600, 400}, "Orvanite Qt Test"));
  auto bar = std::make_unique<Menu>();
  auto file = std::make_unique<Menu>();
  file->AppendItem(kCmdAppExit, "E&xit");
  bar->AppendPopup(std::move(file), "&File");
  frame->SetMenuBar(std::move(bar));
  frame->Show(true);
  backend.MainWindow()->show();
  Settle(app);
  QMenuBar* menuBar = backend.MainWindow()->menuBar();
  QRect item = menuBar->actionGeometry(menuBar->actions().front());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(item.center()), menuBar->mapToGlobal(QPointF(item.center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(menuBar, &press);
  // Held back until the loop hands it over: nothing of ours runs inside the toolkit's event handling.
  EXPECT_EQ(app.consumed, 0);
  EXPECT_EQ(menuBar->activeAction(), nullptr);
  app.PumpPending();
  EXPECT_EQ(app.consumed, 1);
  EXPECT_EQ(menuBar->activeAction(), nullptr);  // the consumed press opened no menu
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(item.center()), menuBar->mapToGlobal(QPointF(item.center())),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menuBar, &release);
  app.DestroyMainFrame();
}

class CountingApp : public Application {
 public:
  using Application::Application;
  bool PreTranslateMessage(Message& msg) override {
    if (msg.message == kMsgNcLButtonDown) ++nonClientPresses;
    return Application::PreTranslateMessage(msg);
  }
  int nonClientPresses = 0;
};

// A render polls for an abort while the user maximises a document window, docks a toolbar and presses
// on the menu bar: the poll pulls the toolkit's events, but none of our handlers runs until the loop
// hands the messages over.
TEST(QtSmokeTest, PullingInputDuringARenderRunsNothingOfOurs) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  QtBackend backend("Tamsford", "Orvanite Qt Test");
  CountingApp app(backend, "Orvanite Qt Test");
  MainFrame* frame = FrameWithGreenDocuments(app, 700, 500);
  ASSERT_NE(frame, nullptr);
  auto bar = std::make_unique<Menu>();
  auto file = std::make_unique<Menu>();
  file->AppendItem(kCmdAppExit, "E&xit");
  bar->AppendPopup(std::move(file), "&File");
  frame->SetMenuBar(std::move(bar));
  ToolBar* tb = frame->AddToolBar(std::make_unique<ToolBar>(), 130, "File Toolbar", DockSide::kTop);
  tb->SetButtons({kCmdFileNew});
  app.OnFileNew();
  frame->Show(true);
  backend.MainWindow()->show();
  Settle(app);
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  ChildFrame* child = frame->ChildFrames().front();
  ASSERT_FALSE(child->IsMaximized());
  auto* sub = static_cast<QMdiSubWindow*>(child->peer);
  auto* qtBar = static_cast<QToolBar*>(tb->peer);
  QMenuBar* menuBar = backend.MainWindow()->menuBar();
  QRect item = menuBar->actionGeometry(menuBar->actions().front());
  struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++presses;
      return false;
    }
  } toolkitPresses;
  menuBar->installEventFilter(&toolkitPresses);

  // What the user does arrives as toolkit events, delivered by the render's poll.
  QMetaObject::invokeMethod(sub, [sub] { sub->showMaximized(); }, Qt::QueuedConnection);
  QMainWindow* window = backend.MainWindow();
  QMetaObject::invokeMethod(window, [window, qtBar] { window->addToolBar(Qt::LeftToolBarArea, qtBar); },
                            Qt::QueuedConnection);
  QApplication::postEvent(menuBar, new QMouseEvent(QEvent::MouseButtonPress, QPointF(item.center()),
                                                   menuBar->mapToGlobal(QPointF(item.center())), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
  for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(app.PollUserAbort());  // a press on the menu bar is no abort
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(window->toolBarArea(qtBar), Qt::LeftToolBarArea);
  EXPECT_FALSE(child->IsMaximized());
  EXPECT_EQ(tb->Side(), DockSide::kTop);
  EXPECT_EQ(app.nonClientPresses, 0);
  EXPECT_EQ(toolkitPresses.presses, 0);

  // The loop hands them over in the order they came.
  app.PumpPending();
  EXPECT_TRUE(child->IsMaximized());
  EXPECT_EQ(tb->Side(), DockSide::kLeft);
  EXPECT_EQ(app.nonClientPresses, 1);
  // Pre-translation left the press: the menu bar has it now.
  EXPECT_EQ(toolkitPresses.presses, 1);
  menuBar->removeEventFilter(&toolkitPresses);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(item.center()), menuBar->mapToGlobal(QPointF(item.center())),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menuBar, &release);
  if (QMenu* open = menuBar->actions().front()->menu()) open->hide();
  app.DestroyMainFrame();
}

// The main window comes back where and as large as the last run left it; the first run shows it
// maximised.
TEST(QtSmokeTest, TheMainWindowsSizeAndPlaceAreKeptBetweenRuns) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  {
    // A first run: nothing kept (the toolkit fixes its profile folder at its first use in the process).
    QtProfile profile("Tamsford", "Orvanite Placement Test");
    profile.RemoveKey("Main Window", "Placement");
    profile.Flush();
  }
  const QRect chosen(40, 50, 620, 430);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    QtBackend backend("Tamsford", "Orvanite Placement Test");
    Application app(backend, "Orvanite Placement Test");
    app.SetMainFrame(std::make_unique<MainFrame>());
    MainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 900, 700}, "Orvanite Placement Test"));
    backend.OnShowMaximized(*frame);
    Settle(app);
    QMainWindow* window = backend.MainWindow();
    if (run == 0) {
      EXPECT_TRUE(window->isMaximized());
      // The user makes it smaller and moves it.
      window->showNormal();
      window->setGeometry(chosen);
      Settle(app);
    } else {
      EXPECT_FALSE(window->isMaximized());
      EXPECT_EQ(window->geometry(), chosen);
    }
    app.DestroyMainFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  testing_support::OwnProgramFolder programFolder;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  testing_support::InstallProgramStateListener();
  return RUN_ALL_TESTS();
}
