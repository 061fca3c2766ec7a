// The output commands in the running program on Qt (offscreen): the whole program started as its
// main() starts it, each command reached as the menu reaches it (a command message posted to the main
// frame), its dialogs answered on screen, and the result judged from a grab of the view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QCursor>
#include <QElapsedTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/materials_dialog.h"
#include "app/settings.h"
#include "app/splash.h"
#include "exchange/iges_test_support.h"
#include "exchange/import_export.h"
#include "manufacturing/nc_commands.h"
#include "manufacturing/slice_commands.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "platform/qt/qt_program.h"
#include "qt_settle.h"
#include "support/test_paths.h"
#include "tools/curves/curve_dialogs.h"

namespace {

constexpr int kCmdImport = 1003;
constexpr int kCmdCutIntoSlices = 9110;
constexpr int kCmdShowSlices = 9111;
constexpr int kCmdNormalWireFrame = 3101;
constexpr int kCmdRendering = 3105;
constexpr int kCmdTopView = 3203;
// The file name edits of the NC Machining and NC Show Path dialogs.
constexpr int kNcFileNameEdit = 1312;
constexpr int kShowNcFileNameEdit = 1301;
const std::string kSampleRing = ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd";

// The toolkit's form of one of the program's colours (0x00BBGGRR).
QColor ToQColor(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// Counts the pixels of one colour.
int CountColour(const QImage& image, uint32_t colour) {
  const QColor wanted = ToQColor(colour);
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
    auto* timer = new QTimer(&dialogWatch);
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

  // Answers the next showing of one of the program's dialogs: `fill` types into its controls (by
  // control id), then OK is clicked.
  void AnswerDialog(Dialog& d, std::function<void()> fill) {
    OnDialog([this, &d, fill](QWidget* w) {
      if (program->dialogs.WidgetOf(d) != w) return false;
      fill();
      ClickButton(d, kIdOk);
      return true;
    });
  }
  static QWidget* ControlOf(Dialog& d, int id) {
    const DialogControl* c = d.Control(id);
    return c ? QtDialogBackend::ControlWidget(*c) : nullptr;
  }
  // Types the text into an edit or an editable list box over what it showed.
  static void Type(Dialog& d, int id, const std::string& text) {
    QWidget* w = ControlOf(d, id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
    if (edit == nullptr) {
      ADD_FAILURE() << "no edit " << id;
      return;
    }
    // Inserted over the selection, as typing or pasting edits it (the toolkit tells of the edit).
    edit->selectAll();
    edit->insert(QString::fromStdString(text));
  }
  static std::string TextOf(Dialog& d, int id) {
    auto* edit = qobject_cast<QLineEdit*>(ControlOf(d, id));
    return edit ? edit->text().toStdString() : std::string();
  }
  static void ClickButton(Dialog& d, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(ControlOf(d, id))) button->click();
    else ADD_FAILURE() << "no button " << id;
  }
  // A left or right click at a point of a widget, pressed and released as a hand gives it: the
  // program takes the press before the release comes.
  void ClickAt(QWidget* widget, QPoint at, Qt::MouseButton button) {
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    Settle(program->app);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    Settle(program->app);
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
  QWidget* ViewWidget() const { return program->backend.WidgetOf(*ActiveView()); }
  // A right click on the view's corner, as a user gives it: nothing is picked any more.
  void RightClickCorner() { ClickAt(ViewWidget(), QPoint(4, 4), Qt::RightButton); }

  std::string dir;
  std::unique_ptr<QtProgram> program;
  QStringList shownFilters;
  // The dialog watches of this test, which go with it.
  QObject dialogWatch;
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

// Bytes that are no file of any format, named as each: the import shows "Invalid file format!" in a
// message box and the design stays empty; so does an ASCII STL file cut short.
TEST_F(RunningProgramTest, FileImportOfAFileThatIsNoneSaysSoAndAddsNothing) {
  std::string random(4000, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) * 2654435761u >> 13);
  const std::string stl = StlFixture();
  const struct {
    const char* filter;
    const char* name;
    std::string text;
  } cases[] = {
      {"IGES", "random.igs", random},
      {"DXF", "random.dxf", random},
      {"STL", "random.stl", random},
      {"STL", "cut.stl", stl.substr(0, stl.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (HasFatalFailure()) return;
    const std::string path = dir + "/" + c.name;
    WriteWholeFile(path, c.text);
    AnswerFileDialog(c.filter, path);
    QString shown;
    OnDialog([&shown](QWidget* w) {
      if (qobject_cast<QFileDialog*>(w) != nullptr) return false;
      const QList<QLabel*> labels = w->findChildren<QLabel*>();
      for (QLabel* label : labels) shown += label->text();
      static_cast<QDialog*>(w)->accept();
      return true;
    });
    Choose(kCmdImport);
    QElapsedTimer waited;
    waited.start();
    program->app.RunModalLoop([&] { return !shown.isEmpty() || waited.elapsed() > 10000; });
    EXPECT_TRUE(shown.contains("Invalid file format!")) << shown.toStdString();
    EXPECT_EQ(g_objectListHead, nullptr) << "something was imported";
    Stop();
  }
}

// The pixels of one grab that differ from another of the same size.
int ChangedPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// Yellow gold's tones, lit or in shade: orange to yellow hues with plenty of colour. White gold's
// have hardly any colour at all.
bool GoldTone(const QColor& c) {
  const int hue = c.hsvHue();
  return hue >= 20 && hue <= 52 && c.hsvSaturationF() >= 0.35f && c.valueF() >= 0.15f;
}

TEST_F(RunningProgramTest, NcProgramWritesThePathAndShowNcDrawsItOverTheRing) {
  Start(kSampleRing);
  ASSERT_FALSE(HasFatalFailure());
  const std::string name = dir + "/part";
  AnswerDialog(NcMachiningDialog(), [&] { Type(NcMachiningDialog(), kNcFileNameEdit, name); });
  Choose(kCmdNcProgram);
  ASSERT_TRUE(std::filesystem::exists(name + ".nc")) << "NC program wrote no " << name << ".nc";
  const QImage before = GrabView();
  EXPECT_EQ(CountColour(before, g_settings.ColorPick), 0);

  std::string offered;
  AnswerDialog(NcShowPathDialog(), [&] { offered = TextOf(NcShowPathDialog(), kShowNcFileNameEdit); });
  Choose(kCmdShowNc);
  EXPECT_EQ(offered, name);
  // The path arrives picked, over the ring.
  const QImage shown = GrabView();
  EXPECT_GT(CountColour(shown, g_settings.ColorPick), 2000);
  EXPECT_GT(ChangedPixels(before, shown), 2000);
}

TEST_F(RunningProgramTest, ShowSlicesDrawsALayerOfTheRingsSliceFile) {
  Start(kSampleRing);
  ASSERT_FALSE(HasFatalFailure());
  const std::string name = dir + "/ring";
  CSliceDialog& slicing = TheSliceDialog();
  AnswerDialog(slicing, [&] {
    ClickButton(slicing, kSliceAdvancedCheck);
    Settle(program->app);
    Type(slicing, kSliceFileEdit, name);
    Type(slicing, kSliceThicknessList, "0.5");
    Type(slicing, kSliceResolutionList, "0.1");
  });
  Choose(kCmdCutIntoSlices);
  ASSERT_TRUE(std::filesystem::exists(name + ".slc")) << "Cut into Slices wrote no " << name << ".slc";
  // Seen from above, a layer shows as its outlines.
  Choose(kCmdTopView);
  const QImage before = GrabView();
  Choose(kCmdShowSlices);
  const QImage first = GrabView();
  EXPECT_GT(ChangedPixels(before, first), 200) << "the first layer does not show";
  // Two pages on, through the band's walls: another layer takes its place.
  QScrollBar* layers = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QDialog*>(w) && w->findChild<QScrollBar*>()) layers = w->findChild<QScrollBar*>();
  ASSERT_NE(layers, nullptr) << "no slice viewer";
  for (int page = 0; page < 2; ++page) {
    layers->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle(program->app);
  }
  const QImage later = GrabView();
  EXPECT_GT(ChangedPixels(before, later), 200) << "the later layer does not show";
  EXPECT_GT(ChangedPixels(first, later), 200) << "paging shows the same layer";
}

TEST_F(RunningProgramTest, TheBandGivenWhiteGoldRendersInWhiteGoldTonesNotYellowGold) {
  Start(kSampleRing);
  ASSERT_FALSE(HasFatalFailure());
  const QImage wire = GrabView();
  // The band's first pixel in its layer's colour on the middle row.
  const QColor band = ToQColor(g_layerColors[0]);
  QPoint onBand(-1, -1);
  for (int x = 0; x < wire.width() && onBand.x() < 0; ++x)
    if (wire.pixelColor(x, wire.height() / 2) == band) onBand = QPoint(x, wire.height() / 2);
  ASSERT_GE(onBand.x(), 0) << "no band on the middle row";

  Choose(kCmdRendering);
  const QImage gold = GrabView();
  Choose(kCmdNormalWireFrame);
  ClickAt(ViewWidget(), onBand, Qt::LeftButton);
  ASSERT_EQ(GrabView().pixelColor(onBand), QColor(Qt::white)) << "the click did not pick the band";

  // White gold chosen from the shipped materials as the arrow keys choose it, then Enter: the
  // keyboard's road, which a test can drive inside the dialog's loop (a click into a thumbnail list
  // is checked with the real mouse under Xvfb, on the Database).
  bool chosen = false;
  OnDialog([&](QWidget* w) {
    auto* list = w->findChild<QListWidget*>();
    if (list == nullptr || !list->isVisible()) return false;
    const QList<QListWidgetItem*> items = list->findItems("WhiteGold", Qt::MatchExactly);
    if (items.isEmpty()) return false;
    list->setFocus();
    list->setCurrentItem(items.front());
    chosen = true;
    QTimer::singleShot(150, list, [list] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(list, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(list, &release);
    });
    return true;
  });
  Choose(kCmdMaterial);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(g_currentMaterial, "WhiteGold");
  Choose(kCmdRendering);
  const QImage white = GrabView();

  // The band's place: the box of its wire frame; there the gold rendering showed gold tones.
  QRect box;
  for (int y = 0; y < wire.height(); ++y)
    for (int x = 0; x < wire.width(); ++x)
      if (wire.pixelColor(x, y) == band) box |= QRect(x, y, 1, 1);
  const QColor background = white.pixelColor(2, 2);
  int goldBand = 0, stillGold = 0, whiteGold = 0, goldElsewhere = 0;
  for (int y = 0; y < gold.height(); ++y)
    for (int x = 0; x < gold.width(); ++x) {
      if (!box.contains(x, y)) {
        goldElsewhere += GoldTone(white.pixelColor(x, y)) ? 1 : 0;
        continue;
      }
      if (!GoldTone(gold.pixelColor(x, y))) continue;
      ++goldBand;
      const QColor now = white.pixelColor(x, y);
      stillGold += GoldTone(now) ? 1 : 0;
      whiteGold += now != background && now.hsvSaturationF() < 0.2f ? 1 : 0;
    }
  EXPECT_GT(goldBand, 3000) << "the band does not render in gold at first";
  EXPECT_LT(stillGold, goldBand / 50) << "the band still shows yellow gold";
  EXPECT_GT(whiteGold, goldBand * 8 / 10) << "the band does not show white-gold tones";
  // The blocks beside the ring were not picked: they keep their gold.
  EXPECT_GT(goldElsewhere, 1000);
}

// A toolbar button shows its tip when the mouse rests on it, as the toolkit's hover brings it (also
// while another of the program's windows is the active one, as tool tips of toolbars show).
TEST_F(RunningProgramTest, AToolbarButtonShowsItsTipWhenTheMouseRestsOnIt) {
  Start();
  ToolBar* bar = program->app.GetMainFrame()->ToolBars().front().get();
  ASSERT_NE(bar, nullptr);
  int index = 0;
  while (index < bar->ButtonCount() && bar->Buttons()[static_cast<size_t>(index)].command == 0) ++index;
  ASSERT_LT(index, bar->ButtonCount());
  const std::string tip = program->app.GetMainFrame()->GetToolTipText(bar->Buttons()[static_cast<size_t>(index)].command);
  ASSERT_FALSE(tip.empty());
  QWidget* toolBar = program->backend.WidgetOf(*bar);
  ASSERT_NE(toolBar, nullptr);
  // The strip that draws the buttons inside the toolkit's toolbar.
  auto* strip = reinterpret_cast<QWidget*>(toolBar->property("orvaniteStrip").value<quintptr>());
  ASSERT_NE(strip, nullptr);
  for (bool otherWindowActive : {false, true}) {
    SCOPED_TRACE(otherWindowActive ? "another window made active" : "the main window as it starts");
    QWidget other;
    if (otherWindowActive) {
      other.show();
      other.activateWindow();
      QApplication::setActiveWindow(&other);
    }
    QToolTip::hideText();
    Settle(program->app);
    const Rect r = bar->ButtonRect(index);
    const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    // Through the window system, as a hand moves it (the toolkit's hover only follows such moves).
    QCursor::setPos(strip->mapToGlobal(at.toPoint()) + QPoint(1, 0));
    QApplication::processEvents();
    QCursor::setPos(strip->mapToGlobal(at.toPoint()));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && !QToolTip::isVisible()) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      program->app.PumpPending();
    }
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), tip);
  }
}

// Curve > Circle answered on screen with the size 4: a circle of diameter 4 about the origin joins
// the design and shows in the view.
TEST_F(RunningProgramTest, TheCircleDialogOnScreenMakesTheCircleItWasGiven) {
  Start();
  if (HasFatalFailure()) return;
  const QImage empty = GrabView();
  ASSERT_FALSE(empty.isNull());
  AnswerDialog(CircleDialog(), [&] { Type(CircleDialog(), kCurveFirstEditId, "4"); });
  Choose(7021);
  const CCurveObject* circle = nullptr;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve) circle = static_cast<const CCurveObject*>(o);
  ASSERT_NE(circle, nullptr) << "no circle";
  EXPECT_EQ(circle->closed, 1);
  ASSERT_EQ(circle->pointCount(), 6);
  // Six control points pass the curve at radius 2 (diameter 4): they lie at 2 x 3 / 2.5.
  const Vec3 p = circle->points.begin()[0];
  EXPECT_NEAR(std::hypot(std::hypot(p.x, p.y), p.z), 2.4, 1e-5);
  EXPECT_NE(GrabView(), empty);
}

}  // namespace
