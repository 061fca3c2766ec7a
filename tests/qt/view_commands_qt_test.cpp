// The check marks of the view's commands in the real toolkit (offscreen): the View menu opened over
// a view in Rendering mode checks only "Rendering", and the View toolbar draws that button pressed.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cstdlib>

#include "platform/qt/qt_program.h"
#include "qt_settle.h"
#include "support/test_paths.h"
#include "view/orva_view.h"

namespace {

QMenu* MenuTitled(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->menu() != nullptr && a->text() == title) return a->menu();
  return nullptr;
}

// The strip that draws a toolbar's buttons: the toolbar's child of the model's layout size.
QWidget* StripOf(ToolBar& bar) {
  auto* tb = static_cast<QToolBar*>(bar.peer);
  if (tb == nullptr) return nullptr;
  const Point size = bar.LayoutSize();
  for (QWidget* w : tb->findChildren<QWidget*>())
    if (w->width() == size.x && w->height() == size.y) return w;
  return nullptr;
}

TEST(ViewCommandsQtTest, TheViewMenuAndToolbarShowTheActiveViewsRenderMode) {
  const std::string dir = testing_support::ScratchDirectory();
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
  QtProgram program;
  COrvaApp& app = program.app;
  app.registerWithDesktop = false;
  ASSERT_TRUE(app.InitInstance({}));
  Settle(app);
  CMainFrame* frame = app.Frame();
  auto* view = dynamic_cast<COrvaView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  frame->Send(kMsgCommand, 3105);
  Settle(app);
  ASSERT_EQ(view->renderMode, 400);

  QMenu* menu = MenuTitled(program.backend.MainWindow()->menuBar(), "&View");
  ASSERT_NE(menu, nullptr);
  menu->popup(QPoint(0, 0));
  Settle(app);
  // The render-mode items, with the hotkey after the tab.
  const QStringList modes = {"&Quick wire frame", "Normal &wire frame", "M&esh wire frame",
                             "F&ast Shading",     "&Shading in color",  "Ren&dering"};
  QStringList seen;
  QStringList checked;
  for (QAction* a : menu->actions()) {
    const QString label = a->text().section('\t', 0, 0);
    if (!modes.contains(label)) continue;
    seen << label;
    if (a->isChecked()) checked << label;
  }
  menu->hide();
  Settle(app);
  EXPECT_EQ(seen.size(), 6);
  EXPECT_EQ(checked, QStringList{"Ren&dering"});

  ToolBar* viewBar = nullptr;
  for (const auto& bar : frame->ToolBars())
    for (const ToolButton& b : bar->Buttons())
      if (b.command == 3105) viewBar = bar.get();
  ASSERT_NE(viewBar, nullptr);
  app.OnIdle();  // what the message loop runs when its queue runs dry: the toolbars' states
  Settle(app);
  QWidget* strip = StripOf(*viewBar);
  ASSERT_NE(strip, nullptr);
  const QImage image = strip->grab().toImage();
  const QColor pressed = strip->palette().color(QPalette::Midlight);
  auto fillOf = [&](int command) {
    const auto& buttons = viewBar->Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].command != command) continue;
      const Rect r = viewBar->ButtonRect(static_cast<int>(i));
      return image.pixelColor(r.left + 2, r.top + 2);
    }
    ADD_FAILURE() << "no button " << command;
    return QColor();
  };
  for (const ToolButton& b : viewBar->Buttons()) {
    if (b.command >= 3100 && b.command <= 3105) {
      EXPECT_EQ(b.checked, b.command == 3105) << b.command;
    }
  }
  // The grab may round the palette's colour by a step.
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  EXPECT_TRUE(near(fillOf(3105), pressed));
  EXPECT_FALSE(near(fillOf(3100), pressed));
  app.DestroyMainFrame();
}

}  // namespace
