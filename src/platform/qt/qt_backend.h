// The Qt backend: a QMainWindow with a QMdiArea for the main frame, a sub-window per child frame, a
// widget per view that presents the view's canvas and queues its input for the framework, menus and
// toolbars drawn from the framework's models, and the profile in a QSettings INI file.
#pragma once

#include <string>

#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/framework.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QLabel;

// Profile values as "section/key" in the INI file of the maker and application names.
class QtProfile : public Profile {
 public:
  QtProfile(const QString& maker, const QString& application);
  int GetInt(const std::string& section, const std::string& key, int fallback) override;
  void WriteInt(const std::string& section, const std::string& key, int value) override;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) override;
  void WriteBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) override;
  void RemoveKey(const std::string& section, const std::string& key) override;
  bool Flush() override;
  QString FileName() const { return settings_.fileName(); }

 private:
  QSettings settings_;
};

class QtBackend : public QObject, public Backend {
  Q_OBJECT

 public:
  // The profile goes under `maker` / `application`.
  QtBackend(const QString& maker, const QString& application);
  ~QtBackend() override;

  void OnWindowCreated(Window& w) override;
  void OnWindowDestroyed(Window& w) override;
  void OnWindowChanged(Window& w) override;
  void OnPresent(Window& w, const Rect& rect) override;
  void OnMenuChanged(MainFrame& frame) override;
  void OnToolBarsChanged(MainFrame& frame) override;
  void OnStatusText(MainFrame& frame, const std::string& text) override;
  void OnMdiChanged(MainFrame& frame) override;
  void OnCursorChanged(int id) override;
  void OnShowMaximized(MainFrame& frame) override;
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request, int& filterIndex) override;
  void OnNonClientPress(const Message& msg) override;
  bool WaitForInput(int timeoutMs) override;
  void PullPendingInput() override;
  uint32_t TickCount() override;
  Profile& GetProfile() override { return *profile_; }
  bool OwnsLayout() const override { return true; }

  QMainWindow* MainWindow() const { return mainWindow_; }
  // After a window of ours that had the keyboard has gone: the modal dialog left, else the main
  // window takes the keyboard.
  void GiveKeyboardBack();
  QMdiArea* MdiArea() const { return mdiArea_; }
  QWidget* WidgetOf(const Window& w) const { return static_cast<QWidget*>(w.peer); }

  // Modifier state of the keyboard and mouse now (kMod*), with the TAB key we track ourselves.
  uint32_t Modifiers(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) const;
  void SetTabHeld(bool held) { tabHeld_ = held; }
  // Queues an input message for the framework.
  void QueueInput(Window* w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers);
  bool syncing = false;
  // While a toolkit dialog runs its own modal loop (message box, file, colour, font and folder
  // dialogs), the framework's loop does not run, so no press may wait for it.
  int toolkitModalRuns = 0;
  // While inline work pulls input, size changes wait (a renderer may be writing the canvas).
  bool deferGeometry = false;
  void DeferGeometry(Window* w, QWidget* widget);

 protected:
  // Offers presses on the toolkit's own widgets (menu bar, menus, sub-window title bars) to the
  // application's pre-translation first, so that a splash window sees the first press anywhere and a
  // press it consumes opens no menu: the press is held back and queued as a non-client press, and
  // the toolkit gets it when the framework leaves it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RebuildMenu(QMenu* menu, Menu& model);
  void ApplyCursor(QWidget* widget) const;
  void ApplyDeferredGeometry();
  std::vector<std::pair<Window*, QWidget*>> deferred_;
  // The docked toolbars as last laid out: (serial, side) in dock order.
  std::vector<std::pair<uint64_t, int>> dockedOrder_;
  struct HeldMouseEvent {
    QEvent::Type type;
    QPointF local;
    QPointF global;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
  };
  // A press held back, and the release (or double click) that came after it before it was handed
  // over: the toolkit gets them in their order, or none of them when pre-translation consumed the press.
  struct HeldPress {
    QPointer<QWidget> widget;
    std::vector<HeldMouseEvent> events;
  };
  static HeldMouseEvent HeldEventOf(const QMouseEvent& mouse);
  std::map<int64_t, HeldPress> heldPresses_;
  int64_t lastPressToken_ = 0;
  bool replayingPress_ = false;
  std::unique_ptr<QtProfile> profile_;
  QElapsedTimer clock_;
  QMainWindow* mainWindow_ = nullptr;
  QMdiArea* mdiArea_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  MainFrame* frame_ = nullptr;
  int cursor_ = kCursorArrow;
  bool waitCursor_ = false;
  bool tabHeld_ = false;
};

// Marks a toolkit dialog's modal loop for as long as the object lives (QtBackend::toolkitModalRuns).
class ToolkitModalRun {
 public:
  ToolkitModalRun();
  ~ToolkitModalRun();
  ToolkitModalRun(const ToolkitModalRun&) = delete;
  ToolkitModalRun& operator=(const ToolkitModalRun&) = delete;
};

// Virtual-key code of a Qt key (0 when it has none); `keypad` for keys of the number pad.
int VirtualKeyFromQt(int qtKey, bool keypad = false);
// The characters a key press types. Under X11, Ctrl with some punctuation types a control code ("["
// gives ESC, "`" gives 0); such a press types the key's own character instead, so that a binding of
// Ctrl and that character can match it.
std::u32string TypedCharacters(int qtKey, bool ctrl, const QString& text);
