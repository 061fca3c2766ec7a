// The four-view layout in the real toolkit: the subwindows keep the places the layout gives them as
// the toolkit lays out the document area, and every view shows its picture.
#include <gtest/gtest.h>

#include "app/orva_doc.h"
#include "app/settings.h"
#include "app/ui_strings.h"
#include "model/type_registry.h"
#include "platform/framework.h"
#include "platform/program_state.h"
#include "platform/qt/qt_backend.h"
#include "qt_settle.h"
#include "support/test_paths.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

// The toolkit after the program's headers: its keyword macros would clash with their names.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// One Qt backend and one hand-built frame carry a single document from one maximised view to four.
// The document area is first forced to exactly 1000 x 700, so that a quarter of it has
// whole-number sides; command 3300 then has to leave four subwindows. Each child frame is looked
// up by its view's orientation and checked three ways: the toolkit's geometry, the program's own
// window rectangle, and a pixel of the grabbed main window. Settle follows the steps that change
// windows, before anything is measured.
TEST(ViewLayoutQtTest, FourViewsKeepTheirPlacesInTheDocumentArea) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  ResetProgramState();
  RegisterObjectFactories();
  LoadBuiltInUIStrings();
  {
    // The inner scope destroys the application before the backend it refers to, and both before
    // the last ResetProgramState.
    QtBackend backend("Tamsford", "Orvanite Qt Test");
    Application app(backend, "Orvanite Qt Test");
    app.AddDocTemplate(std::make_unique<DocTemplate>(
        129, DocStrings{}, [] { return std::make_unique<COrvaDoc>(); }, [] { return std::make_unique<CChildFrame>(); },
        [] { return std::make_unique<COrvaView>(); }));
    app.SetMainFrame(std::make_unique<MainFrame>());
    MainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 1100, 800}, "Orvanite Qt Test"));
    frame->Show(true);
    backend.MainWindow()->show();
    Settle(app);
    // The main window's size that gives a document area of 1000 x 700.
    QMdiArea* area = backend.MdiArea();
    // What the main window needs beyond the document area is measured, not assumed: were the
    // window 1100 x 800 and the area 1096 x 740, the extra would be 4 x 60 and the new size 1004 x
    // 760.
    const QSize extra = backend.MainWindow()->size() - area->size();
    backend.MainWindow()->resize(QSize(1000, 700) + extra);
    Settle(app);
    ASSERT_EQ(area->size(), QSize(1000, 700));

    app.OnFileNew();
    // Starting from a maximised child makes the layout command undo that state too; isMaximized is
    // checked below.
    frame->MDIMaximize(frame->MDIGetActive());
    Settle(app);
    frame->Send(kMsgCommand, 3300);
    Settle(app);

    const QList<QMdiSubWindow*> subs = area->subWindowList();
    ASSERT_EQ(subs.size(), 4);
    struct Slot {
      int orientation;
      QRect rect;
    };
    const Slot places[] = {{1, QRect(0, 350, 500, 350)},
                          {2, QRect(500, 350, 500, 350)},
                          {3, QRect(0, 0, 500, 350)},
                          {0, QRect(500, 0, 500, 350)}};
    const QImage grab = backend.MainWindow()->grab().toImage();
    for (ChildFrame* child : frame->ChildFrames()) {
      auto* view = static_cast<COrvaView*>(child->GetActiveView());
      auto* sub = static_cast<QMdiSubWindow*>(child->peer);
      ASSERT_NE(sub, nullptr);
      // Without this flag, a view whose orientation is not in the table would pass with nothing
      // checked.
      bool found = false;
      for (const Slot& s : places) {
        if (s.orientation != view->orientation) continue;
        found = true;
        EXPECT_FALSE(sub->isMaximized());
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(sub->geometry(), s.rect) << view->orientation;
        // Width and height are compared instead of the far edges, because QRect::right() is left +
        // width - 1.
        EXPECT_EQ(child->WindowRect().left, s.rect.left());
        EXPECT_EQ(child->WindowRect().top, s.rect.top());
        EXPECT_EQ(child->WindowRect().Width(), s.rect.width());
        EXPECT_EQ(child->WindowRect().Height(), s.rect.height());
        // The view shows its background where the design leaves room.
        QWidget* widget = backend.WidgetOf(*view);
        ASSERT_NE(widget, nullptr);
        // The point lies 3 pixels in and on the fourth row from the bottom, for example y = 296 in
        // a widget 300 high. It is mapped to the main window because the grab uses that window's
        // coordinates.
        const QPoint corner = widget->mapTo(backend.MainWindow(), QPoint(3, widget->height() - 4));
        const QColor c = grab.pixelColor(corner);
        EXPECT_EQ(MakeColour(c.red(), c.green(), c.blue()), g_settings.ColorBack) << view->orientation;
      }
      EXPECT_TRUE(found) << view->orientation;
    }
    app.DestroyMainFrame();
  }
  ResetProgramState();
}

}  // namespace
