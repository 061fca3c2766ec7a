// Dialogs on Qt (offscreen): a template becomes a real QDialog, a timer plays the user, the value
// arrives through the data exchange; the common dialogs hand back what was chosen in them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "qt_dialog_fixture.h"

namespace {

constexpr int kEdit = 1301;
constexpr int kCombo = 1201;

class SampleDialog : public Dialog {
 public:
  float value = 1.0f;
  int choice = 0;
  explicit SampleDialog(DialogTemplate t) : Dialog(std::move(t)) {
    MapNotify(kCombo, Notify::kDoubleClicked, [this](const DialogEvent&) { OnOK(); });
  }
  bool OnInitDialog() override {
    AddString(kCombo, "Round");
    AddString(kCombo, "Pear");
    return Dialog::OnInitDialog();
  }
  void DoDataExchange(DataExchange& dx) override {
    dx.Float(kEdit, value, 0.01f, 100.0f);
    dx.ComboIndex(kCombo, choice);
  }
};

DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.id = 900;
  t.caption = "Sample";
  t.cx = 200;
  t.cy = 100;
  t.Add(ControlKind::kStatic, 1801, "&Size", 7, 9, 40, 8);
  t.Add(ControlKind::kEdit, kEdit, "", 50, 7, 50, 12, kStyleTabStop);
  t.Add(ControlKind::kComboSimple, kCombo, "", 7, 25, 90, 60, kStyleTabStop);
  t.Add(ControlKind::kDefaultButton, kIdOk, "OK", 145, 7, 50, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kIdCancel, "Cancel", 145, 24, 50, 14, kStyleTabStop);
  return t;
}

QPushButton* ButtonWithText(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

class QtDialogsTest : public QtDialogFixture {
 protected:
  QtDialogsTest() : QtDialogFixture("Orvanite Qt Dialog Test") {}
};

TEST_F(QtDialogsTest, SampleDialogOpensATimerPressesOkAndTheValueArrives) {
  SampleDialog d(SampleTemplate());
  auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
  bool sawDialog = false, mainDisabled = false;
  QString caption, label;
  QTimer::singleShot(50, [&] {
    QDialog* q = dialogs->WidgetOf(d);
    if (q == nullptr) return;
    sawDialog = q->isVisible();
    caption = q->windowTitle();
    mainDisabled = !app->GetMainFrame()->IsEnabled();
    auto* edit = static_cast<QLineEdit*>(QtDialogBackend::ControlWidget(*d.Control(kEdit)));
    edit->setText("5");
    emit edit->textEdited("5");
    QPushButton* ok = ButtonWithText(q, "OK");
    if (ok) ok->click();
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(mainDisabled);
  EXPECT_EQ(caption, "Sample");
  EXPECT_FLOAT_EQ(d.value, 5.0f);
  EXPECT_TRUE(app->GetMainFrame()->IsEnabled());
  EXPECT_EQ(dialogs->WidgetOf(d), nullptr);
}

TEST_F(QtDialogsTest, ComboListDoubleClickActsAsOkAndEscapeCancels) {
  SampleDialog d(SampleTemplate());
  auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
  QTimer::singleShot(50, [&] {
    QDialog* q = dialogs->WidgetOf(d);
    if (q == nullptr) return;
    auto* list = QtDialogBackend::ControlWidget(*d.Control(kCombo))->findChild<QListWidget*>("list");
    if (list && list->count() == 2) emit list->itemDoubleClicked(list->item(1));
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(d.choice, 1);

  d.value = 2.0f;
  QTimer::singleShot(50, [&] {
    if (QDialog* q = dialogs->WidgetOf(d)) {
      static_cast<QLineEdit*>(QtDialogBackend::ControlWidget(*d.Control(kEdit)))->setText("9");
      q->reject();  // what Escape and the close box do
    }
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_FLOAT_EQ(d.value, 2.0f);
}

TEST_F(QtDialogsTest, FileDialogShowsToolkitFiltersAndGivesTheChosenIndexBack) {
  const std::string filter = "Orvanite Files (*.ozd)|*.ozd|All Files (*.*)|*.*|";
  EXPECT_EQ(QtNameFilters(filter), (QStringList{"Orvanite Files (*.ozd)", "All Files (*)"}));
  QStringList shown;
  // A folder of its own, so that the chosen name exists nowhere (no overwrite question).
  QString dir = QString(ORVANITE_TEST_BINARY_DIR) + "/qt-file-dialog";
  QDir().mkpath(dir);
  QFile::remove(dir + "/model");
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* fd = qobject_cast<QFileDialog*>(w);
      if (fd == nullptr || !fd->isVisible()) continue;
      shown = fd->nameFilters();
      fd->selectNameFilter(shown.value(1));
      // Typed into the name field, as the user would.
      if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText("model");
      static_cast<QDialog*>(fd)->accept();
    }
  });
  FileDialogRequest request;
  request.open = false;
  request.filter = filter;
  request.initialFolder = dir.toStdString();
  int index = 1;
  std::optional<std::string> path = app->FileDialog(request, index);
  EXPECT_EQ(shown, QtNameFilters(filter));
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(index, 2);
  EXPECT_NE(path->find("model"), std::string::npos);
}

TEST_F(QtDialogsTest, ColourDialogKeepsTheCustomColours) {
  uint32_t custom[16] = {};
  custom[3] = MakeColour(1, 2, 3);
  QColor seen;
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* cd = qobject_cast<QColorDialog*>(w);
      if (cd == nullptr || !cd->isVisible()) continue;
      seen = QColorDialog::customColor(3);
      QColorDialog::setCustomColor(4, QColor(9, 8, 7));
      cd->setCurrentColor(QColor(10, 20, 30));
      cd->accept();
    }
  });
  std::optional<uint32_t> chosen = ChooseColour(MakeColour(200, 0, 0), custom);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, MakeColour(10, 20, 30));
  EXPECT_EQ(seen, QColor(1, 2, 3));
  EXPECT_EQ(custom[4], MakeColour(9, 8, 7));
}

TEST_F(QtDialogsTest, ModelessDialogShowsItsControls) {
  DialogTemplate t;
  t.id = 206;
  t.caption = "Color Configuration";
  t.cx = 176;
  t.cy = 67;
  t.Add(ControlKind::kStatic, 1801, "&Background Color", 16, 10, 69, 8);
  t.Add(ControlKind::kColourSwatch, 1021, "", 88, 7, 23, 10);
  t.Add(ControlKind::kListView, 1401, "", 0, 20, 80, 40);
  Dialog d(t);
  ASSERT_TRUE(d.CreateModeless());
  auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
  ASSERT_NE(dialogs->WidgetOf(d), nullptr);
  EXPECT_TRUE(dialogs->WidgetOf(d)->isVisible());
  EXPECT_TRUE(app->GetMainFrame()->IsEnabled());
  d.SetColour(1021, MakeColour(200, 100, 50));
  d.SetImageList(1401, {Canvas(24, 24, MakeColour(255, 0, 0)), Canvas(24, 24, MakeColour(0, 0, 255))});
  d.AddString(1401, "Round", 0);
  d.AddString(1401, "Pear", 1);
  QApplication::processEvents();
  auto* label = qobject_cast<QLabel*>(QtDialogBackend::ControlWidget(*d.Control(1801)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Background Color");
  QWidget* swatch = QtDialogBackend::ControlWidget(*d.Control(1021));
  QImage grab = swatch->grab().toImage();
  EXPECT_EQ(grab.pixelColor(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(grab.pixelColor(grab.width() / 2, grab.height() / 2), QColor(200, 100, 50));
  auto* list = qobject_cast<QListWidget*>(QtDialogBackend::ControlWidget(*d.Control(1401)));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->viewMode(), QListView::IconMode);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->iconSize(), QSize(24, 24));
  // A click on an item reaches the dialog through the framework's queue.
  int clicked = -1;
  d.MapNotify(1401, Notify::kClicked, [&](const DialogEvent& e) { clicked = e.item; });
  emit list->itemClicked(list->item(1));
  app->PumpPending();
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(d.GetCurSel(1401), 1);
  d.DestroyDialog();
  EXPECT_EQ(dialogs->WidgetOf(d), nullptr);
}

TEST_F(QtDialogsTest, FontDialogGivesFamilyHeightWeightAndItalic) {
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* fd = qobject_cast<QFontDialog*>(w);
      if (fd == nullptr || !fd->isVisible()) continue;
      QFont f("Liberation Serif");
      f.setPointSize(24);
      f.setWeight(QFont::Bold);
      f.setItalic(true);
      fd->setCurrentFont(f);
      fd->accept();
    }
  });
  FontDescription start;
  start.faceName = "Liberation Sans";
  start.height = -20;
  std::optional<FontDescription> f = ChooseFont(start, true);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->faceName, "Liberation Serif");
  EXPECT_EQ(f->height, -32);  // 24 points on a 96 dpi screen
  EXPECT_EQ(f->weight, 700);
  EXPECT_TRUE(f->italic);
}

// The focus a dialog opens with, whether the dialog chose it or left it to the toolkit, is no move of
// the user's: no control hears of it (a handler would tick a choice each time the dialog opens).
// A move by the user, by Tab or the mouse, is reported.
TEST_F(QtDialogsTest, TheFocusADialogOpensWithArrivesAsNoUserMove) {
  constexpr int kFirst = 1301, kSecond = 1302;
  struct Case {
    const char* name;
    bool chooseSecond;  // the dialog puts the focus itself; else it leaves it to the toolkit
  };
  for (const Case& c : {Case{"focus chosen by the dialog", true}, Case{"focus left to the toolkit", false}}) {
    SCOPED_TRACE(c.name);
    DialogTemplate t;
    t.id = 901;
    t.caption = "Focus";
    t.cx = 150;
    t.cy = 60;
    // Without tab stops the dialog chooses nothing and the toolkit puts the focus where it likes.
    t.Add(ControlKind::kEdit, kFirst, "", 7, 7, 50, 12);
    t.Add(ControlKind::kEdit, kSecond, "", 7, 25, 50, 12);
    t.Add(ControlKind::kDefaultButton, kIdOk, "OK", 90, 7, 50, 14);
    class FocusDialog : public Dialog {
     public:
      FocusDialog(DialogTemplate t, bool choose) : Dialog(std::move(t)), choose_(choose) {}
      bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (!choose_) return true;
        SetFocusTo(1302);
        return false;
      }

     private:
      bool choose_;
    };
    FocusDialog d(t, c.chooseSecond);
    std::vector<int> focused;
    for (int id : {kFirst, kSecond}) d.MapNotify(id, Notify::kSetFocus, [&focused, id](const DialogEvent&) { focused.push_back(id); });
    auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
    std::vector<int> beforeTab;
    bool firstHadFocus = false;
    QTimer::singleShot(300, [&] {
      QDialog* q = dialogs->WidgetOf(d);
      if (q == nullptr) return;
      app->PumpPending();
      beforeTab = focused;
      QWidget* first = QtDialogBackend::ControlWidget(*d.Control(kFirst));
      QWidget* second = QtDialogBackend::ControlWidget(*d.Control(kSecond));
      // The user moves the focus to the control that does not have it.
      firstHadFocus = first->hasFocus();
      (firstHadFocus ? second : first)->setFocus(Qt::TabFocusReason);
      app->PumpPending();
      q->reject();
    });
    EXPECT_EQ(d.DoModal(), kIdCancel);
    EXPECT_TRUE(beforeTab.empty()) << "notified " << beforeTab.size() << " time(s) at opening";
    EXPECT_EQ(focused, (std::vector<int>{firstHadFocus ? kSecond : kFirst}));
    if (c.chooseSecond) {
      EXPECT_FALSE(firstHadFocus);
    }
  }
}

// A control's font changed while the dialog is open shows at once; nothing brings back the dialog's.
TEST_F(QtDialogsTest, AControlsFontChangesWhileTheDialogIsOpen) {
  SampleDialog d(SampleTemplate());
  ASSERT_TRUE(d.CreateModeless());
  QWidget* edit = QtDialogBackend::ControlWidget(*d.Control(kEdit));
  ASSERT_NE(edit, nullptr);
  const QFont dialogFont = edit->font();
  d.SetControlFont(kEdit, FontDescription{"Liberation Serif", -40, 700, true});
  QApplication::processEvents();
  EXPECT_EQ(edit->font().family(), "Liberation Serif");
  EXPECT_EQ(edit->font().pixelSize(), 40);
  EXPECT_TRUE(edit->font().bold());
  EXPECT_TRUE(edit->font().italic());
  // Text changes keep the font.
  d.SetItemText(kEdit, "Gold");
  EXPECT_EQ(edit->font().family(), "Liberation Serif");
  d.SetControlFont(kEdit, std::nullopt);
  EXPECT_EQ(edit->font(), dialogFont);
  d.DestroyDialog();
}

// The toolkit's own dialogs take the mouse: a press and release on their accepting button ends each
// with its answer (the program's loop, which gets the presses on the toolkit's widgets first, does not
// run while they are open).
TEST_F(QtDialogsTest, TheToolkitsDialogsTakeTheMouse) {
  QString dir = QString(ORVANITE_TEST_BINARY_DIR) + "/qt-mouse-dialogs";
  QDir().mkpath(dir);
  QFile ring(dir + "/ring.ozd");
  ASSERT_TRUE(ring.open(QIODevice::WriteOnly));
  ring.close();
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the dialog gave its accepted answer
  };
  const Case cases[] = {
      {"message box", [&] { return app->GetBackend().MessageBox("Volume", "Orvanite", kMbOkCancel) == kIdOk; }},
      {"file dialog",
       [&] {
         FileDialogRequest request;
         request.open = true;
         request.filter = "Orvanite Files (*.ozd)|*.ozd|";
         request.initialFolder = dir.toStdString();
         request.initialName = "ring.ozd";
         int index = 1;
         std::optional<std::string> path = app->FileDialog(request, index);
         return path.has_value() && path->find("ring.ozd") != std::string::npos;
       }},
      {"colour dialog",
       [&] {
         uint32_t custom[16] = {};
         return ChooseColour(MakeColour(1, 2, 3), custom).has_value();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rescue.start(3000);  // a dialog that ignores the click is cancelled, and the case fails
    bool clicked = false;
    QTimer::singleShot(300, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
          const QString text = b->text().remove('&');
          if (!b->isVisible() || (text != "OK" && text != "Open")) continue;
          const QPointF at(b->width() / 2.0, b->height() / 2.0);
          QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
          QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(b, &press);
          QApplication::sendEvent(b, &release);
          clicked = true;
          return;
        }
      }
    });
    EXPECT_TRUE(c.run());
    EXPECT_TRUE(clicked);
  }
}

// A press and its release that arrive in one go (a script's click, a short tap on a touchpad) are one
// click on our dialogs' controls: the check box ticks at the first such click, OK closes at the next.
TEST_F(QtDialogsTest, AnInstantClickOnOurDialogsControlsCountsAtOnce) {
  constexpr int kCheck = 1401;
  DialogTemplate t = SampleTemplate();
  t.Add(ControlKind::kCheckBox, kCheck, "&Round", 7, 90, 60, 10, kStyleTabStop);
  struct CheckDialog : SampleDialog {
    using SampleDialog::SampleDialog;
    int round = 0;
    void DoDataExchange(DataExchange& dx) override {
      SampleDialog::DoDataExchange(dx);
      dx.Check(kCheck, round);
    }
  } d(std::move(t));
  auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
  auto instantClick = [](QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  };
  int checkedAfterOneClick = -1;
  QTimer::singleShot(50, [&] {
    QDialog* q = dialogs->WidgetOf(d);
    if (q == nullptr) return;
    instantClick(QtDialogBackend::ControlWidget(*d.Control(kCheck)));
    // The framework's loop runs between the user's clicks.
    QTimer::singleShot(100, [&, q] {
      checkedAfterOneClick = d.IsChecked(kCheck);
      if (QPushButton* ok = ButtonWithText(q, "OK")) instantClick(ok);
    });
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(checkedAfterOneClick, 1);
  EXPECT_EQ(d.round, 1);
}

// A caption the dialog sets while it opens (its UI text) or later is the window's title.
TEST_F(QtDialogsTest, TheCaptionADialogSetsIsItsWindowsTitle) {
  struct Titled : Dialog {
    explicit Titled(DialogTemplate t) : Dialog(std::move(t)) {}
    bool OnInitDialog() override {
      SetCaption("Estimate Weight");
      return Dialog::OnInitDialog();
    }
  };
  DialogTemplate t = SampleTemplate();
  t.caption.clear();
  Titled d(t);
  ASSERT_TRUE(d.CreateModeless());
  auto* dialogs = static_cast<QtDialogBackend*>(GetDialogBackend());
  EXPECT_EQ(dialogs->WidgetOf(d)->windowTitle(), "Estimate Weight");
  d.SetCaption("Weight");
  EXPECT_EQ(dialogs->WidgetOf(d)->windowTitle(), "Weight");
  d.DestroyDialog();
}

}  // namespace
