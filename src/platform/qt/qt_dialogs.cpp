/*
 * Shows the program's Dialog objects as Qt windows and runs Qt's own colour, font, folder and file
 * choosers. The Dialog holds the state: OnDialogCreated builds one widget per control, user
 * signals are passed to the Dialog's OnUser methods, and Sync copies a control's state back into
 * its widget. The syncing flag is set while the code itself changes widgets, so that the signals
 * this raises are not taken for the user's. Widgets may outlive their Dialog for a short time, so
 * handlers test that it is live before they use it.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "platform/common_dialogs.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_convert.h"

namespace {

using qt_convert::CanvasImage;
using qt_convert::FromQt;
using qt_convert::ToQt;

QColor ToQColor(uint32_t c) { return QColor(static_cast<int>(ColourRed(c)), static_cast<int>(ColourGreen(c)), static_cast<int>(ColourBlue(c))); }
// The alpha of the Qt colour is dropped, as only red, green and blue go into the program's value.
uint32_t FromQColor(const QColor& c) {
  return MakeColour(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

// Labels show a single '&' as the mnemonic mark; Qt labels without a buddy would print it.
QString LabelText(const std::string& s) {
  QString t = ToQt(s);
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    // A doubled mark stands for one printed '&' and a single one vanishes, also at the end of the
    // text: "Save && &Exit" becomes "Save & Exit".
    if (t[i] == '&') {
      if (i + 1 < t.size() && t[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += t[i];
  }
  return out;
}

// The main frame's widget, used to centre dialogs and as the parent of the choosers. It is null
// while there is no application or main frame, and callers then go on without an owner.
QWidget* OwnerWidget() {
  Application* app = Application::Current();
  if (app == nullptr || app->GetMainFrame() == nullptr) return nullptr;
  return static_cast<QWidget*>(app->GetMainFrame()->peer);
}

// The toolkit's window of a dialog: the close box and Escape ask the dialog, Enter presses its default
// button; the dialog decides when it ends.
class OrvaDialog : public QDialog {
 public:
  explicit OrvaDialog(Dialog* d) : dialog_(d) {}
  // Cuts the link to the Dialog. The widget can live on until Qt deletes it, and from here on its
  // close and Enter handling no longer reaches the Dialog.
  void Detach() { dialog_ = nullptr; }
  // QDialog calls this for Escape. The base version would hide the window at once; leaving it out
  // keeps the window up until the Dialog itself ends.
  void reject() override {
    if (dialog_) dialog_->OnUserClose();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // An ignored close event leaves the window open. The base handler is not called, since it
    // would go through reject() and ask the Dialog a second time.
    e->ignore();
    if (dialog_) dialog_->OnUserClose();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Key_Enter is the key of the number pad. The return matters: QDialog's own handler would also
    // click its default button, so one key press would count twice. Other keys, Escape among them,
    // go to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && dialog_) {
      dialog_->OnUserEnter();
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  Dialog* dialog_;
};

// The owner-drawn colour swatch: its colour with a 1-pixel black outline, 3 pixels white while pressed.
class SwatchButton : public QPushButton {
 public:
  // The colour in the program's packed form. Sync sets it and then calls update(), as writing the
  // field alone repaints nothing.
  uint32_t colour = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    bool pressed = isDown();
    // The outline is what remains of the first fill around the second. On a 20 by 14 button the
    // colour covers 18 by 12 pixels, or 14 by 8 while pressed.
    int w = pressed ? 3 : 1;
    p.fillRect(rect(), pressed ? Qt::white : Qt::black);
    p.fillRect(rect().adjusted(w, w, -w, -w), ToQColor(colour));
  }
};

// List lines drawn with the list's tab stops: one stop is a distance repeated along the line, more are
// the places of the tabs in turn (then the distance of the last). The stops count in the desktop's
// base units, and the pieces between the tabs are measured as the program measures the lines it pads
// with tabs, so a column it lines up stands in one place on every line, whatever the toolkit's own
// rounding of the glyphs would make of it.
class TabbedDelegate : public QStyledItemDelegate {
 public:
  explicit TabbedDelegate(QObject* parent) : QStyledItemDelegate(parent) { SetTabStops({}, std::nullopt); }
  // Converts the stops to pixels once, so that painting need not. Stops of zero or less are
  // dropped before they are counted, so {0, 40} is a single stop and therefore a repeated
  // distance. The caller has to repaint the list afterwards.
  void SetTabStops(const std::vector<int>& dialogUnits, std::optional<FontDescription> font) {
    const DialogBaseUnits units = DefaultDialogBaseUnits();
    stops_.clear();
    for (int dlu : dialogUnits)
      if (dlu > 0) stops_.push_back(DialogUnitsToPixelsX(units, dlu));
    font_ = std::move(font);
  }
  // Paints in two passes: the style draws the background, selection and icon of an item without
  // text, then the pieces between the tabs are drawn over it at the places the layout gives.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    // The text was copied out just above; if it stayed in the option, the style would draw the
    // whole line beneath the pieces.
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QFontMetrics metrics(o.font);
    // The program's own measure needs a font that GetCachedFont can deliver. Otherwise the widths
    // come from the Qt font the item is drawn with.
    const bool measured = font_ && GetCachedFont(*font_) != nullptr;
    const std::string line = FromQt(text);
    const TabbedLayout layout = LayOutTabbedText(line, stops_, [&](std::string_view piece) {
      return measured ? PlainTextWidth(piece, *font_)
                      : metrics.horizontalAdvance(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    QTextOption to;
    // Each piece gets the rectangle from its start to the right edge of the item. Without NoWrap a
    // piece too long for it would break into a second line.
    to.setWrapMode(QTextOption::NoWrap);
    p->save();
    p->setPen(o.palette.color((o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // The layout works on the UTF-8 line and the drawing on the Qt string, but both are cut at the
    // tabs, so piece i belongs to starts[i]. The loop stops at the shorter of the two. In "A\t\tC"
    // the middle piece is empty and skipped, and "C" still uses starts[2].
    const QStringList pieces = text.split('\t');
    for (qsizetype i = 0; i < pieces.size() && i < static_cast<qsizetype>(layout.starts.size()); ++i) {
      if (pieces[i].isEmpty()) continue;
      const int x = kTextMargin + layout.starts[static_cast<size_t>(i)];
      p->drawText(QRectF(o.rect.adjusted(x, 0, 0, 0)), pieces[i], to);
    }
    p->restore();
  }
  // Pixels between the item's left edge and its text. It is added to every piece alike, so the
  // distances between columns stay as laid out.
  static constexpr int kTextMargin = 2;

 private:
  // Tab stops in pixels, each above zero; empty when the list has none.
  std::vector<int> stops_;
  // The font the program measures with; without a value the item's Qt font is used for measuring.
  std::optional<FontDescription> font_;
};

// The toolkit's form of a font; no face name is the desktop's own.
QFont ToQFont(const FontDescription& d) {
  QFont f = d.faceName.empty() ? QApplication::font() : QFont(ToQt(d.faceName));
  // Both signs end as a pixel size, so -13 and 13 each give 13 pixels. A height of 0 leaves the
  // size the QFont already has.
  if (d.height < 0) f.setPixelSize(-d.height);
  else if (d.height > 0) f.setPixelSize(d.height);
  // Held within Qt's named weights, so 950 becomes 900.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(d.weight, 100, 900)));
  f.setItalic(d.italic);
  return f;
}

// A label keeps its place; where its text needs more width in the dialog's font than the template
// gives (the template was laid out for a narrower font), it gets that width. A label of two lines or
// more wraps its text instead.
void FitLabel(QLabel& label) {
  // OnDialogCreated stores this width before its first Sync. A label without the property reads as
  // 0 and is left as it is.
  const int templateWidth = label.property("orvaniteTemplateWidth").toInt();
  if (templateWidth <= 0) return;
  const QFontMetrics metrics = label.fontMetrics();
  // Room for two lines of the current font marks a wrapping label: with a line height of 16, a
  // label 32 high wraps and one 24 high is widened instead.
  if (label.height() >= 2 * metrics.height()) {
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return;
  }
  int needed = 0;
  // The widest line decides, as a label's text may hold line breaks.
  for (const QString& line : label.text().split('\n')) needed = std::max(needed, metrics.horizontalAdvance(line));
  needed += 2 * label.margin() + 1;
  // Measured against the template width and not the present one, so a label shrinks back when its
  // text gets shorter. With a template width of 60 and no margin, a text of 74 pixels gives 75,
  // and one of 40 gives 60 again.
  label.resize(std::max(templateWidth, needed), label.height());
}

// Reports the focus entering a control. Only Tab, the mouse and a mnemonic are the user's moves; the
// focus that the toolkit gives a window's control when the window opens or comes back to the front
// (or when the control that had it goes) is noted without a notification.
class FocusWatcher : public QObject {
 public:
  // The watcher is a child of the widget it watches and is deleted with it. The Dialog may go
  // earlier, which is why its pointer is tested at each event.
  FocusWatcher(QObject* parent, QtDialogBackend* backend, Dialog* d, int id)
      : QObject(parent), backend_(backend), dialog_(d), id_(id) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Focus moves made by the backend itself are skipped through syncing. The filter returns false
    // on each path, so the widget still handles its event.
    if (e->type() != QEvent::FocusIn || backend_->syncing || !Window::IsLive(dialog_)) return false;
    switch (static_cast<QFocusEvent*>(e)->reason()) {
      case Qt::MouseFocusReason:
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason: dialog_->OnUserFocus(id_); break;
      default: dialog_->OnToolkitFocus(id_); break;
    }
    return false;
  }

 private:
  QtDialogBackend* backend_;
  Dialog* dialog_;
  int id_;
};

}  // namespace

QtDialogBackend::QtDialogBackend() = default;
QtDialogBackend::~QtDialogBackend() {
  // Widgets can only go while the toolkit is still there (the backend may outlive it at exit).
  for (auto& [d, w] : dialogs_) {
    // Detached first, so that nothing the window does while it is deleted can call into its
    // Dialog.
    static_cast<OrvaDialog*>(w)->Detach();
    if (QApplication::instance() != nullptr) delete w;
  }
  // Withdraws the registration only if it is still this object's; another backend may have been
  // set in the meantime.
  if (GetDialogBackend() == this) SetDialogBackend(nullptr);
}

// Keeps the order of ToolkitNameFilters, which RunQtFileDialog needs to find a filter by its
// index.
QStringList QtNameFilters(const std::string& filter) {
  QStringList out;
  for (const std::string& f : ToolkitNameFilters(filter)) out << ToQt(f);
  return out;
}

// Gives null for a dialog that has no window here, which the callers take as nothing to do.
QDialog* QtDialogBackend::WidgetOf(const Dialog& d) const {
  auto it = dialogs_.find(&d);
  return it == dialogs_.end() ? nullptr : it->second;
}

// Builds the window and its widgets but does not show them. The switch makes the widget of each
// control and connects its signals; the steps after it are the same for all kinds: peer, font,
// geometry, focus watcher, first Sync. Signals carry the control's id and not the widget, and the
// Dialog looks the control up again.
void QtDialogBackend::OnDialogCreated(Dialog& d) {
  // A window of its own (no parent), so that disabling the main window leaves the dialog usable.
  auto* q = new OrvaDialog(&d);
  dialogs_[&d] = q;
  q->setWindowTitle(ToQt(d.Caption()));
  // The template's font, which its dialog units and the program's own text measures are made of.
  q->setFont(ToQFont(TemplateFont(d.Template())));
  // Only the size is used here; the place is chosen in OnDialogShown. The size is fixed, and never
  // below 40 by 20 pixels.
  Rect r = d.WindowRect();
  q->setFixedSize(std::max(40, r.Width()), std::max(20, r.Height()));
  DialogBaseUnits units = d.BaseUnits();
  Dialog* dp = &d;
  // Wraps a handler so that it runs only for the user's actions on a dialog that is live and open.
  // IsLive has to come before IsOpen, which already uses the object. All arguments of the signal
  // are passed on, so a handler must accept them all, needed or not, such as the bool of clicked.
  auto guard = [this, dp](auto fn) {
    return [this, dp, fn](auto&&... args) {
      if (syncing || !Window::IsLive(dp) || !dp->IsOpen()) return;
      fn(args...);
    };
  };
  for (const auto& owned : d.Controls()) {
    DialogControl& c = *owned;
    const ControlTemplate& t = c.tmpl;
    const int id = t.id;
    QWidget* w = nullptr;
    switch (t.kind) {
      case ControlKind::kStatic: w = new QLabel(LabelText(c.text), q); break;
      case ControlKind::kPicture: {
        auto* label = new QLabel(q);
        // If no image is found under the id, the label stays empty but keeps its place.
        if (const Canvas* image = FindDialogImage(t.imageId)) label->setPixmap(QPixmap::fromImage(CanvasImage(*image)));
        w = label;
        break;
      }
      case ControlKind::kGroupBox: w = new QGroupBox(LabelText(c.text), q); break;
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(ToQt(c.text), q);
        // A maxLength of 0 leaves Qt's own limit in force.
        if (t.maxLength > 0) edit->setMaxLength(t.maxLength);
        // The pattern also matches an empty text, so the field can be cleared. The edit owns the
        // validator.
        if (t.style & kStyleNumber)
          edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        if (t.style & kStyleReadOnly) edit->setReadOnly(true);
        // textEdited comes from the user's typing and not from setText. The Dialog may keep a text
        // other than the one typed, so the control is looked up again and its text put back into
        // the field.
        QObject::connect(edit, &QLineEdit::textEdited, edit, guard([this, dp, id, edit](const QString& text) {
                           dp->OnUserText(id, FromQt(text));
                           if (DialogControl* cc = dp->Control(id)) Sync(*dp, *cc);
                         }));
        w = edit;
        break;
      }
      case ControlKind::kPushButton:
      case ControlKind::kDefaultButton:
      case ControlKind::kCheckBox:
      case ControlKind::kRadioButton: {
        QAbstractButton* b = nullptr;
        // Either style makes a plain push button, even of a check box or radio button; such a
        // button is made checkable below so that it can stay down.
        bool pushLike = (t.style & (kStylePushLike | kStyleBitmap)) != 0;
        // Buttons take the text with its '&' marks, as Qt turns them into mnemonics itself;
        // LabelText would remove them.
        if (t.kind == ControlKind::kCheckBox && !pushLike) b = new QCheckBox(ToQt(c.text), q);
        else if (t.kind == ControlKind::kRadioButton && !pushLike) {
          auto* radio = new QRadioButton(ToQt(c.text), q);
          radio->setAutoExclusive(false);  // the dialog keeps its groups itself
          b = radio;
        } else {
          auto* push = new QPushButton(ToQt(c.text), q);
          // Inside a QDialog push buttons are auto-default unless told otherwise, and the focused
          // one would then take Enter. With this off, Enter on an ordinary button goes up to
          // OrvaDialog, which asks the Dialog.
          push->setAutoDefault(false);
          push->setDefault(t.kind == ControlKind::kDefaultButton);
          push->setCheckable(t.kind == ControlKind::kCheckBox || t.kind == ControlKind::kRadioButton);
          b = push;
        }
        if (t.style & kStyleBitmap) {
          // Without an image the icon stays null, and Sync then shows the button's text instead.
          if (const Canvas* image = FindDialogImage(t.imageId)) {
            b->setIcon(QIcon(QPixmap::fromImage(CanvasImage(*image))));
            b->setIconSize(QSize(image->Width(), image->Height()));
          }
        }
        // Qt has already toggled a checkable button when clicked arrives. Sync sets it to the
        // state the Dialog decided on, which also keeps radio groups in the Dialog's hands.
        QObject::connect(b, &QAbstractButton::clicked, b, guard([this, dp, id](bool) {
                           dp->OnUserClick(id);
                           if (DialogControl* cc = dp->Control(id)) Sync(*dp, *cc);
                         }));
        w = b;
        break;
      }
      case ControlKind::kColourSwatch: {
        auto* s = new SwatchButton;
        s->setParent(q);
        s->setAutoDefault(false);
        QObject::connect(s, &QAbstractButton::clicked, s, guard([dp, id](bool) { dp->OnUserClick(id); }));
        w = s;
        break;
      }
      case ControlKind::kComboDropList:
      case ControlKind::kComboDropDown: {
        auto* combo = new QComboBox(q);
        combo->setEditable(t.kind == ControlKind::kComboDropDown);
        // activated is raised by the user's choice alone, also when the same entry is chosen
        // again; setCurrentIndex in Sync does not raise it.
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                         guard([dp, id](int index) { dp->OnUserSelect(id, index); }));
        // Only an editable combo box has a line edit; for kComboDropList this is null.
        if (combo->lineEdit()) {
          QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                           guard([dp, id](const QString& text) { dp->OnUserText(id, FromQt(text)); }));
        }
        w = combo;
        break;
      }
      case ControlKind::kComboSimple: {
        // The edit above its always-open list.
        auto* box = new QWidget(q);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        auto* edit = new QLineEdit(box);
        // Sync finds the edit and the list again by these object names, so they must match there.
        edit->setObjectName("edit");
        auto* list = new QListWidget(box);
        list->setObjectName("list");
        layout->addWidget(edit);
        layout->addWidget(list, 1);
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         guard([dp, id](const QString& text) { dp->OnUserText(id, FromQt(text)); }));
        // This signal also fires when code changes the row, as Sync does; the guard's test of
        // syncing is what keeps those changes from the Dialog.
        QObject::connect(list, &QListWidget::currentRowChanged, list, guard([dp, id](int row) { dp->OnUserSelect(id, row); }));
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, guard([dp, id, list](QListWidgetItem* item) {
                           dp->OnUserDoubleClick(id, list->row(item));
                         }));
        w = box;
        break;
      }
      case ControlKind::kListBox:
      case ControlKind::kListView: {
        auto* list = new QListWidget(q);
        if (t.kind == ControlKind::kListView) {
          list->setViewMode(QListView::IconMode);
          list->setMovement(QListView::Static);
          list->setResizeMode(QListView::Adjust);
          list->setContextMenuPolicy(Qt::CustomContextMenu);
          QObject::connect(list, &QWidget::customContextMenuRequested, list, guard([dp, id, list](const QPoint& at) {
                             QListWidgetItem* item = list->itemAt(at);
                             // A right click on empty space is reported as item -1.
                             dp->OnUserRightClick(id, item ? list->row(item) : -1);
                           }));
          // A click on the item that is already current changes no row, so clicks are reported
          // apart from the selection.
          QObject::connect(list, &QListWidget::itemClicked, list, guard([dp, id, list](QListWidgetItem* item) {
                             dp->OnUserItemClick(id, list->row(item));
                           }));
        } else {
          // Only list boxes get this delegate; Sync recognises them by it when it passes on the
          // tab stops.
          list->setItemDelegate(new TabbedDelegate(list));
          // Lines run down a column and go on at the top of the next.
          if (t.style & kStyleMultiColumn) {
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
          }
        }
        QObject::connect(list, &QListWidget::currentRowChanged, list, guard([dp, id](int row) { dp->OnUserSelect(id, row); }));
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, guard([dp, id, list](QListWidgetItem* item) {
                           dp->OnUserDoubleClick(id, list->row(item));
                         }));
        w = list;
        break;
      }
      case ControlKind::kTreeView: {
        auto* tree = new QTreeWidget(q);
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated((t.style & kStyleTreeLines) != 0);
        // Tree items are known to the Dialog by their handle, which Sync stores under
        // Qt::UserRole, and not by a row. The current item can become null, for which there is no
        // handle to report.
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                         guard([dp, id](QTreeWidgetItem* item, QTreeWidgetItem*) {
                           if (item) dp->OnUserSelect(id, item->data(0, Qt::UserRole).toInt());
                         }));
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, guard([dp, id](QTreeWidgetItem* item, int) {
                           dp->OnUserDoubleClick(id, item->data(0, Qt::UserRole).toInt());
                         }));
        w = tree;
        break;
      }
      case ControlKind::kSpin: {
        auto* box = new QWidget(q);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        up->setObjectName("up");
        auto* down = new QToolButton(box);
        down->setArrowType(Qt::DownArrow);
        down->setObjectName("down");
        // A button held down keeps raising clicked, so each repeat is one more step of 1 or -1.
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        layout->addWidget(up);
        layout->addWidget(down);
        QObject::connect(up, &QToolButton::clicked, up, guard([dp, id](bool) { dp->OnUserSpin(id, 1); }));
        QObject::connect(down, &QToolButton::clicked, down, guard([dp, id](bool) { dp->OnUserSpin(id, -1); }));
        w = box;
        break;
      }
      case ControlKind::kScrollBar: {
        auto* bar = new QScrollBar((t.style & kStyleVertical) ? Qt::Vertical : Qt::Horizontal, q);
        // When this signal comes, sliderPosition() has moved but value() has not, so the new place
        // can still be changed. With the thumb at 10 and a page of 5, a page down reports 15; if
        // the Dialog leaves pos at 10, the thumb goes back to 10.
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, guard([dp, id, bar](int action) {
                           int code = -1;
                           switch (action) {
                             case QAbstractSlider::SliderSingleStepAdd: code = kScrollLineDown; break;
                             case QAbstractSlider::SliderSingleStepSub: code = kScrollLineUp; break;
                             case QAbstractSlider::SliderPageStepAdd: code = kScrollPageDown; break;
                             case QAbstractSlider::SliderPageStepSub: code = kScrollPageUp; break;
                             case QAbstractSlider::SliderToMinimum: code = kScrollTop; break;
                             case QAbstractSlider::SliderToMaximum: code = kScrollBottom; break;
                             case QAbstractSlider::SliderMove: code = kScrollThumbTrack; break;
                             default: break;
                           }
                           // Actions without a code of their own are not reported.
                           if (code < 0) return;
                           dp->OnUserScroll(id, code, bar->sliderPosition());
                           // The owner moves the thumb when it handles the code (a drag follows the mouse).
                           if (code != kScrollThumbTrack)
                             if (DialogControl* cc = dp->Control(id)) bar->setSliderPosition(cc->pos);
                         }));
        // The end of a drag is two reports in this order: the final thumb position, then the end
        // of the scrolling.
        QObject::connect(bar, &QScrollBar::sliderReleased, bar, guard([dp, id, bar]() {
                           dp->OnUserScroll(id, kScrollThumbPosition, bar->sliderPosition());
                           dp->OnUserScroll(id, kScrollEnd, bar->sliderPosition());
                         }));
        w = bar;
        break;
      }
      case ControlKind::kProgress: {
        auto* bar = new QProgressBar(q);
        bar->setTextVisible(false);
        w = bar;
        break;
      }
    }
    if (w == nullptr) continue;
    // Links the control to its widget; OnDialogDestroyed clears the link again. It is set before
    // the font and Sync steps, which work on the control's widget.
    c.peer = w;
    w->setProperty("orvaniteControlId", id);
    // The font has to be set before the drop-down branch below takes its line height and row count
    // from it.
    ApplyControlFont(c);
    QRect box(QPoint(DialogUnitsToPixelsX(units, t.x), DialogUnitsToPixelsY(units, t.y)),
              QSize(DialogUnitsToPixelsX(units, t.cx), DialogUnitsToPixelsY(units, t.cy)));
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // A drop-down list's template height is that of its open list: the control itself is one line
      // high, and the list shows as many lines as that height holds when it opens.
      const int line = std::min(box.height(), combo->sizeHint().height());
      // With a template height of 100, a line of 24 and a font height of 15, the open list shows
      // (100 - 24) / 15 = 5 rows. The two max calls prevent a division by zero and a list of no
      // rows.
      const int rows = (box.height() - line) / std::max(1, combo->fontMetrics().height());
      combo->setMaxVisibleItems(std::max(1, rows));
      box.setHeight(line);
    }
    w->setGeometry(box);
    // FitLabel needs this width and the geometry set above, so both come before Sync.
    w->setProperty("orvaniteTemplateWidth", box.width());
    w->installEventFilter(new FocusWatcher(w, this, &d, id));
    // The box of a kComboSimple is a plain container that Tab and the mouse do not focus. The line
    // edits inside get watchers of their own, which report the id of the whole control.
    if (t.kind == ControlKind::kComboSimple || t.kind == ControlKind::kComboDropDown) {
      for (QLineEdit* e : w->findChildren<QLineEdit*>()) e->installEventFilter(new FocusWatcher(e, this, &d, id));
    }
    // Fills in what the switch left out, such as list items, check states and positions.
    Sync(d, c);
  }
}

// Places the window over the middle of the main window, shows it and gives the focus to the
// control the Dialog names. Without an owner the window manager chooses the place.
void QtDialogBackend::OnDialogShown(Dialog& d) {
  QDialog* q = WidgetOf(d);
  if (q == nullptr) return;
  if (QWidget* owner = OwnerWidget()) {
    QRect o = owner->frameGeometry();
    // With the owner's centre at (500, 400), a window of 300 by 200 goes to (350, 300).
    q->move(o.center() - QPoint(q->width() / 2, q->height() / 2));
    // Kept above the main window by the window manager, though not its child widget.
    q->winId();
    // The winId() call creates the native window; before that windowHandle() would be null and no
    // transient parent could be set.
    if (q->windowHandle() && owner->windowHandle()) q->windowHandle()->setTransientParent(owner->windowHandle());
  }
  // Set before show(), because Qt does not apply a new modality to a window that is already
  // visible.
  if (d.IsModal()) q->setWindowModality(Qt::ApplicationModal);
  // Showing and activating a window moves the focus; the flag keeps the watchers from reporting
  // that to the Dialog.
  syncing = true;
  q->show();
  q->raise();
  q->activateWindow();
  if (const DialogControl* c = d.Control(d.FocusId()))
    if (QWidget* w = ControlWidget(*c)) w->setFocus();
  syncing = false;
}

void QtDialogBackend::OnDialogDestroyed(Dialog& d) {
  auto it = dialogs_.find(&d);
  if (it == dialogs_.end()) return;
  auto* q = static_cast<OrvaDialog*>(it->second);
  // The entry goes first, so calls that arrive during the rest of the teardown find no window for
  // this dialog.
  dialogs_.erase(it);
  q->Detach();
  // The controls still exist here but their widgets are about to go, so no control may keep a
  // pointer to one.
  for (const auto& c : d.Controls()) c->peer = nullptr;
  // Has to be read before hide(), after which the window is no longer active.
  const bool hadKeyboard = q->isActiveWindow();
  q->hide();
  // Deleted later and not at once, because the call may come from inside a signal of one of the
  // window's own widgets, such as the button that ends the dialog.
  q->deleteLater();
  // The dialog is a window of its own, which no toolkit parent takes the keyboard back from.
  if (Application* app = Application::Current(); app != nullptr && hadKeyboard)
    if (auto* qt = dynamic_cast<QtBackend*>(&app->GetBackend())) qt->GiveKeyboardBack();
}

void QtDialogBackend::OnDialogChanged(Dialog& d) {
  if (QDialog* q = WidgetOf(d)) {
    q->setWindowTitle(ToQt(d.Caption()));
    q->setEnabled(d.IsEnabled());
  }
}

void QtDialogBackend::OnControlChanged(Dialog& d, DialogControl& c, ControlChange what) {
  // The font goes first, as Sync measures labels with it.
  if (what == ControlChange::kFont) ApplyControlFont(c);
  Sync(d, c);
}

void QtDialogBackend::ApplyControlFont(const DialogControl& c) {
  QWidget* w = ControlWidget(c);
  if (w == nullptr) return;
  w->setFont(c.font ? ToQFont(*c.font) : QFont());  // nothing: the dialog's
}

void QtDialogBackend::OnFocusChanged(Dialog& d, int id) {
  const DialogControl* c = d.Control(id);
  QWidget* w = c ? ControlWidget(*c) : nullptr;
  if (w == nullptr) return;
  // The Dialog already knows of this move, so the watchers must not report it back.
  syncing = true;
  w->setFocus();
  // A plain edit gets its whole text selected, so typing replaces it. The cast fails for combo
  // boxes, which only take the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  syncing = false;
}

// Copies one control's state into its widget, never the other way. It may run at any time, also
// from within a signal handler, so it avoids rewriting texts and items that already match where
// that would disturb the user.
void QtDialogBackend::Sync(Dialog& d, DialogControl& c) {
  QWidget* w = ControlWidget(c);
  if (w == nullptr) return;
  // The old value is kept and put back at the end, so a Sync inside a section that has already set
  // the flag does not clear it too early.
  bool was = syncing;
  syncing = true;
  w->setEnabled(c.enabled);
  w->setVisible(c.visible);
  switch (c.Kind()) {
    case ControlKind::kStatic: {
      auto* label = static_cast<QLabel*>(w);
      label->setText(LabelText(c.text));
      FitLabel(*label);
      break;
    }
    case ControlKind::kGroupBox: static_cast<QGroupBox*>(w)->setTitle(LabelText(c.text)); break;
    case ControlKind::kPicture: break;
    case ControlKind::kEdit: {
      auto* edit = static_cast<QLineEdit*>(w);
      if (c.tmpl.maxLength > 0) edit->setMaxLength(c.tmpl.maxLength);
      // setText moves the cursor to the end, so it is called only for a different text; otherwise
      // typing in the middle of a line would lose its place at each key.
      if (edit->text() != ToQt(c.text)) edit->setText(ToQt(c.text));
      break;
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton: {
      auto* b = static_cast<QAbstractButton*>(w);
      if ((c.tmpl.style & kStyleBitmap) && !b->icon().isNull()) {
        // A bitmap button shows its picture alone; its text (the cut "Ope" beside the picture
        // otherwise) becomes its tip.
        b->setText(QString());
        b->setToolTip(LabelText(c.text));
      } else {
        b->setText(ToQt(c.text));
      }
      if (b->isCheckable()) b->setChecked(c.check != 0);
      // setChecked knows two states, so check boxes are set again with three: 0 is unchecked, 2 is
      // partially checked and other values are checked.
      if (auto* box = qobject_cast<QCheckBox*>(b)) box->setCheckState(c.check == 2 ? Qt::PartiallyChecked : c.check ? Qt::Checked : Qt::Unchecked);
      break;
    }
    case ControlKind::kColourSwatch: {
      auto* s = static_cast<SwatchButton*>(w);
      s->colour = c.colour;
      s->update();
      break;
    }
    case ControlKind::kComboDropList:
    case ControlKind::kComboDropDown: {
      auto* combo = static_cast<QComboBox*>(w);
      QStringList texts;
      for (const ControlItem& item : c.items) texts << ToQt(item.text);
      QStringList current;
      for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
      // Refilled only when the texts differ, since clear() also drops the current entry and the
      // edited text.
      if (current != texts) {
        combo->clear();
        combo->addItems(texts);
      }
      combo->setCurrentIndex(c.selection);
      // Comes after setCurrentIndex, which writes the chosen entry into the edit; the control's
      // own text must have the last word.
      if (combo->isEditable() && combo->currentText() != ToQt(c.text)) combo->setEditText(ToQt(c.text));
      break;
    }
    case ControlKind::kComboSimple:
    case ControlKind::kListBox:
    case ControlKind::kListView: {
      auto* list = c.Kind() == ControlKind::kComboSimple ? w->findChild<QListWidget*>("list") : static_cast<QListWidget*>(w);
      if (c.Kind() == ControlKind::kComboSimple) {
        auto* edit = w->findChild<QLineEdit*>("edit");
        if (edit && edit->text() != ToQt(c.text)) edit->setText(ToQt(c.text));
      }
      if (c.Kind() == ControlKind::kListView && c.imageWidth > 0) list->setIconSize(QSize(c.imageWidth, c.imageHeight));
      if (auto* tabbed = dynamic_cast<TabbedDelegate*>(list->itemDelegate())) {
        tabbed->SetTabStops(c.tabStops, d.ControlFont(c.tmpl.id));
        // New tab stops change no item, so the view would not repaint by itself.
        list->viewport()->update();
      }
      if (c.Kind() == ControlKind::kListBox && (c.tmpl.style & kStyleMultiColumn) && c.columnWidth > 0)
        list->setGridSize(QSize(c.columnWidth, list->fontMetrics().height() + 2));
      bool same = list->count() == static_cast<int>(c.items.size());
      // Stops at the first difference. The count is compared first, so the index stays inside
      // c.items.
      for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == ToQt(c.items[static_cast<size_t>(i)].text);
      // Only texts are compared, and a list view's pictures can change while its texts stay, so it
      // is refilled each time.
      if (!same || c.Kind() == ControlKind::kListView) {
        list->clear();
        for (const ControlItem& item : c.items) {
          auto* li = new QListWidgetItem(ToQt(item.text), list);
          // An item whose image index lies outside c.images is shown without a picture.
          if (item.image >= 0 && item.image < static_cast<int>(c.images.size()))
            li->setIcon(QIcon(QPixmap::fromImage(CanvasImage(c.images[static_cast<size_t>(item.image)]))));
        }
      }
      list->setCurrentRow(c.selection);
      // A selection of -1 means none, so nothing may stay highlighted.
      if (c.selection < 0) list->clearSelection();
      // A list view brings the item to its top (as browsers show the document chosen last); other
      // lists only scroll it into view.
      if (c.topIndex >= 0 && c.topIndex < list->count())
        list->scrollToItem(list->item(c.topIndex), c.Kind() == ControlKind::kListView ? QAbstractItemView::PositionAtTop
                                                                                      : QAbstractItemView::EnsureVisible);
      break;
    }
    case ControlKind::kTreeView: {
      auto* tree = static_cast<QTreeWidget*>(w);
      tree->clear();
      // Finds the tree item of a handle. A parent has to come before its children in c.items: with
      // handle 1 at the top, then handle 2 with parent 1, the second goes under the first. An item
      // whose parent has not been made yet is put at the top level.
      std::map<int, QTreeWidgetItem*> made;
      for (const ControlItem& item : c.items) {
        QTreeWidgetItem* parent = item.parent >= 0 && made.count(item.parent) ? made[item.parent] : nullptr;
        auto* ti = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        ti->setText(0, ToQt(item.text));
        ti->setData(0, Qt::UserRole, item.handle);
        made[item.handle] = ti;
      }
      // For a tree the selection is a handle and not an index; one that is not in the tree selects
      // nothing.
      if (made.count(c.selection)) tree->setCurrentItem(made[c.selection]);
      break;
    }
    case ControlKind::kSpin: break;
    case ControlKind::kScrollBar: {
      auto* bar = static_cast<QScrollBar*>(w);
      // The ends may come in either order, so 100 to 0 is set as 0 to 100. The range precedes the
      // position, which Qt holds within it.
      bar->setRange(std::min(c.rangeMin, c.rangeMax), std::max(c.rangeMin, c.rangeMax));
      if (c.page > 0) bar->setPageStep(c.page);
      // This raises actionTriggered just as a user's move does; syncing keeps it from being
      // reported as scrolling.
      bar->setSliderPosition(c.pos);
      break;
    }
    case ControlKind::kProgress: {
      auto* bar = static_cast<QProgressBar*>(w);
      // Set before the value, because a progress bar ignores a value outside its range.
      bar->setRange(c.rangeMin, c.rangeMax);
      bar->setValue(c.pos);
      break;
    }
  }
  syncing = was;
  (void)d;
}

// Dialogs have no event loop of their own here; the wait is the application backend's. False is
// returned at once when there is no application to wait in.
bool QtDialogBackend::WaitForDialogInput(Dialog&, int timeoutMs) {
  Application* app = Application::Current();
  if (app == nullptr || QApplication::instance() == nullptr) return false;
  return app->GetBackend().WaitForInput(timeoutMs);
}

// customColours is read and written. Qt keeps its custom colours for the whole process and not per
// dialog, so they are loaded before the dialog is made and read back after it. Cancel gives no
// value.
std::optional<uint32_t> QtDialogBackend::ChooseColour(uint32_t initial, uint32_t customColours[16]) {
  for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, ToQColor(customColours[i]));
  QColorDialog dialog(ToQColor(initial), OwnerWidget());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  bool ok = false;
  {
    // The inner block ends the modal run as soon as the dialog is done, before the colours are
    // read back.
    ToolkitModalRun run;
    ok = dialog.exec() == QDialog::Accepted;
  }
  // What the user left in the custom panel stays, also on Cancel.
  for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) customColours[i] = FromQColor(QColorDialog::customColor(i));
  if (!ok) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

std::optional<FontDescription> QtDialogBackend::ChooseFont(const FontDescription& initial, bool trueTypeOnly) {
  QFont start(ToQt(initial.faceName));
  // Heights of -13 and 13 both start the dialog at 13 pixels, and a height of 0 starts it at 16.
  int pixels = initial.height < 0 ? -initial.height : initial.height > 0 ? initial.height : 16;
  start.setPixelSize(pixels);
  start.setWeight(static_cast<QFont::Weight>(std::clamp(initial.weight, 100, 900)));
  start.setItalic(initial.italic);
  QFontDialog dialog(start, OwnerWidget());
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (trueTypeOnly) options |= QFontDialog::ScalableFonts;
  dialog.setOptions(options);
  ToolkitModalRun run;
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QFont f = dialog.selectedFont();
  FontDescription out;
  out.faceName = FromQt(f.family());
  // A font sized in points has a pixel size of -1, so its size is converted at 96 dots per inch
  // and rounded: 10 points are 13.33 pixels and give 13.
  int px = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
  out.height = -px;  // the character height, as the logical font gives it
  out.weight = static_cast<int>(f.weight());
  out.italic = f.italic();
  return out;
}

std::optional<std::string> QtDialogBackend::BrowseForFolder(const std::string& title, const std::string& initial) {
  ToolkitModalRun run;
  QString chosen = QFileDialog::getExistingDirectory(OwnerWidget(), ToQt(title), ToQt(initial),
                                                     QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // Qt returns an empty string when the user cancels.
  if (chosen.isEmpty()) return std::nullopt;
  return FromQt(chosen);
}

// filterIndex counts from 1. It picks the filter shown first and on success receives the one the
// user left chosen; on Cancel it is unchanged.
std::optional<std::string> RunQtFileDialog(const FileDialogRequest& request, int& filterIndex) {
  QStringList filters = QtNameFilters(request.filter);
  QFileDialog dialog(OwnerWidget(), ToQt(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(filters);
  // An index outside the list leaves the filter that Qt selects itself. Index 1 is filters[0].
  if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // The open dialog takes names that do not exist (the program reports them itself); the framework
  // asks before a file is replaced, about the name it really writes.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.initialFolder.empty()) dialog.setDirectory(ToQt(request.initialFolder));
  if (!request.initialName.empty()) dialog.selectFile(ToQt(request.initialName));
  ToolkitModalRun run;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  filterIndex = FilterIndexOfToolkitFilter(request.filter, FromQt(dialog.selectedNameFilter()), filterIndex);
  return FromQt(dialog.selectedFiles().front());
}
