#include "platform/qt/qt_backend.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <optional>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/safe_file.h"

namespace {

using qt_convert::CanvasImage;
using qt_convert::FromQt;
using qt_convert::ToQt;

QtBackend* g_qt = nullptr;

uint32_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  uint32_t f = 0;
  if (buttons & Qt::LeftButton) f |= kMkLButton;
  if (buttons & Qt::RightButton) f |= kMkRButton;
  if (buttons & Qt::MiddleButton) f |= kMkMButton;
  if (mods & Qt::ShiftModifier) f |= kMkShift;
  if (mods & Qt::ControlModifier) f |= kMkControl;
  return f;
}

// Key events of a widget into key and character messages for `target`.
void QueueKey(Window* target, QKeyEvent* e, bool down) {
  if (g_qt == nullptr || target == nullptr) return;
  // A held key repeats as presses alone, as the desktop's key messages do; the toolkit's repeated
  // releases would tell the views that TAB went up in the middle of a navigation.
  if (!down && e->isAutoRepeat()) return;
  int vk = VirtualKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  if (vk == kVkTab) g_qt->SetTabHeld(down);
  uint32_t mods = g_qt->Modifiers(e->modifiers(), QApplication::mouseButtons());
  bool alt = (e->modifiers() & Qt::AltModifier) != 0 || vk == kVkMenu;
  if (vk != 0) {
    uint32_t message = down ? (alt ? kMsgSysKeyDown : kMsgKeyDown) : (alt ? kMsgSysKeyUp : kMsgKeyUp);
    g_qt->QueueInput(target, message, static_cast<uint64_t>(vk), MakeKeyParam(1, e->isAutoRepeat() || !down, !down, alt),
                     mods);
  }
  if (down) {
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    for (char32_t c : TypedCharacters(e->key(), ctrl, e->text())) {
      g_qt->QueueInput(target, alt ? kMsgSysChar : kMsgChar, c, MakeKeyParam(1, e->isAutoRepeat(), false, alt), mods);
    }
  }
}

// The widget of a view: shows the canvas, queues the input.
class ViewWidget : public QWidget {
 public:
  explicit ViewWidget(View* view) : view_(view) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 16);
  }
  void Detach() { view_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    if (view_ == nullptr) return;
    Canvas* canvas = view_->GetCanvas();
    QImage image = CanvasImage(*canvas);
    p.fillRect(e->rect(), Qt::gray);
    if (!image.isNull()) p.drawImage(QPoint(0, 0), image);
  }
  void resizeEvent(QResizeEvent*) override {
    if (view_ && view_->IsCreated()) {
      if (g_qt && g_qt->deferGeometry) {
        g_qt->DeferGeometry(view_, this);
        return;
      }
      Rect r{0, 0, width(), height()};
      view_->SetWindowRect(r);
    }
  }
  bool focusNextPrevChild(bool) override { return false; }  // TAB belongs to the view
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        if (e->type() == QEvent::ShortcutOverride) {
          e->accept();
          return true;
        }
        QueueKey(view_, k, true);
        return true;
      }
    }
    return QWidget::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override { QueueKey(view_, e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { QueueKey(view_, e, false); }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, Down(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, Up(e->button())); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, Down(e->button()) + 2); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, kMsgMouseMove); }
  void wheelEvent(QWheelEvent* e) override {
    if (view_ == nullptr || g_qt == nullptr) return;
    QPoint pos = e->position().toPoint();
    int delta = e->angleDelta().y();
    g_qt->QueueInput(view_, kMsgMouseWheel, MakeWheelParam(MouseFlags(e->buttons(), e->modifiers()), delta),
                     MakePointParam(pos.x(), pos.y()), g_qt->Modifiers(e->modifiers(), e->buttons()));
  }

 private:
  static uint32_t Down(Qt::MouseButton b) {
    return b == Qt::RightButton ? kMsgRButtonDown : b == Qt::MiddleButton ? kMsgMButtonDown : kMsgLButtonDown;
  }
  static uint32_t Up(Qt::MouseButton b) {
    return b == Qt::RightButton ? kMsgRButtonUp : b == Qt::MiddleButton ? kMsgMButtonUp : kMsgLButtonUp;
  }
  void Mouse(QMouseEvent* e, uint32_t message) {
    if (view_ == nullptr || g_qt == nullptr) return;
    if (message != kMsgMouseMove) setFocus(Qt::MouseFocusReason);
    QPoint pos = e->position().toPoint();
    g_qt->QueueInput(view_, message, MouseFlags(e->buttons(), e->modifiers()), MakePointParam(pos.x(), pos.y()),
                     g_qt->Modifiers(e->modifiers(), e->buttons()));
  }
  View* view_;
};

// A top-level picture window without caption or frame (the splash): shows the canvas; its presses
// and keys go to the framework like any input, where the application's pre-translation sees them.
class PopupWidget : public QWidget {
 public:
  explicit PopupWidget(Window* window)
      : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), window_(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }
  void Detach() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (window_ == nullptr || window_->GetCanvas() == nullptr) return;
    QImage image = CanvasImage(*window_->GetCanvas());
    if (!image.isNull()) p.drawImage(QPoint(0, 0), image);
  }
  void keyPressEvent(QKeyEvent* e) override { QueueKey(window_, e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { QueueKey(window_, e, false); }
  void mousePressEvent(QMouseEvent* e) override {
    if (window_ == nullptr || g_qt == nullptr) return;
    uint32_t message = e->button() == Qt::RightButton    ? kMsgRButtonDown
                       : e->button() == Qt::MiddleButton ? kMsgMButtonDown
                                                         : kMsgLButtonDown;
    QPoint pos = e->position().toPoint();
    g_qt->QueueInput(window_, message, MouseFlags(e->buttons(), e->modifiers()), MakePointParam(pos.x(), pos.y()),
                     g_qt->Modifiers(e->modifiers(), e->buttons()));
  }

 private:
  Window* window_;
};

// The buttons of one framework toolbar, drawn from its model.
class ToolStrip : public QWidget {
 public:
  explicit ToolStrip(ToolBar* bar) : bar_(bar) { setMouseTracking(true); }
  void Detach() { bar_ = nullptr; }
  void Relayout() {
    if (bar_ == nullptr) return;
    Point s = bar_->LayoutSize();
    setFixedSize(s.x, s.y);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (bar_ == nullptr) return;
    QPainter p(this);
    const auto& buttons = bar_->Buttons();
    for (int i = 0; i < bar_->ButtonCount(); ++i) {
      Rect r = bar_->ButtonRect(i);
      QRect qr(r.left, r.top, r.Width(), r.Height());
      const ToolButton& b = buttons[static_cast<size_t>(i)];
      if (b.command == 0) {
        p.setPen(palette().color(QPalette::Mid));
        if (qr.width() < qr.height()) p.drawLine(qr.center().x(), qr.top() + 2, qr.center().x(), qr.bottom() - 2);
        else p.drawLine(qr.left() + 2, qr.center().y(), qr.right() - 2, qr.center().y());
        continue;
      }
      bool down = b.checked || bar_->PressedIndex() == i;
      if (down) {
        p.fillRect(qr.adjusted(1, 1, -1, -1), palette().color(QPalette::Midlight));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(qr.adjusted(0, 0, -1, -1));
      }
      QImage image = CanvasImage(b.image);
      if (!image.isNull()) {
        QPoint at(qr.left() + (qr.width() - image.width()) / 2 + (down ? 1 : 0),
                  qr.top() + (qr.height() - image.height()) / 2 + (down ? 1 : 0));
        if (!b.enabled) p.setOpacity(0.35);
        p.drawImage(at, image);
        p.setOpacity(1.0);
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, e->button() == Qt::LeftButton ? uint32_t{kMsgLButtonDown} : 0u); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, e->button() == Qt::LeftButton ? uint32_t{kMsgLButtonUp} : 0u); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, kMsgMouseMove); }
  void leaveEvent(QEvent*) override {
    if (bar_ && g_qt) g_qt->QueueInput(bar_, kMsgMouseMove, 0, MakePointParam(-1000, -1000), 0);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip && bar_ != nullptr) {
      auto* help = static_cast<QHelpEvent*>(e);
      int index = bar_->HitTest(Point{help->pos().x(), help->pos().y()});
      Application* app = Application::Current();
      std::string tip;
      if (index >= 0 && app && app->GetMainFrame())
        tip = app->GetMainFrame()->GetToolTipText(bar_->Buttons()[static_cast<size_t>(index)].command);
      if (tip.empty()) QToolTip::hideText();
      else QToolTip::showText(help->globalPos(), ToQt(tip), this);
      return true;
    }
    return QWidget::event(e);
  }

 private:
  void Mouse(QMouseEvent* e, uint32_t message) {
    if (bar_ == nullptr || g_qt == nullptr || message == 0) return;
    QPoint pos = e->position().toPoint();
    g_qt->QueueInput(bar_, message, MouseFlags(e->buttons(), e->modifiers()), MakePointParam(pos.x(), pos.y()),
                     g_qt->Modifiers(e->modifiers(), e->buttons()));
  }
  ToolBar* bar_;
};

class FrameWindow : public QMainWindow {
 public:
  explicit FrameWindow(MainFrame* frame) : frame_(frame) { setAcceptDrops(true); }
  void Detach() { frame_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Closing goes through the framework (the save-changes question); it destroys the window.
    if (frame_ != nullptr) {
      e->ignore();
      frame_->Post(kMsgClose);
      return;
    }
    e->accept();
  }
  QMenu* createPopupMenu() override { return nullptr; }  // toolbars are shown through our own commands
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    if (frame_ == nullptr) return;
    std::vector<std::string> paths;
    for (const QUrl& url : e->mimeData()->urls())
      if (url.isLocalFile()) paths.push_back(FromQt(url.toLocalFile()));
    if (!paths.empty()) frame_->QueueDroppedFiles(std::move(paths));
    e->acceptProposedAction();
  }
  void keyPressEvent(QKeyEvent* e) override { QueueKey(Target(), e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { QueueKey(Target(), e, false); }
  void changeEvent(QEvent* e) override {
    // The main window's activation, as a message (1 active, 0 inactive).
    if (e->type() == QEvent::ActivationChange && frame_ != nullptr) frame_->Post(kMsgActivate, isActiveWindow() ? 1 : 0);
    QMainWindow::changeEvent(e);
  }

 private:
  Window* Target() const {
    if (frame_ == nullptr) return nullptr;
    if (View* v = frame_->GetActiveView()) return v;
    return frame_;
  }
  MainFrame* frame_;
};

// Keeps the framework's sizes in step with the toolkit's layout.
class GeometryWatcher : public QObject {
 public:
  GeometryWatcher(Window* w, QObject* parent) : QObject(parent), window_(w) {}
  void Detach() { window_ = nullptr; }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (window_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move) && Window::IsLive(window_)) {
      auto* widget = static_cast<QWidget*>(obj);
      QRect g = widget->geometry();
      if (window_->Kind() == WindowKind::kMdiClient) g = QRect(QPoint(0, 0), widget->size());
      if (g_qt && g_qt->deferGeometry) g_qt->DeferGeometry(window_, widget);
      // The document area's size is the toolkit's layout, also when it changes while we show the main
      // window: the views' layouts divide it.
      else if (g_qt && (!g_qt->syncing || window_->Kind() == WindowKind::kMdiClient))
        window_->SetWindowRect(Rect{g.left(), g.top(), g.right() + 1, g.bottom() + 1});
    }
    return false;
  }

 private:
  Window* window_;
};

struct KeyPair {
  int qt;
  int vk;
};
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, kVkBack},    {Qt::Key_Tab, kVkTab},           {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},     {Qt::Key_Enter, kVkReturn},      {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl},   {Qt::Key_Alt, kVkMenu},          {Qt::Key_AltGr, kVkMenu},
    {Qt::Key_Pause, kVkPause},       {Qt::Key_CapsLock, kVkCapital},  {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},       {Qt::Key_PageUp, kVkPrior},      {Qt::Key_PageDown, kVkNext},
    {Qt::Key_End, kVkEnd},           {Qt::Key_Home, kVkHome},         {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},             {Qt::Key_Right, kVkRight},       {Qt::Key_Down, kVkDown},
    {Qt::Key_Insert, kVkInsert},     {Qt::Key_Delete, kVkDelete},     {Qt::Key_NumLock, kVkNumLock},
    {Qt::Key_ScrollLock, kVkScroll},
    // The symbol keys by the key they sit on (a US layout), shifted or not, as the desktop numbers them.
    {Qt::Key_Minus, kVkOemMinus},    {Qt::Key_Underscore, kVkOemMinus}, {Qt::Key_Equal, kVkOemPlus},
    {Qt::Key_Plus, kVkOemPlus},      {Qt::Key_Comma, kVkOemComma},    {Qt::Key_Less, kVkOemComma},
    {Qt::Key_Period, kVkOemPeriod},  {Qt::Key_Greater, kVkOemPeriod}, {Qt::Key_Slash, kVkOem2},
    {Qt::Key_Question, kVkOem2},     {Qt::Key_Semicolon, kVkOem1},    {Qt::Key_Colon, kVkOem1},
    {Qt::Key_QuoteLeft, kVkOem3},    {Qt::Key_AsciiTilde, kVkOem3},   {Qt::Key_BracketLeft, kVkOem4},
    {Qt::Key_BraceLeft, kVkOem4},    {Qt::Key_Backslash, kVkOem5},    {Qt::Key_Bar, kVkOem5},
    {Qt::Key_BracketRight, kVkOem6}, {Qt::Key_BraceRight, kVkOem6},   {Qt::Key_Apostrophe, kVkOem7},
    {Qt::Key_QuoteDbl, kVkOem7},
    // Shifted digits are their digit keys.
    {Qt::Key_Exclam, '1'},           {Qt::Key_At, '2'},               {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},           {Qt::Key_Percent, '5'},          {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},         {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

}  // namespace

std::u32string TypedCharacters(int qtKey, bool ctrl, const QString& text) {
  const bool controlCode = text.isEmpty() || (text.size() == 1 && (text[0].unicode() < 0x20 || text[0].unicode() == 0x7F));
  const bool punctuation = qtKey > 0x20 && qtKey < 0x7F && !std::isalnum(qtKey);
  if (ctrl && controlCode && punctuation) return std::u32string(1, static_cast<char32_t>(qtKey));
  std::u32string out;
  for (QChar c : text) {
    if (c.unicode() != 0) out.push_back(c.unicode());
  }
  return out;
}

int VirtualKeyFromQt(int qtKey, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return kVkNumpad0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return kVkMultiply;
      case Qt::Key_Plus: return kVkAdd;
      case Qt::Key_Minus: return kVkSubtract;
      case Qt::Key_Period: return kVkDecimal;
      case Qt::Key_Slash: return kVkDivide;
      default: break;
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

// ---------------------------------------------------------------------------------------------------

QtProfile::QtProfile(const QString& maker, const QString& application)
    : settings_(QSettings::IniFormat, QSettings::UserScope, maker, application) {}

namespace {
// QSettings reads '/' and '\\' as group separators; inside a section or value name they become '_',
// so a value named "a/b" is never a group "a" holding "b" (removing "a" would take it along).
QString ProfileName(const std::string& name) {
  QString s = ToQt(name);
  s.replace('/', '_');
  s.replace('\\', '_');
  return s;
}

QString KeyOf(const std::string& section, const std::string& key) {
  return ProfileName(section) + "/" + ProfileName(key);
}
}  // namespace

int QtProfile::GetInt(const std::string& section, const std::string& key, int fallback) {
  QVariant v = settings_.value(KeyOf(section, key));
  bool ok = false;
  int n = v.toInt(&ok);
  return ok ? n : fallback;
}

void QtProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  settings_.setValue(KeyOf(section, key), value);
}

std::string QtProfile::GetString(const std::string& section, const std::string& key, const std::string& fallback) {
  QVariant v = settings_.value(KeyOf(section, key));
  return v.isValid() ? FromQt(v.toString()) : fallback;
}

void QtProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  settings_.setValue(KeyOf(section, key), ToQt(value));
}

std::optional<std::vector<uint8_t>> QtProfile::GetBinary(const std::string& section, const std::string& key) {
  QVariant v = settings_.value(KeyOf(section, key));
  if (!v.isValid()) return std::nullopt;
  return DecodeHex(FromQt(v.toString()));
}

void QtProfile::WriteBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) {
  settings_.setValue(KeyOf(section, key), ToQt(EncodeHex(value)));
}

void QtProfile::RemoveKey(const std::string& section, const std::string& key) { settings_.remove(KeyOf(section, key)); }

bool QtProfile::Flush() {
  settings_.sync();
  if (settings_.status() != QSettings::AccessError) return true;
  // The store tells only that its file could not be written; doing what it does (making the folder
  // and a file beside the one it replaces) gives the system's reason.
  const std::string path = FromQt(settings_.fileName());
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    NoteWriteFailure(path, ec.value());
    return false;
  }
  ReplacementFile probe(path);
  if (probe.IsOpen()) NoteWriteFailure(path, access(path.c_str(), W_OK) != 0 ? errno : EIO);
  return false;
}

// ---------------------------------------------------------------------------------------------------

QtBackend::QtBackend(const QString& maker, const QString& application)
    : profile_(std::make_unique<QtProfile>(maker, application)) {
  clock_.start();
  g_qt = this;
  if (QApplication::instance()) {
    QApplication::instance()->installEventFilter(this);
    // Menus, the status line and the toolkit's dialogs draw in the program's dialog font too.
    QFont font = QApplication::font();
    font.setFamily(kDialogFontFamily);
    QApplication::setFont(font);
  }
}

QtBackend::HeldMouseEvent QtBackend::HeldEventOf(const QMouseEvent& mouse) {
  return {mouse.type(), mouse.position(), mouse.globalPosition(), mouse.button(), mouse.buttons(), mouse.modifiers()};
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event) {
  if (frame_ == nullptr || replayingPress_) return false;
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
    // What follows the last press before it was handed over waits behind it: a release given to the
    // widget first would leave the replayed press without one, and the click would count only at the
    // next press.
    auto last = heldPresses_.find(lastPressToken_);
    if (last == heldPresses_.end() || last->second.widget.data() != watched) return false;
    last->second.events.push_back(HeldEventOf(*static_cast<QMouseEvent*>(event)));
    return true;
  }
  if (event->type() != QEvent::MouseButtonPress) return false;
  // A toolkit dialog's own loop runs now, not the framework's: a press held back for the framework
  // would never come back, and the dialog would take no click.
  if (toolkitModalRuns > 0) return false;
  // Our own widgets queue their presses; pre-translation sees those when they are handled.
  if (dynamic_cast<ViewWidget*>(watched) != nullptr || dynamic_cast<ToolStrip*>(watched) != nullptr) return false;
  if (!watched->isWidgetType()) return false;
  // Nothing of ours runs here (this may be a pull of input in the middle of a render): the press is
  // queued for the framework and held back from the toolkit, which gets it once pre-translation has
  // left it (OnNonClientPress).
  auto* mouse = static_cast<QMouseEvent*>(event);
  int64_t token = ++lastPressToken_;
  heldPresses_[token] = HeldPress{QPointer<QWidget>(static_cast<QWidget*>(watched)), {HeldEventOf(*mouse)}};
  // Presses whose messages never came back (a queue cleared meanwhile) are not kept for ever.
  while (heldPresses_.size() > 64) heldPresses_.erase(heldPresses_.begin());
  uint32_t message = mouse->button() == Qt::RightButton    ? kMsgNcRButtonDown
                     : mouse->button() == Qt::MiddleButton ? kMsgNcMButtonDown
                                                           : kMsgNcLButtonDown;
  QueueInput(frame_, message, MouseFlags(mouse->buttons(), mouse->modifiers()), token,
             Modifiers(mouse->modifiers(), mouse->buttons()));
  return true;
}

void QtBackend::OnNonClientPress(const Message& msg) {
  auto it = heldPresses_.find(msg.lParam);
  if (it == heldPresses_.end()) return;
  HeldPress press = it->second;
  heldPresses_.erase(it);
  replayingPress_ = true;
  for (const HeldMouseEvent& held : press.events) {
    if (press.widget.isNull()) break;
    QMouseEvent event(held.type, held.local, held.global, held.button, held.buttons, held.modifiers);
    QApplication::sendEvent(press.widget.data(), &event);
  }
  replayingPress_ = false;
}

QtBackend::~QtBackend() {
  if (QApplication::instance()) QApplication::instance()->removeEventFilter(this);
  if (g_qt == this) g_qt = nullptr;
  profile_->Flush();
  delete mainWindow_;
  // Widgets whose deletion was deferred go now, while the toolkit still runs.
  if (QApplication::instance()) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

uint32_t QtBackend::Modifiers(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) const {
  uint32_t m = 0;
  if (mods & Qt::ShiftModifier) m |= kModShift;
  if (mods & Qt::ControlModifier) m |= kModControl;
  if (mods & Qt::AltModifier) m |= kModAlt;
  if (buttons & Qt::LeftButton) m |= kModLButton;
  if (buttons & Qt::RightButton) m |= kModRButton;
  if (buttons & Qt::MiddleButton) m |= kModMButton;
  if (tabHeld_) m |= kModTab;
  return m;
}

void QtBackend::QueueInput(Window* w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers) {
  Application* app = Application::Current();
  if (app == nullptr || w == nullptr) return;
  Message msg;
  msg.window = w;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.modifiers = modifiers;
  msg.time = TickCount();
  app->Queue().PostInput(msg);
}

void QtBackend::OnWindowCreated(Window& w) {
  switch (w.Kind()) {
    case WindowKind::kMainFrame: {
      auto& frame = static_cast<MainFrame&>(w);
      frame_ = &frame;
      auto* window = new FrameWindow(&frame);
      mainWindow_ = window;
      mainWindow_->setWindowTitle(ToQt(w.Caption()));
      // Toolbar tips show whenever the mouse rests on a button, also while the window is not the
      // active one (a desktop without a window manager never makes it so).
      mainWindow_->setAttribute(Qt::WA_AlwaysShowToolTips);
      mainWindow_->resize(std::max(200, w.WindowRect().Width()), std::max(150, w.WindowRect().Height()));
      // The frame fits the screen whatever its bars ask; what does not fit is cut, as on the desktop.
      mainWindow_->setMinimumSize(200, 150);
      mdiArea_ = new QMdiArea(mainWindow_);
      mdiArea_->setBackground(QBrush(QColor(128, 128, 128)));
      // The framework decides which child is maximised (a maximised child hands its state to the one
      // activated next); the toolkit must not maximise on its own when a child comes up.
      mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
      // The document area takes what the bars leave: its own hint (a maximised window's) must not
      // widen the frame past the screen.
      mdiArea_->setMinimumSize(200, 150);
      mainWindow_->setCentralWidget(mdiArea_);
      statusLabel_ = new QLabel(mainWindow_);
      mainWindow_->statusBar()->addWidget(statusLabel_, 1);
      w.peer = mainWindow_;
      QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, mdiArea_, [this](QMdiSubWindow* sub) {
        if (syncing || sub == nullptr || frame_ == nullptr) return;
        // While windows come up the toolkit reports activations back and forth between the old and
        // the new window; only the one that still holds when the toolkit is idle is the user's, and
        // only when the framework has not made it already (late reports would undo a later
        // activation, such as a layout's).
        QPointer<QMdiSubWindow> guard(sub);
        QTimer::singleShot(0, mdiArea_, [this, guard] {
          if (guard.isNull() || frame_ == nullptr || mdiArea_->activeSubWindow() != guard) return;
          Window* child = reinterpret_cast<Window*>(guard->property("orvaniteWindow").value<quintptr>());
          if (!Window::IsLive(child) || child == frame_->MDIGetActive() || !frame_->GetMdiClient()) return;
          frame_->GetMdiClient()->Post(kMsgMdiActivate, child->Serial());
        });
      });
      break;
    }
    case WindowKind::kMdiClient:
      if (mdiArea_) {
        w.peer = mdiArea_;
        mdiArea_->installEventFilter(new GeometryWatcher(&w, mdiArea_));
      }
      break;
    case WindowKind::kChildFrame: {
      if (mdiArea_ == nullptr) break;
      auto* sub = new QMdiSubWindow;
      sub->setAttribute(Qt::WA_DeleteOnClose, false);
      sub->setProperty("orvaniteWindow", QVariant::fromValue(reinterpret_cast<quintptr>(&w)));
      sub->setWindowTitle(ToQt(w.Caption()));
      syncing = true;
      mdiArea_->addSubWindow(sub);
      Rect r = w.WindowRect();
      sub->setGeometry(r.left, r.top, r.Width(), r.Height());
      sub->hide();
      syncing = false;
      sub->installEventFilter(new GeometryWatcher(&w, sub));
      // The close box asks the framework.
      struct CloseFilter : QObject {
        Window* w;
        explicit CloseFilter(Window* win, QObject* parent) : QObject(parent), w(win) {}
        bool eventFilter(QObject*, QEvent* e) override {
          if (e->type() == QEvent::Close) {
            if (Window::IsLive(w)) {
              e->ignore();
              w->Post(kMsgClose);
              return true;
            }
          }
          return false;
        }
      };
      sub->installEventFilter(new CloseFilter(&w, sub));
      // The user's maximise, minimise or restore is posted: handlers of ours never run inside the
      // toolkit's event handling (it may be a pull of input in the middle of a render).
      QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                       [this, &w](Qt::WindowStates, Qt::WindowStates now) {
                         if (syncing || frame_ == nullptr || !Window::IsLive(&w)) return;
                         auto* child = static_cast<ChildFrame*>(&w);
                         if ((now & Qt::WindowMaximized) && !child->IsMaximized()) child->Post(kMsgSysCommand, kScMaximize);
                         else if ((now & Qt::WindowMinimized) && !child->IsMinimized()) child->Post(kMsgSysCommand, kScMinimize);
                         else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
                                  (child->IsMaximized() || child->IsMinimized()))
                           child->Post(kMsgSysCommand, kScRestore);
                       });
      w.peer = sub;
      break;
    }
    case WindowKind::kView: {
      auto* sub = w.Parent() ? static_cast<QMdiSubWindow*>(w.Parent()->peer) : nullptr;
      auto* widget = new ViewWidget(static_cast<View*>(&w));
      w.peer = widget;
      if (sub) {
        syncing = true;
        sub->setWidget(widget);
        syncing = false;
      }
      break;
    }
    case WindowKind::kToolBar: {
      if (mainWindow_ == nullptr) break;
      auto& bar = static_cast<ToolBar&>(w);
      auto* tb = new QToolBar(ToQt(w.Caption()), mainWindow_);
      tb->setObjectName(QString("toolbar%1").arg(bar.ResourceId()));
      tb->setAttribute(Qt::WA_AlwaysShowToolTips);  // also floating, a window of its own
      auto* strip = new ToolStrip(&bar);
      tb->addWidget(strip);
      strip->Relayout();
      tb->setProperty("orvaniteStrip", QVariant::fromValue(reinterpret_cast<quintptr>(strip)));
      // Where the user docks the bar is posted to it, as the other toolkit signals are.
      QObject::connect(tb, &QToolBar::topLevelChanged, tb, [this, &bar](bool floating) {
        if (syncing || !Window::IsLive(&bar)) return;
        if (floating) bar.Post(kMsgDockSide, static_cast<uint64_t>(DockSide::kFloating));
      });
      QObject::connect(tb, &QToolBar::orientationChanged, tb, [this, tb, &bar](Qt::Orientation) {
        if (syncing || !Window::IsLive(&bar) || mainWindow_ == nullptr) return;
        // The toolkit turns the bar before it records the new area: the area is read once it has.
        QMetaObject::invokeMethod(
            tb,
            [this, tb, serial = bar.Serial()] {
              auto* live = static_cast<ToolBar*>(Window::FromSerial(serial));
              if (live == nullptr || mainWindow_ == nullptr) return;
              DockSide side = DockSide::kTop;
              switch (mainWindow_->toolBarArea(tb)) {
                case Qt::LeftToolBarArea: side = DockSide::kLeft; break;
                case Qt::RightToolBarArea: side = DockSide::kRight; break;
                case Qt::BottomToolBarArea: side = DockSide::kBottom; break;
                default: break;
              }
              live->Post(kMsgDockSide, static_cast<uint64_t>(side));
            },
            Qt::QueuedConnection);
      });
      w.peer = tb;
      break;
    }
    case WindowKind::kPopup: {
      auto* popup = new PopupWidget(&w);
      Rect r = w.WindowRect();
      popup->setGeometry(r.left, r.top, r.Width(), r.Height());
      // Centred over the main window when there is one (the framework does not know the screen).
      if (mainWindow_ != nullptr && mainWindow_->isVisible()) {
        QRect over = mainWindow_->frameGeometry();
        popup->move(over.center() - QPoint(r.Width() / 2, r.Height() / 2));
      }
      w.peer = popup;
      if (w.IsVisible()) popup->show();
      break;
    }
    default:
      break;
  }
}

namespace {
// Where the main window's size and place of the last run are kept in the profile.
constexpr char kPlacementSection[] = "Main Window";
constexpr char kPlacementKey[] = "Placement";
}  // namespace

void QtBackend::OnWindowDestroyed(Window& w) {
  QWidget* widget = WidgetOf(w);
  if (widget == nullptr) return;
  switch (w.Kind()) {
    case WindowKind::kMainFrame: {
      if (widget->isVisible()) {
        const QByteArray placement = widget->saveGeometry();
        profile_->WriteBinary(kPlacementSection, kPlacementKey, std::vector<uint8_t>(placement.begin(), placement.end()));
      }
      static_cast<FrameWindow*>(widget)->Detach();
      frame_ = nullptr;
      mainWindow_ = nullptr;
      mdiArea_ = nullptr;
      statusLabel_ = nullptr;
      widget->hide();
      widget->deleteLater();
      break;
    }
    case WindowKind::kMdiClient:
      break;  // goes with the main window
    case WindowKind::kChildFrame: {
      auto* sub = static_cast<QMdiSubWindow*>(widget);
      syncing = true;
      if (mdiArea_) mdiArea_->removeSubWindow(sub);
      syncing = false;
      sub->hide();
      sub->deleteLater();
      break;
    }
    case WindowKind::kView:
      static_cast<ViewWidget*>(widget)->Detach();
      break;  // goes with its sub-window
    case WindowKind::kToolBar: {
      auto* strip = reinterpret_cast<ToolStrip*>(widget->property("orvaniteStrip").value<quintptr>());
      if (strip) strip->Detach();
      widget->hide();
      widget->deleteLater();
      break;
    }
    case WindowKind::kPopup: {
      static_cast<PopupWidget*>(widget)->Detach();
      const bool hadKeyboard = widget->isActiveWindow();
      widget->hide();
      widget->deleteLater();
      if (hadKeyboard) GiveKeyboardBack();
      break;
    }
    default:
      break;
  }
  w.peer = nullptr;
}

void QtBackend::OnWindowChanged(Window& w) {
  QWidget* widget = WidgetOf(w);
  if (widget == nullptr) {
    // A dialog's window is the dialog backend's: a caption set while it opens (from the UI texts)
    // or later goes to it.
    if (auto* dialog = dynamic_cast<Dialog*>(&w); dialog != nullptr && dialog->IsOpen())
      if (DialogBackend* dialogs = GetDialogBackend()) dialogs->OnDialogChanged(*dialog);
    return;
  }
  syncing = true;
  switch (w.Kind()) {
    case WindowKind::kMainFrame:
      widget->setWindowTitle(ToQt(w.Caption()));
      widget->setEnabled(w.IsEnabled());
      if (w.IsVisible() != widget->isVisible()) widget->setVisible(w.IsVisible());
      break;
    case WindowKind::kChildFrame: {
      auto* sub = static_cast<QMdiSubWindow*>(widget);
      auto& child = static_cast<ChildFrame&>(w);
      sub->setWindowTitle(ToQt(w.Caption()));
      if (!child.IsMaximized() && !child.IsMinimized()) {
        Rect r = w.WindowRect();
        if (sub->geometry() != QRect(r.left, r.top, r.Width(), r.Height()) && !sub->isMaximized())
          sub->setGeometry(r.left, r.top, r.Width(), r.Height());
      }
      if (w.IsVisible() && !sub->isVisible()) {
        if (child.IsMaximized()) sub->showMaximized();
        else sub->show();
      } else if (!w.IsVisible() && sub->isVisible()) {
        sub->hide();
      }
      break;
    }
    case WindowKind::kToolBar: {
      auto* strip = reinterpret_cast<ToolStrip*>(widget->property("orvaniteStrip").value<quintptr>());
      if (strip) strip->Relayout();
      widget->setWindowTitle(ToQt(w.Caption()));
      break;
    }
    default:
      break;
  }
  syncing = false;
}

namespace {
// The frame and the client rectangle in a placement the toolkit wrote (saveGeometry).
bool ReadPlacementRects(const QByteArray& bytes, QRect& frame, QRect& normal) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0, minor = 0;
  in >> magic >> major >> minor;
  if (magic != 0x1D9D0CB) return false;
  in >> frame >> normal;
  return in.status() == QDataStream::Ok;
}
}  // namespace

void QtBackend::OnShowMaximized(MainFrame&) {
  if (mainWindow_ == nullptr) return;
  // The size and place the window had when the last run ended, maximised or not; the first run
  // starts maximised.
  std::optional<std::vector<uint8_t>> placement = profile_->GetBinary(kPlacementSection, kPlacementKey);
  const QByteArray bytes = placement ? QByteArray(reinterpret_cast<const char*>(placement->data()),
                                                  static_cast<qsizetype>(placement->size()))
                                     : QByteArray();
  if (!bytes.isEmpty() && mainWindow_->restoreGeometry(bytes)) {
    // The toolkit keeps a restored window a title bar's height below the screen's top. A window that
    // had no frame (no window manager drew one) had no title bar either: it goes back to its place,
    // or every start would push it down by that much.
    QRect frame, normal;
    if (ReadPlacementRects(bytes, frame, normal) && frame == normal && mainWindow_->pos() != normal.topLeft())
      mainWindow_->move(normal.topLeft());
    mainWindow_->show();
  } else {
    mainWindow_->showMaximized();
  }
  // A desktop without a window manager gives a new window no keyboard: the bar's Alt and the views'
  // keys work from the first moment only when the window asks for it.
  mainWindow_->activateWindow();
}

void QtBackend::GiveKeyboardBack() {
  // A window that had the keyboard goes: a window manager gives it to the window below, a bare X
  // server to nobody. The modal dialog still up takes it, otherwise the main window.
  QWidget* next = QApplication::activeModalWidget();
  if (next == nullptr) next = mainWindow_;
  if (next != nullptr && next->isVisible()) next->activateWindow();
}

void QtBackend::OnPresent(Window& w, const Rect& rect) {
  if (w.Kind() != WindowKind::kView && w.Kind() != WindowKind::kPopup) return;
  if (QWidget* widget = WidgetOf(w)) widget->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

namespace {
// Submenus are children of their menu and outlive clear(); they go with the old contents.
void DropSubmenus(QWidget* menu) {
  for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
}
}  // namespace

void QtBackend::RebuildMenu(QMenu* menu, Menu& model) {
  DropSubmenus(menu);
  menu->clear();
  for (int pos = 0; pos < model.Count(); ++pos) {
    if (model.IsSeparator(pos)) {
      menu->addSeparator();
      continue;
    }
    QString text = ToQt(model.GetItemText(pos));
    if (model.GetSubMenu(pos) != nullptr) {
      QMenu* child = menu->addMenu(text);
      child->setProperty("orvanitePath", menu->property("orvanitePath").toString() + QString("/%1").arg(pos));
      QObject::connect(child, &QMenu::aboutToShow, child, [this, child]() {
        if (frame_ == nullptr || frame_->GetMenuBar() == nullptr) return;
        // Find the model again along the path: the bar may have been edited meanwhile.
        Menu* m = frame_->GetMenuBar();
        for (const QString& part : child->property("orvanitePath").toString().split('/', Qt::SkipEmptyParts)) {
          m = m ? m->GetSubMenu(part.toInt()) : nullptr;
        }
        if (m == nullptr) return;
        frame_->UpdateMenuPopup(*m);
        RebuildMenu(child, *m);
      });
      QObject::connect(child, &QMenu::aboutToHide, child, [this]() {
        if (frame_) frame_->Post(kMsgMenuSelect, 0xFFFF0000u);
      });
      continue;
    }
    int id = model.GetItemId(pos);
    QAction* action = menu->addAction(text);
    action->setCheckable(model.IsChecked(pos));
    action->setChecked(model.IsChecked(pos));
    action->setEnabled(model.IsEnabled(pos));
    QObject::connect(action, &QAction::triggered, action, [this, id]() {
      if (frame_) frame_->Post(kMsgCommand, static_cast<uint64_t>(id & 0xFFFF));
    });
    QObject::connect(action, &QAction::hovered, action, [this, id]() {
      if (frame_) frame_->Post(kMsgMenuSelect, static_cast<uint64_t>(id & 0xFFFF));
    });
  }
}

void QtBackend::OnMenuChanged(MainFrame& frame) {
  if (mainWindow_ == nullptr) return;
  QMenuBar* bar = mainWindow_->menuBar();
  DropSubmenus(bar);
  bar->clear();
  Menu* model = frame.GetMenuBar();
  if (model == nullptr) return;
  for (int pos = 0; pos < model->Count(); ++pos) {
    QString text = ToQt(model->GetItemText(pos));
    if (model->GetSubMenu(pos) == nullptr) {
      if (model->IsSeparator(pos)) continue;
      int id = model->GetItemId(pos);
      QAction* action = bar->addAction(text);
      QObject::connect(action, &QAction::triggered, action, [this, id]() {
        if (frame_) frame_->Post(kMsgCommand, static_cast<uint64_t>(id & 0xFFFF));
      });
      continue;
    }
    QMenu* menu = bar->addMenu(text);
    menu->setProperty("orvanitePath", QString("/%1").arg(pos));
    RebuildMenu(menu, *model->GetSubMenu(pos));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu]() {
      if (frame_ == nullptr || frame_->GetMenuBar() == nullptr) return;
      Menu* m = frame_->GetMenuBar()->GetSubMenu(menu->property("orvanitePath").toString().mid(1).toInt());
      if (m == nullptr) return;
      frame_->UpdateMenuPopup(*m);
      RebuildMenu(menu, *m);
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this]() {
      if (frame_) frame_->Post(kMsgMenuSelect, 0xFFFF0000u);
    });
  }
}

void QtBackend::OnToolBarsChanged(MainFrame& frame) {
  if (mainWindow_ == nullptr) return;
  syncing = true;
  auto areaOf = [](DockSide side) {
    switch (side) {
      case DockSide::kLeft: return Qt::LeftToolBarArea;
      case DockSide::kRight: return Qt::RightToolBarArea;
      case DockSide::kBottom: return Qt::BottomToolBarArea;
      default: return Qt::TopToolBarArea;
    }
  };
  // The docked bars in the framework's dock order, side by side.
  std::vector<ToolBar*> docked;
  for (const auto& bar : frame.ToolBars())
    if (bar->peer != nullptr && bar->Side() != DockSide::kFloating) docked.push_back(bar.get());
  std::stable_sort(docked.begin(), docked.end(), [](ToolBar* a, ToolBar* b) {
    if (a->Side() != b->Side()) return static_cast<int>(a->Side()) < static_cast<int>(b->Side());
    return a->DockOrder() < b->DockOrder();
  });
  std::vector<std::pair<uint64_t, int>> order;
  for (ToolBar* bar : docked) order.emplace_back(bar->Serial(), static_cast<int>(bar->Side()));
  bool moved = order != dockedOrder_;
  for (ToolBar* bar : docked) {
    auto* tb = static_cast<QToolBar*>(bar->peer);
    moved = moved || mainWindow_->toolBarArea(tb) != areaOf(bar->Side()) || tb->isFloating();
  }
  for (const auto& bar : frame.ToolBars()) {
    auto* tb = static_cast<QToolBar*>(bar->peer);
    if (tb == nullptr) continue;
    tb->setWindowTitle(ToQt(bar->Caption()));
    Qt::ToolBarArea area = areaOf(bar->Side());
    tb->setOrientation(area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea ? Qt::Vertical : Qt::Horizontal);
    tb->setVisible(bar->IsVisible());
    auto* strip = reinterpret_cast<ToolStrip*>(tb->property("orvaniteStrip").value<quintptr>());
    if (strip) strip->Relayout();
  }
  if (moved) {
    // Each side again in dock order; a row that would run past the screen goes on in a new row, as
    // docked bars do when the frame is too small for them in one.
    dockedOrder_ = order;
    QScreen* screen = mainWindow_->screen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    int used = 0;
    Qt::ToolBarArea current = Qt::NoToolBarArea;
    for (ToolBar* bar : docked) {
      auto* tb = static_cast<QToolBar*>(bar->peer);
      const Qt::ToolBarArea area = areaOf(bar->Side());
      mainWindow_->removeToolBarBreak(tb);
      mainWindow_->addToolBar(area, tb);
      if (area != current) {
        current = area;
        used = 0;
      }
      if (!bar->IsVisible()) continue;
      const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
      const int length = across ? tb->sizeHint().width() : tb->sizeHint().height();
      const int limit = across ? room.width() - 48 : room.height() - 160;
      if (used > 0 && used + length > limit) {
        mainWindow_->insertToolBarBreak(tb);
        used = 0;
      }
      used += length;
    }
  }
  syncing = false;
}

void QtBackend::OnStatusText(MainFrame&, const std::string& text) {
  if (statusLabel_) statusLabel_->setText(ToQt(text));
}

void QtBackend::OnMdiChanged(MainFrame& frame) {
  if (mdiArea_ == nullptr) return;
  syncing = true;
  for (ChildFrame* child : frame.ChildFrames()) {
    auto* sub = static_cast<QMdiSubWindow*>(child->peer);
    if (sub == nullptr || !child->IsVisible()) continue;
    if (child->IsMaximized() && !sub->isMaximized()) sub->showMaximized();
    else if (child->IsMinimized() && !sub->isMinimized()) sub->showMinimized();
    else if (!child->IsMaximized() && !child->IsMinimized() && (sub->isMaximized() || sub->isMinimized())) sub->showNormal();
    if (!sub->isVisible()) sub->show();
  }
  if (ChildFrame* active = frame.MDIGetActive()) {
    auto* sub = static_cast<QMdiSubWindow*>(active->peer);
    if (sub && mdiArea_->activeSubWindow() != sub) mdiArea_->setActiveSubWindow(sub);
    if (View* v = active->GetActiveView())
      if (QWidget* w = WidgetOf(*v)) w->setFocus();
  }
  syncing = false;
}

void QtBackend::ApplyCursor(QWidget* widget) const {
  if (widget == nullptr) return;
  switch (cursor_) {
    case kCursorArrow: widget->setCursor(Qt::ArrowCursor); return;
    case kCursorBlank: widget->setCursor(Qt::BlankCursor); return;
    case kCursorHelp: widget->setCursor(Qt::WhatsThisCursor); return;
    case kCursorCross: widget->setCursor(Qt::CrossCursor); return;
    default: break;
  }
  const CursorImage* image = FindCursorImage(cursor_);
  if (image == nullptr || image->width <= 0 || image->height <= 0) {
    widget->setCursor(Qt::ArrowCursor);
    return;
  }
  QImage qimage(image->width, image->height, QImage::Format_ARGB32);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x);
      uint32_t c = i < image->pixels.size() ? image->pixels[i] : 0;
      bool opaque = i < image->mask.size() && image->mask[i] != 0;
      qimage.setPixel(x, y, qRgba(static_cast<int>(ColourRed(c)), static_cast<int>(ColourGreen(c)),
                                  static_cast<int>(ColourBlue(c)), opaque ? 255 : 0));
    }
  }
  widget->setCursor(QCursor(QPixmap::fromImage(qimage), image->hotX, image->hotY));
}

void QtBackend::OnCursorChanged(int id) {
  if (id == kCursorWait) {
    if (!waitCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    return;
  }
  if (waitCursor_) {
    QApplication::restoreOverrideCursor();
    waitCursor_ = false;
  }
  cursor_ = id;
  if (frame_ == nullptr) return;
  for (ChildFrame* child : frame_->ChildFrames())
    if (View* v = child->GetActiveView()) ApplyCursor(WidgetOf(*v));
}

ToolkitModalRun::ToolkitModalRun() {
  if (g_qt != nullptr) ++g_qt->toolkitModalRuns;
}

ToolkitModalRun::~ToolkitModalRun() {
  if (g_qt != nullptr && g_qt->toolkitModalRuns > 0) --g_qt->toolkitModalRuns;
}

int QtBackend::MessageBox(const std::string& text, const std::string& caption, int type) {
  QMessageBox box(mainWindow_);
  box.setWindowTitle(ToQt(caption));
  box.setText(ToQt(text));
  switch (type & 0xF0) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (type & kMbTypeMask) {
    case kMbOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kMbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case kMbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  int result = 0;
  {
    ToolkitModalRun run;
    result = box.exec();
  }
  switch (result) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return (type & kMbTypeMask) == kMbOk ? kIdOk : kIdCancel;
  }
}

std::optional<std::string> QtBackend::FileDialog(const FileDialogRequest& request, int& filterIndex) {
  return RunQtFileDialog(request, filterIndex);
}

void QtBackend::DeferGeometry(Window* w, QWidget* widget) {
  for (auto& d : deferred_)
    if (d.first == w) return;
  deferred_.emplace_back(w, widget);
}

void QtBackend::ApplyDeferredGeometry() {
  std::vector<std::pair<Window*, QWidget*>> pending;
  pending.swap(deferred_);
  for (auto& [w, widget] : pending) {
    if (!Window::IsLive(w) || w->peer == nullptr) continue;
    QRect g = widget->geometry();
    if (w->Kind() == WindowKind::kView || w->Kind() == WindowKind::kMdiClient) g = QRect(QPoint(0, 0), widget->size());
    w->SetWindowRect(Rect{g.left(), g.top(), g.right() + 1, g.bottom() + 1});
  }
}

bool QtBackend::WaitForInput(int timeoutMs) {
  if (QApplication::instance() == nullptr) return false;
  ApplyDeferredGeometry();
  // A timer wakes the wait when the framework's next timer is due.
  QTimer waker;
  waker.setSingleShot(true);
  if (timeoutMs >= 0) waker.start(timeoutMs);
  QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  ApplyDeferredGeometry();
  return true;
}

void QtBackend::PullPendingInput() {
  if (QApplication::instance() == nullptr) return;
  // Our widgets only queue input, so handling the toolkit's events dispatches nothing of ours; it also
  // shows canvas rows presented meanwhile.
  bool wasDeferring = deferGeometry;
  deferGeometry = true;
  QApplication::processEvents(QEventLoop::AllEvents);
  deferGeometry = wasDeferring;
}

uint32_t QtBackend::TickCount() { return static_cast<uint32_t>(clock_.elapsed()) + 1; }
