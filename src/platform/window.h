// Windows that take messages, cursors, and the message queue.
#pragma once

#include "platform/canvas.h"
#include "platform/command_target.h"
#include "platform/menu.h"
#include "platform/messages.h"

// Windows.

// Cursor ids beside the custom cursors (which use their command ids, all positive).
enum : int { kCursorArrow = 0, kCursorWait = -1, kCursorBlank = -2, kCursorHelp = -3, kCursorCross = -4 };

// A cursor image that the program draws: colour 0x00BBGGRR, opaque where `mask` is 1.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};
void RegisterCursorImage(int id, CursorImage image);
const CursorImage* FindCursorImage(int id);
// Shows the cursor (the wait cursor stays while it is counted).
void SetCursorShape(int id);
int CurrentCursorShape();
void SetWaitCursorShown(bool on);

// Whether a key or button is held while the current message is handled: kVkShift, kVkControl,
// kVkMenu (Alt), kVkTab, kVkLButton, kVkRButton, kVkMButton.
bool IsKeyHeld(int vk);

// Puts the framework's process-wide state (cursor, capture, custom cursor images) back to its
// start-up values; for tests.
void ResetFrameworkState();

// kPopup: a top-level window without caption or frame of the toolkit that shows its canvas (a splash).
enum class WindowKind { kPlain, kMainFrame, kMdiClient, kChildFrame, kView, kToolBar, kStatusBar, kControl, kPopup };

class Window : public CommandTarget {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window under `parent` (null: a top-level window) at `rect` in the parent's client
  // pixels. Sends the create message; false when it answered -1 (the window is not created).
  bool Create(Window* parent, const Rect& rect, const std::string& caption, bool visible = true);
  // Destroys the children first, then the window; the object itself stays (owners delete it).
  void Destroy();
  bool IsCreated() const { return created_; }
  virtual WindowKind Kind() const { return WindowKind::kPlain; }

  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }
  bool IsAncestorOf(const Window* other) const;  // also true for the window itself
  int ControlId() const { return controlId_; }
  void SetControlId(int id) { controlId_ = id; }

  void Show(bool visible);
  bool IsVisible() const { return visible_; }
  // Visible with every parent.
  bool IsShownOnScreen() const;
  void Enable(bool enabled);
  bool IsEnabled() const { return enabled_; }
  bool IsEnabledWithParents() const;
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }

  // Position in the parent's client pixels; the client area is the whole window.
  Rect WindowRect() const { return rect_; }
  void SetWindowRect(const Rect& rect);
  Rect ClientRect() const { return Rect{0, 0, rect_.Width(), rect_.Height()}; }
  int ClientWidth() const { return rect_.Width(); }
  int ClientHeight() const { return rect_.Height(); }

  // Adds the rectangle (null: the whole client area) to the area that the next paint covers.
  void Invalidate(const Rect* rect = nullptr, bool erase = true);
  void InvalidateRect(const Rect& rect, bool erase = true) { Invalidate(&rect, erase); }
  bool NeedsPaint() const { return !invalid_.IsEmpty(); }
  Rect InvalidArea() const { return invalid_; }
  // Paints the invalid area now (nothing when nothing is invalid).
  void Update();
  // Shows canvas pixels drawn outside a paint (render rows as they come) without painting again.
  void Present(const Rect& rect);

  void SetCapture();
  static void ReleaseCapture();
  static Window* GetCapture();
  // The cursor this window shows when the set-cursor message is not answered.
  void SetClassCursor(int id) { classCursor_ = id; }
  int ClassCursor() const { return classCursor_; }

  int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  void Post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  int SetTimer(int id, int milliseconds);
  void KillTimer(int id);

  // Message handling: handlers first (OnMessage), then the framework's default.
  virtual int64_t WindowProc(const Message& msg);
  // Return true with `result` set when handled.
  virtual bool OnMessage(const Message& msg, int64_t& result);
  virtual int64_t DefaultProc(const Message& msg);
  // Called for the paint message by the default handling, with the clip box.
  virtual void OnPaint(const Rect& clip);
  // The command message: this window's command map, then its parent's routing.
  virtual bool RouteCommand(int id);
  virtual bool RouteUpdate(CommandUI& ui);
  // Edit controls of dialogs answer true: key messages for them are not taken as accelerators.
  virtual bool WantsKeyInput() const { return false; }
  // The canvas that presents the window's client area, when it has one.
  virtual Canvas* GetCanvas() { return nullptr; }

  // True while the window object is alive (for messages still queued for it).
  static bool IsLive(const Window* w);
  // A number that no other window of this run has had, not even one at the same address after this
  // one is gone: messages carry windows in their parameters by it.
  uint64_t Serial() const { return serial_; }
  // The live window with the serial, or null.
  static Window* FromSerial(uint64_t serial);

  // The backend's object for this window.
  void* peer = nullptr;

 protected:
  virtual void OnClientSizeChanged() {}
  virtual void OnDestroying() {}

 private:
  friend class Application;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  std::string caption_;
  Rect rect_;
  Rect invalid_;
  bool erase_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  bool created_ = false;
  bool destroying_ = false;
  int controlId_ = 0;
  int classCursor_ = kCursorArrow;
  uint64_t serial_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// The message queue.

// Posted messages and input wait apart, as on the desktop: the loop takes posted messages first, then
// input, so that a command a tool posts on a press runs before a second press already waiting. A quit
// comes after both (what the user typed before it is still handled, and a quit a pump leaves queued
// cannot hold back the input behind it). Peeks (an abort poll, a toolbar looking for its release)
// see them all, in arrival order.
class MessageQueue {
 public:
  // A posted message (Window::Post, commands, quit).
  void Post(const Message& msg);
  // Input from the toolkit (keys, mouse, wheel).
  void PostInput(const Message& msg);
  // Looks for the first message, in arrival order, for `window` or a window below it (null: any
  // window) whose number lies in [first, last] (0, 0: any) and copies it out.
  bool Peek(Message* out, const Window* window, uint32_t first, uint32_t last) const;
  // The same, and removes the message found.
  bool PeekAndRemove(Message* out, const Window* window, uint32_t first, uint32_t last);
  bool Empty() const { return posted_.empty() && input_.empty() && quits_.empty(); }
  size_t Size() const { return posted_.size() + input_.size() + quits_.size(); }
  // The first posted message, or else the first input, or else a quit.
  bool TakeFirst(Message& out);
  // As TakeFirst, among the messages that were queued before `Mark()` answered `mark`.
  bool TakeFirstBefore(Message& out, uint64_t mark);
  uint64_t Mark() const { return nextSequence_; }
  void RemoveFor(const Window* window);
  void Clear() {
    posted_.clear();
    input_.clear();
    quits_.clear();
  }

  // Timers: at most one timer message per timer waits at a time.
  void SetTimer(Window* window, int id, int milliseconds, uint32_t now);
  void KillTimer(Window* window, int id);
  void KillTimersOf(const Window* window);
  // The next due timer's message (and its next due time set), or false.
  bool TakeDueTimer(Message& out, uint32_t now);
  // Milliseconds until the next timer is due (0 when one is due), -1 when there is none.
  int MillisecondsToNextTimer(uint32_t now) const;

 private:
  struct Entry {
    Message msg;
    uint64_t sequence;
    uint64_t windowSerial;  // the serial of msg.window when it was queued (0: none)
  };
  struct Timer {
    Window* window;
    int id;
    int interval;
    uint32_t due;
  };
  void Add(std::deque<Entry>& lane, const Message& msg);
  // The entry Peek finds: the lane and the position in it (lane null: none).
  std::pair<const std::deque<Entry>*, size_t> Find(const Window* window, uint32_t first, uint32_t last) const;
  std::deque<Entry> posted_;
  std::deque<Entry> input_;
  std::deque<Entry> quits_;
  uint64_t nextSequence_ = 1;
  std::vector<Timer> timers_;
};
