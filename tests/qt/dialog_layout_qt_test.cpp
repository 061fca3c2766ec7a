// The program's dialogs as the Qt backend lays them out (offscreen): drop-down lists one line high
// showing their value, labels as wide as their text, and no control over another.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/color_config_dialog.h"
#include "app/hotkeys_dialog.h"
#include "app/ui_strings.h"
#include "manufacturing/estimate_commands.h"
#include "manufacturing/nc_commands.h"
#include "manufacturing/slice_commands.h"
#include "render/render_to_file.h"

// The toolkit after the program's headers: its keyword macros would clash with their names.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt/qt_dialogs.h"
#include "qt_dialog_fixture.h"

namespace {

class QtDialogLayoutTest : public QtDialogFixture {
 protected:
  QtDialogLayoutTest() : QtDialogFixture("Orvanite Qt Dialog Layout Test") {}
  void SetUp() override {
    QtDialogFixture::SetUp();
    LoadBuiltInUIStrings();  // the texts the dialogs show in the program
  }
  void TearDown() override {
    ResetUIStrings();
    QtDialogFixture::TearDown();
  }
};

struct Shown {
  int id;
  std::string text;
  QRect rect;
};

// The controls of an open dialog as they stand on screen (group boxes hold others, so they are left
// out, as are hidden controls).
std::vector<Shown> ShownControls(const Dialog& d) {
  std::vector<Shown> out;
  for (const auto& c : d.Controls()) {
    QWidget* w = QtDialogBackend::ControlWidget(*c);
    if (w == nullptr || !w->isVisible() || c->Kind() == ControlKind::kGroupBox) continue;
    out.push_back({c->Id(), c->text, w->geometry()});
  }
  return out;
}

TEST_F(QtDialogLayoutTest, DropDownListsAreOneLineHighShowTheirValueAndNoControlOverlapsAnother) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Dialog>()> make;
  };
  const Case cases[] = {
      {"Weight", [] { return std::make_unique<CEstimateDialog>(); }},
      {"Cut into Slices", [] { return std::make_unique<CSliceDialog>(false); }},
      {"Cut into Slices (Meiko)", [] { return std::make_unique<CSliceDialog>(true); }},
      {"NC program", [] { return std::make_unique<CNcMachiningDialog>(); }},
      {"Render to File", [] { return std::make_unique<CRenderToFileDialog>(); }},
      {"Hotkey", [] { return std::make_unique<CHotkeyDialog>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Dialog> d = c.make();
    ASSERT_TRUE(d->CreateModeless());
    QApplication::processEvents();
    const std::vector<Shown> shown = ShownControls(*d);
    int combos = 0;
    for (const Shown& s : shown) {
      auto* combo = qobject_cast<QComboBox*>(QtDialogBackend::ControlWidget(*d->Control(s.id)));
      if (combo == nullptr) continue;
      ++combos;
      EXPECT_LT(s.rect.height(), 2 * combo->fontMetrics().height()) << "combo " << s.id;
      if (d->GetCurSel(s.id) >= 0 || !d->GetItemText(s.id).empty()) {
        EXPECT_FALSE(combo->currentText().isEmpty()) << "combo " << s.id << " shows nothing, selection "
                                                     << d->GetCurSel(s.id) << " of " << combo->count() << " text \""
                                                     << d->GetItemText(s.id) << "\"";
      }
    }
    EXPECT_GT(combos, 0);
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        EXPECT_FALSE(shown[i].rect.intersects(shown[j].rect))
            << "controls " << shown[i].id << " \"" << shown[i].text << "\" and " << shown[j].id << " \""
            << shown[j].text << "\" overlap";
      }
    }
    d->DestroyDialog();
  }
}

TEST_F(QtDialogLayoutTest, TheWeightDialogShowsTwentyFourCaratGoldInItsOneLineBox) {
  CEstimateDialog d;
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  auto* combo = qobject_cast<QComboBox*>(QtDialogBackend::ControlWidget(*d.Control(1201)));
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->currentText().contains("19.300")) << combo->currentText().toStdString();
  EXPECT_TRUE(combo->currentText().contains("Gold(24K)")) << combo->currentText().toStdString();
  EXPECT_EQ(combo->count(), 7);
  d.DestroyDialog();
}

// A label whose text is wider in the dialog's font than its template allows shows it whole, where the
// template put it.
TEST_F(QtDialogLayoutTest, ALabelGetsTheWidthItsTextNeeds) {
  CColorConfigDialog d;
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  auto* label = qobject_cast<QLabel*>(QtDialogBackend::ControlWidget(*d.Control(1804)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Picked Object Color");
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  const Rect r = DialogUnitsToPixels(d.BaseUnits(), 16, 49, 69, 8);
  EXPECT_EQ(label->pos(), QPoint(r.left, r.top));
  d.DestroyDialog();
}

// A list's lines stand at its tab stops, set while the dialog opens, counted in the desktop's base
// units, and their pieces are measured as the program measures the lines it pads with tabs (the
// Hotkeys list's columns): a word that the program finds a whole stop wide sends its tab on to the
// next stop, whatever the toolkit's own rounding makes of it.
TEST_F(QtDialogLayoutTest, ListLinesWithTabsDrawAtTheListsTabStops) {
  DialogTemplate t;
  t.id = 902;
  t.caption = "Tabs";
  t.cx = 200;
  t.cy = 100;
  t.Add(ControlKind::kListBox, 1401, "", 0, 0, 200, 100, kStyleBorder);
  const std::vector<std::string> lines = {"(the current line, drawn selected)", "\tI", "\t\t\tI", "Shift\tI",
                                          "Ctrl\tI", "CapsLock\tI"};
  struct TabsDialog : Dialog {
    TabsDialog(DialogTemplate t, const std::vector<std::string>& lines) : Dialog(std::move(t)), lines_(lines) {}
    bool OnInitDialog() override {
      SetTabStops(1401, {10});  // every 20 pixels
      for (const std::string& line : lines_) AddString(1401, line);
      return Dialog::OnInitDialog();
    }
    std::vector<std::string> lines_;
  };
  TabsDialog d(t, lines);
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  auto* list = qobject_cast<QListWidget*>(QtDialogBackend::ControlWidget(*d.Control(1401)));
  ASSERT_NE(list, nullptr);
  list->doItemsLayout();
  const QImage image = list->viewport()->grab().toImage();
  // The first column of ink in each line, right of where its text starts.
  auto inkFrom = [&](int row, int fromX) {
    const QRect r = list->visualItemRect(list->item(row));
    for (int x = fromX; x < image.width(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 100) return x;
    return -1;
  };
  const int stop = 20, margin = 2;
  EXPECT_NEAR(inkFrom(1, 0), margin + stop, 3);
  EXPECT_NEAR(inkFrom(2, 0), margin + 3 * stop, 3);
  // A tab after text goes to the next stop after the pen, the text measured in the list's font.
  const FontDescription font = d.ControlFont(1401);
  for (int row = 3; row < static_cast<int>(lines.size()); ++row) {
    const std::string& line = lines[static_cast<size_t>(row)];
    const int word = PlainTextWidth(line.substr(0, line.find('\t')), font);
    EXPECT_NEAR(inkFrom(row, margin + word + 1), margin + (word / stop + 1) * stop, 3) << line;
  }
  d.DestroyDialog();
}

// A bitmap button shows its picture alone, whole, with its text as its tip (the slice viewer's
// "Open" folder button).
TEST_F(QtDialogLayoutTest, ABitmapButtonShowsItsPictureAlone) {
  RegisterDialogImage(903, Canvas(17, 17, MakeColour(255, 255, 0)));
  DialogTemplate t;
  t.id = 903;
  t.caption = "Show Slice";
  t.cx = 200;
  t.cy = 26;
  t.Add(ControlKind::kPushButton, 1001, "Open", 148, 4, 22, 16, kStyleTabStop | kStyleBitmap).imageId = 903;
  t.Add(ControlKind::kPushButton, 1002, ">", 174, 4, 22, 16, kStyleTabStop);
  Dialog d(t);
  ASSERT_TRUE(d.CreateModeless());
  QApplication::processEvents();
  auto* open = qobject_cast<QPushButton*>(QtDialogBackend::ControlWidget(*d.Control(1001)));
  auto* next = qobject_cast<QPushButton*>(QtDialogBackend::ControlWidget(*d.Control(1002)));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(open->text().isEmpty());
  EXPECT_EQ(open->toolTip(), "Open");
  EXPECT_FALSE(open->icon().isNull());
  EXPECT_GE(open->width(), open->iconSize().width());
  EXPECT_EQ(d.GetItemText(1001), "Open");  // the dialog's own state keeps it
  EXPECT_EQ(next->text(), ">");
  d.DestroyDialog();
}

}  // namespace
