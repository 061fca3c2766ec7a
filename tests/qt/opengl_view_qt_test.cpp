// The sample ring in Fast Shading in a real view widget: the Qt backend presents the canvas the
// OpenGL frame was read back into, and a grab of the window shows the band in lit shades of its
// layer's colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "app/layer_table.h"
#include "app/orva_doc.h"
#include "model/gem_library.h"
#include "model/type_registry.h"
#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "qt_settle.h"
#include "support/program_state_listener.h"
#include "support/test_paths.h"
#include "view/orva_view.h"

namespace {

TEST(QtOpenGLViewTest, TheSampleRingShowsInLitShadesOfItsBandColour) {
  qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
  RegisterObjectFactories();
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  QtBackend backend("Tamsford", "Orvanite Qt Test");
  Application app(backend, "Orvanite Qt Test");
  app.AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<COrvaDoc>(); }, [] { return std::make_unique<ChildFrame>(); },
      [] { return std::make_unique<COrvaView>(); }));
  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 700, 560}, "Orvanite Qt Test"));
  ASSERT_NE(app.OpenDocumentFile(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"), nullptr);
  frame->Show(true);
  backend.MainWindow()->resize(700, 560);
  backend.MainWindow()->show();
  Settle(app);
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  frame->PlaceChild(frame->ChildFrames()[0], Rect{0, 0, 500, 400});
  auto* view = dynamic_cast<COrvaView*>(frame->ChildFrames()[0]->GetActiveView());
  ASSERT_NE(view, nullptr);
  view->renderMode = 100;
  view->Invalidate();
  Settle(app);

  QWidget* widget = backend.WidgetOf(*view);
  ASSERT_NE(widget, nullptr);
  const QImage grab = widget->grab().toImage();
  // Layer 0 is 0xDF9F9F (red and green 0x9F, blue 0xDF): lit shades keep red = green below blue.
  int band = 0, distinct = 0;
  QList<QRgb> seen;
  for (int y = 0; y < grab.height(); ++y)
    for (int x = 0; x < grab.width(); ++x) {
      const QColor c = grab.pixelColor(x, y);
      if (c.blue() > c.red() + 10 && std::abs(c.red() - c.green()) <= 3) {
        ++band;
        if (seen.size() < 64 && !seen.contains(c.rgb())) seen.append(c.rgb());
      }
    }
  distinct = static_cast<int>(seen.size());
  EXPECT_GT(band, 2000);
  EXPECT_GT(distinct, 8);  // shaded, not one flat colour
  app.DestroyMainFrame();
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

}  // namespace
