// The output commands in the running program on Qt (offscreen): the whole program started as its
// main() starts it, each command reached as the menu reaches it (a command message posted to the main
// frame), its dialogs answered on screen, and the result judged from a grab of the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/splash.h"
#include "exchange/iges_test_support.h"
#include "exchange/import_export.h"
#include "model/object_list.h"
#include "platform/qt/qt_program.h"
#include "qt_settle.h"
#include "support/test_paths.h"

namespace {

constexpr int kCmdImport = 1003;

// Counts the pixels of one colour (0x00BBGGRR).
int CountColour(const QImage& image, uint32_t colour) {
  const QColor wanted(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == wanted ? 1 : 0;
  return n;
}

// The program as qt_main.cpp runs it, on a profile and data folder of the test's own.
class RunningProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  // Starts the program (with a design to open, or none) and waits until the splash has gone.
  void Start(const std::string& design = {}) {
    dir = testing_support::ScratchDirectory();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
    program = std::make_unique<QtProgram>();
    program->app.registerWithDesktop = false;
    std::vector<std::string> args;
    if (!design.empty()) args.push_back(design);
    ASSERT_TRUE(program->app.InitInstance(args));
    // The splash goes at its time-out, a timer of the program's own loop.
    program->app.RunModalLoop([] { return g_splashWindow == nullptr; });
    ASSERT_EQ(g_splashWindow, nullptr) << "the splash stays";
    Settle(program->app);
  }
  void Stop() {
    if (!program) return;
    program->app.DestroyMainFrame();
    program.reset();
  }

  // Chooses a command as its menu item does, then lets the program handle it and redraw.
  void Choose(int id) {
    program->app.PostCommand(id);
    Settle(program->app);
  }

  // Answers the next file dialog as a user would: the filter chosen, the path typed into the name
  // field, then Open or Save.
  void AnswerFileDialog(const std::string& filter, const std::string& path) {
    OnDialog([this, filter, path](QWidget* w) {
      auto* fd = qobject_cast<QFileDialog*>(w);
      if (fd == nullptr) return false;
      shownFilters = fd->nameFilters();
      for (const QString& f : shownFilters)
        if (f.startsWith(QString::fromStdString(filter))) fd->selectNameFilter(f);
      if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(path));
      static_cast<QDialog*>(fd)->accept();
      return true;
    });
  }

  // Runs `answer` on the first visible top-level dialog it takes (true), looking every 50 ms for up
  // to 10 s; a dialog nobody answers is cancelled then, so that the test fails instead of waiting.
  void OnDialog(std::function<bool(QWidget*)> answer) {
    auto* timer = new QTimer(QApplication::instance());
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, answer] {
      const bool late = ++*ticks > 200;
      bool done = late;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        if (late) {
          dialog->reject();
        } else if (answer(dialog)) {
          done = true;
          break;
        }
      }
      if (done) {
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start(50);
  }

  View* ActiveView() const {
    ChildFrame* child = program->app.GetMainFrame()->MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
  }
  QImage GrabView() const {
    View* view = ActiveView();
    QWidget* widget = view ? program->backend.WidgetOf(*view) : nullptr;
    return widget ? widget->grab().toImage() : QImage();
  }
  // A right click on the view's corner, as a user gives it: nothing is picked any more.
  void RightClickCorner() {
    QWidget* widget = program->backend.WidgetOf(*ActiveView());
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    Settle(program->app);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    Settle(program->app);
  }

  std::string dir;
  std::unique_ptr<QtProgram> program;
  QStringList shownFilters;
};

// A tetrahedron about the origin, 16 mm across, as its four faces.
const Vec3 kTip[4] = {{-8, -6, -6}, {8, -6, -6}, {0, 8, -6}, {0, 0, 8}};
const int kFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};

std::string StlFixture() {
  std::string text = "solid tip\n";
  char line[160];
  for (const auto& f : kFaces) {
    text += " facet normal 0 0 0\n  outer loop\n";
    for (int k : f) {
      std::snprintf(line, sizeof line, "   vertex %g %g %g\n", kTip[k].x, kTip[k].y, kTip[k].z);
      text += line;
    }
    text += "  endloop\n endfacet\n";
  }
  return text + "endsolid tip\n";
}

std::string DxfFixture() {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  char group[160];
  for (const auto& f : kFaces) {
    text += "0\n3DFACE\n8\nTIP\n";
    for (int corner = 0; corner < 4; ++corner) {
      const Vec3& p = kTip[f[corner < 3 ? corner : 2]];
      std::snprintf(group, sizeof group, "1%d\n%g\n2%d\n%g\n3%d\n%g\n", corner, p.x, corner, p.y, corner, p.z);
      text += group;
    }
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

std::string IgesFixture() {
  return iges_test::IgesAround(iges_test::SurfaceGroups(4, 4, iges_test::PlainNet(4, 4, 4.0f)));
}

TEST_F(RunningProgramTest, FileImportShowsAnIgesADxfAndAnStlFileInTheViewInTheirLayerColour) {
  struct Case {
    const char* filter;
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"IGES", "surface.igs", IgesFixture()},
      {"DXF", "faces.dxf", DxfFixture()},
      {"STL", "tip.stl", StlFixture()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (HasFatalFailure()) return;
    const std::string path = dir + "/" + c.name;
    WriteWholeFile(path, c.text);
    const QImage empty = GrabView();
    ASSERT_FALSE(empty.isNull());
    const uint32_t layerColour = g_layerColors[g_currentLayer];
    EXPECT_EQ(CountColour(empty, layerColour), 0);

    AnswerFileDialog(c.filter, path);
    Choose(kCmdImport);
    ASSERT_FALSE(shownFilters.isEmpty()) << "no file dialog";
    ASSERT_NE(g_objectListHead, nullptr) << "nothing imported";
    // The new objects arrive picked; a right click unpicks them and they show in their layer's colour.
    RightClickCorner();
    const QImage shown = GrabView();
    EXPECT_NE(shown, empty);
    EXPECT_GT(CountColour(shown, layerColour), 100);
    Stop();
  }
}

}  // namespace
