// Dialogs on Qt (offscreen): a template becomes a real QDialog, a timer plays the user, the value
// arrives through the data exchange; the common dialogs hand back what was chosen in them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"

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

class QtDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
    backend = std::make_unique<QtBackend>("Tamsford", "Orvanite Qt Dialog Test");
    app = std::make_unique<Application>(*backend, "Orvanite Qt Dialog Test");
    app->SetMainFrame(std::make_unique<MainFrame>());
    app->GetMainFrame()->CreateFrame(Rect{0, 0, 640, 480}, "Orvanite Qt Dialog Test");
    InstallQtDialogs();
    // Should a step of a test miss its dialog, every dialog still open is cancelled a little later,
    // so that the test fails instead of waiting for ever.
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    rescue.start(5000);
  }
  void TearDown() override {
    app->DestroyMainFrame();
    app.reset();
    backend.reset();
  }
  std::unique_ptr<QtBackend> backend;
  std::unique_ptr<Application> app;
  QTimer rescue;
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

}  // namespace
