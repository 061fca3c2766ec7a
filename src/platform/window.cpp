// Command maps, windows, the message queue and cursors.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/framework.h"
#include "platform/program_state.h"

// An empty rectangle adds nothing. Without that, joining the cleared invalid_ with 10,10-20,20
// would stretch the area to the origin.
Rect Rect::United(const Rect& o) const {
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

Rect Rect::Intersected(const Rect& o) const {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return Rect{};
  return r;
}

// ---------------------------------------------------------------------------------------------------

void CommandTarget::MapCommand(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }

// Ranges are searched in the order they were added, and the first that holds the id wins. They may
// overlap, but an exact entry from MapCommand goes before them all.
void CommandTarget::MapCommandRange(int first, int last, std::function<void(int)> handler) {
  ranges_.push_back(Range{first, last, std::move(handler)});
}

void CommandTarget::MapUpdate(int id, std::function<void(CommandUI&)> handler) {
  updates_[id] = std::move(handler);
}

void CommandTarget::MapUpdateRange(int first, int last, std::function<void(CommandUI&)> handler) {
  updateRanges_.push_back(UpdateRange{first, last, std::move(handler)});
}

bool CommandTarget::OnCmdMsg(int id) {
  auto it = commands_.find(id);
  if (it != commands_.end()) {
    // A copy: the handler may change the map (or its owner's state) while it runs.
    auto handler = it->second;
    handler();
    return true;
  }
  for (const Range& r : ranges_) {
    if (id >= r.first && id <= r.last) {
      auto handler = r.handler;
      // Return right after this call: the handler may add ranges, and going on with the loop would
      // then use an invalid iterator.
      handler(id);
      return true;
    }
  }
  return false;
}

// Same search order as OnCmdMsg, but the handler runs in place, without a copy, so it must not
// change the update maps while it runs.
bool CommandTarget::OnUpdateCmdMsg(CommandUI& ui) {
  auto it = updates_.find(ui.Id());
  if (it != updates_.end()) {
    it->second(ui);
    return true;
  }
  for (const UpdateRange& r : updateRanges_) {
    if (ui.Id() >= r.first && ui.Id() <= r.last) {
      r.handler(ui);
      return true;
    }
  }
  return false;
}

bool CommandTarget::HasCommand(int id) const {
  if (commands_.count(id) != 0) return true;
  for (const Range& r : ranges_)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Cursors.

namespace {
std::map<int, CursorImage>& CursorImages() {
  static std::map<int, CursorImage> images;
  return images;
}
// Keeps the last shape asked for even while the wait cursor covers it, so that
// SetWaitCursorShown(false) can bring it back.
int g_cursorShape = kCursorArrow;
bool g_waitShown = false;
Window* g_capture = nullptr;
// Holds addresses that are only compared, never followed, so a pointer to a deleted window may be
// looked up. An address can be used again by a later window; the serial tells the two apart.
std::unordered_set<const Window*>& LiveWindows() {
  static std::unordered_set<const Window*> live;
  return live;
}
std::unordered_map<uint64_t, Window*>& WindowsBySerial() {
  static std::unordered_map<uint64_t, Window*> windows;
  return windows;
}
// Raised before use, so the first window gets 1 and 0 stays free to mean "no window" in queue
// entries.
uint64_t g_lastSerial = 0;
void NotifyCursor() {
  if (Application* app = Application::Current())
    app->GetBackend().OnCursorChanged(g_waitShown ? kCursorWait : g_cursorShape);
}
}  // namespace

void RegisterCursorImage(int id, CursorImage image) { CursorImages()[id] = std::move(image); }

const CursorImage* FindCursorImage(int id) {
  auto it = CursorImages().find(id);
  return it == CursorImages().end() ? nullptr : &it->second;
}

void SetCursorShape(int id) {
  if (g_cursorShape == id) return;
  g_cursorShape = id;
  NotifyCursor();
}

int CurrentCursorShape() { return g_waitShown ? kCursorWait : g_cursorShape; }

void SetWaitCursorShown(bool on) {
  if (g_waitShown == on) return;
  g_waitShown = on;
  NotifyCursor();
}

bool IsKeyHeld(int vk) {
  Application* app = Application::Current();
  uint32_t m = app ? app->CurrentModifiers() : 0;
  switch (vk) {
    case kVkShift: return (m & kModShift) != 0;
    case kVkControl: return (m & kModControl) != 0;
    case kVkMenu: return (m & kModAlt) != 0;
    case kVkTab: return (m & kModTab) != 0;
    case kVkLButton: return (m & kModLButton) != 0;
    case kVkRButton: return (m & kModRButton) != 0;
    case kVkMButton: return (m & kModMButton) != 0;
    default: return false;
  }
}

// The live-window tables and the serial counter are left alone: windows may outlive a reset, and a
// serial must not be given out twice.
void ResetFrameworkState() {
  CursorImages().clear();
  g_cursorShape = kCursorArrow;
  g_waitShown = false;
  g_capture = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Windows.

Window::Window() : serial_(++g_lastSerial) {
  LiveWindows().insert(this);
  WindowsBySerial()[serial_] = this;
}

// Virtual calls made by Destroy end in Window's own versions here. A derived class that needs its
// OnDestroying or its kMsgDestroy handler must have Destroy called before its own part is gone.
Window::~Window() {
  // Derived parts are gone already; the last steps only unhook the window.
  if (created_) Destroy();
  LiveWindows().erase(this);
  WindowsBySerial().erase(serial_);
  if (g_capture == this) g_capture = nullptr;
}

bool Window::IsLive(const Window* w) { return w != nullptr && LiveWindows().count(w) != 0; }

Window* Window::FromSerial(uint64_t serial) {
  auto it = WindowsBySerial().find(serial);
  return it == WindowsBySerial().end() ? nullptr : it->second;
}

bool Window::Create(Window* parent, const Rect& rect, const std::string& caption, bool visible) {
  if (created_) return false;
  parent_ = parent;
  rect_ = rect;
  caption_ = caption;
  visible_ = visible;
  created_ = true;
  if (parent_) parent_->children_.push_back(this);
  // The window is already linked to its parent and counts as created, so the handler can create
  // children under it. An answer of -1 undoes both before OnWindowCreated is called.
  if (Send(kMsgCreate) == -1) {
    if (parent_) {
      auto& siblings = parent_->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = nullptr;
    created_ = false;
    return false;
  }
  OnClientSizeChanged();
  if (Application* app = Application::Current()) app->GetBackend().OnWindowCreated(*this);
  Send(kMsgSize, kSizeRestored, MakePointParam(rect_.Width(), rect_.Height()));
  Invalidate();
  return true;
}

void Window::Destroy() {
  if (!created_ || destroying_) return;
  // Stops a second run when OnDestroying, a message handler or a child's destruction calls Destroy
  // on this window again.
  destroying_ = true;
  OnDestroying();
  Send(kMsgDestroy);
  // Children last to first; a child's destruction removes it from the list.
  while (!children_.empty()) {
    Window* child = children_.back();
    child->Destroy();
    // A child whose own Destroy is already under way returns at once and stays in the list.
    // Dropping it here keeps the loop from running forever.
    if (!children_.empty() && children_.back() == child) children_.pop_back();
  }
  // Comes before the queue is emptied: the window still gets kMsgCaptureChanged, and whatever its
  // handler posts or times is removed by the next steps.
  if (g_capture == this) ReleaseCapture();
  if (Application* app = Application::Current()) {
    app->Queue().RemoveFor(this);
    app->Queue().KillTimersOf(this);
    // The backend is told while parent_ and peer are still set, so it can find its own object;
    // both are cleared afterwards.
    app->GetBackend().OnWindowDestroyed(*this);
  }
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = nullptr;
  peer = nullptr;
  created_ = false;
  destroying_ = false;
}

bool Window::IsAncestorOf(const Window* other) const {
  for (const Window* w = other; w != nullptr; w = w->parent_)
    if (w == this) return true;
  return false;
}

void Window::Show(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Send(kMsgShowWindow, visible ? 1 : 0);
  if (visible) Invalidate();
  if (Application* app = Application::Current()) app->GetBackend().OnWindowChanged(*this);
}

bool Window::IsShownOnScreen() const {
  for (const Window* w = this; w != nullptr; w = w->parent_)
    if (!w->visible_) return false;
  // Only this window's created_ counts; for the parents, visible_ alone is looked at.
  return created_;
}

void Window::Enable(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Send(kMsgEnable, enabled ? 1 : 0);
  if (Application* app = Application::Current()) app->GetBackend().OnWindowChanged(*this);
}

bool Window::IsEnabledWithParents() const {
  for (const Window* w = this; w != nullptr; w = w->parent_)
    if (!w->enabled_) return false;
  return true;
}

void Window::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  if (Application* app = Application::Current()) app->GetBackend().OnWindowChanged(*this);
}

void Window::SetWindowRect(const Rect& rect) {
  if (rect_ == rect) return;
  // Compared before rect_ is overwritten. A pure move, such as 100x50 going from 0,0 to 5,5, sends
  // no kMsgSize and invalidates nothing; the backend still hears of it.
  bool resized = rect.Width() != rect_.Width() || rect.Height() != rect_.Height();
  rect_ = rect;
  if (resized && created_) {
    OnClientSizeChanged();
    Invalidate();
    int kind = kSizeRestored;
    if (Kind() == WindowKind::kChildFrame && static_cast<ChildFrame*>(this)->IsMaximized()) kind = kSizeMaximized;
    Send(kMsgSize, static_cast<uint64_t>(kind), MakePointParam(rect_.Width(), rect_.Height()));
  }
  if (created_) {
    if (Application* app = Application::Current()) app->GetBackend().OnWindowChanged(*this);
  }
}

// Keeps one bounding rectangle, not a list: 0,0-10,10 and then 90,90-100,100 make the next paint
// cover 0,0-100,100. Once one call asks for erasing, later calls with erase false do not take that
// back.
void Window::Invalidate(const Rect* rect, bool erase) {
  Rect area = rect ? rect->Intersected(ClientRect()) : ClientRect();
  if (area.IsEmpty()) return;
  invalid_ = invalid_.United(area);
  erase_ = erase_ || erase;
}

void Window::Update() {
  if (!created_ || invalid_.IsEmpty()) return;
  Message msg;
  msg.window = this;
  msg.message = kMsgPaint;
  msg.rect = invalid_;
  if (erase_) Send(kMsgEraseBackground);
  // Cleared before the paint handler runs, so that an Invalidate made while painting is kept for
  // the next Update instead of being wiped. The handler gets its area from msg.rect.
  invalid_ = Rect{};
  erase_ = false;
  WindowProc(msg);
}

void Window::Present(const Rect& rect) {
  if (!created_) return;
  if (Application* app = Application::Current()) app->GetBackend().OnPresent(*this, rect.Intersected(ClientRect()));
}

void Window::SetCapture() {
  if (g_capture == this) return;
  Window* previous = g_capture;
  // The new owner is set before the old one is told, so a kMsgCaptureChanged handler that asks
  // GetCapture sees the new state.
  g_capture = this;
  if (Window::IsLive(previous)) previous->Send(kMsgCaptureChanged);
}

void Window::ReleaseCapture() {
  Window* previous = g_capture;
  g_capture = nullptr;
  if (Window::IsLive(previous)) previous->Send(kMsgCaptureChanged);
}

Window* Window::GetCapture() { return g_capture; }

// Calls the handler directly and returns its answer, passing by the queue; messages already
// waiting there are not handled first. Post is the queued way and drops the message when there is
// no application.
int64_t Window::Send(uint32_t message, uint64_t wParam, int64_t lParam) {
  Message msg;
  msg.window = this;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  if (Application* app = Application::Current()) {
    msg.time = app->Now();
    msg.modifiers = app->CurrentModifiers();
  }
  return WindowProc(msg);
}

void Window::Post(uint32_t message, uint64_t wParam, int64_t lParam) {
  Application* app = Application::Current();
  if (app == nullptr) return;
  Message msg;
  msg.window = this;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = app->Now();
  msg.modifiers = app->CurrentModifiers();
  app->Queue().Post(msg);
}

int Window::SetTimer(int id, int milliseconds) {
  Application* app = Application::Current();
  // 0 tells the caller that no timer was set, since timers live in the application's queue.
  if (app == nullptr) return 0;
  app->Queue().SetTimer(this, id, milliseconds, app->Now());
  return id;
}

void Window::KillTimer(int id) {
  if (Application* app = Application::Current()) app->Queue().KillTimer(this, id);
}

int64_t Window::WindowProc(const Message& msg) {
  int64_t result = 0;
  // A handler that returns true replaces the default: answering kMsgClose this way keeps the
  // window from being destroyed, and answering kMsgPaint means OnPaint is not called.
  if (OnMessage(msg, result)) return result;
  return DefaultProc(msg);
}

bool Window::OnMessage(const Message&, int64_t&) { return false; }

int64_t Window::DefaultProc(const Message& msg) {
  switch (msg.message) {
    case kMsgPaint:
      OnPaint(msg.rect);
      return 0;
    case kMsgCommand:
      return RouteCommand(CommandIdOf(msg.wParam)) ? 1 : 0;
    // An unanswered parent first sets its own class cursor and returns 0, then this window sets
    // its own over it, so the innermost window wins. The climb stops below the MDI client and the
    // main frame.
    case kMsgSetCursor:
      // The parent may answer first; otherwise the window's own cursor.
      if (parent_ && parent_->Kind() != WindowKind::kMdiClient && parent_->Kind() != WindowKind::kMainFrame &&
          parent_->Send(kMsgSetCursor, msg.wParam, msg.lParam) != 0)
        return 1;
      SetCursorShape(classCursor_);
      return 0;
    case kMsgClose:
      Destroy();
      return 0;
    case kMsgNcLButtonDown:
    case kMsgNcRButtonDown:
    case kMsgNcMButtonDown:
      if (Application* app = Application::Current()) app->GetBackend().OnNonClientPress(msg);
      return 0;
    default:
      return 0;
  }
}

void Window::OnPaint(const Rect& clip) {
  if (Application* app = Application::Current()) app->GetBackend().OnPresent(*this, clip);
}

// The innermost window that maps the id handles it. The parent is asked through its virtual
// RouteCommand, so an override there can send the command elsewhere.
bool Window::RouteCommand(int id) {
  if (OnCmdMsg(id)) return true;
  return parent_ != nullptr && parent_->RouteCommand(id);
}

bool Window::RouteUpdate(CommandUI& ui) {
  if (OnUpdateCmdMsg(ui)) return true;
  return parent_ != nullptr && parent_->RouteUpdate(ui);
}

// ---------------------------------------------------------------------------------------------------
// The message queue.

void MessageQueue::Add(std::deque<Entry>& lane, const Message& msg) {
  // One counter numbers all three lanes, which makes each lane sorted and lets Find compare
  // entries across lanes. The serial is read from the window now, so msg.window must be null or
  // alive.
  lane.push_back(Entry{msg, nextSequence_++, msg.window != nullptr ? msg.window->Serial() : 0});
}

void MessageQueue::Post(const Message& msg) { Add(msg.message == kMsgQuit ? quits_ : posted_, msg); }

void MessageQueue::PostInput(const Message& msg) { Add(input_, msg); }

namespace {
bool Matches(const Message& m, const Window* window, uint32_t first, uint32_t last) {
  // IsLive has to come first, because IsAncestorOf follows the pointer. A message without a window
  // never matches when a window is asked for.
  if (window != nullptr && !(Window::IsLive(m.window) && window->IsAncestorOf(m.window))) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}
}  // namespace

std::pair<const std::deque<MessageQueue::Entry>*, size_t> MessageQueue::Find(const Window* window, uint32_t first,
                                                                              uint32_t last) const {
  // Every lane, in arrival order.
  const std::deque<Entry>* lanes[] = {&posted_, &input_, &quits_};
  size_t at[] = {0, 0, 0};
  // Merges the three sorted lanes: each round takes the lowest sequence not yet looked at. With 1
  // and 4 posted, 2 as input and 3 as quit, the order is 1, 2, 3, 4.
  for (;;) {
    int next = -1;
    for (int l = 0; l < 3; ++l) {
      if (at[l] >= lanes[l]->size()) continue;
      if (next < 0 || (*lanes[l])[at[l]].sequence < (*lanes[next])[at[next]].sequence) next = l;
    }
    if (next < 0) return {nullptr, 0};
    if (Matches((*lanes[next])[at[next]].msg, window, first, last)) return {lanes[next], at[next]};
    ++at[next];
  }
}

bool MessageQueue::Peek(Message* out, const Window* window, uint32_t first, uint32_t last) const {
  auto [lane, at] = Find(window, first, last);
  if (lane == nullptr) return false;
  if (out) *out = (*lane)[at].msg;
  return true;
}

bool MessageQueue::PeekAndRemove(Message* out, const Window* window, uint32_t first, uint32_t last) {
  auto [lane, at] = Find(window, first, last);
  if (lane == nullptr) return false;
  // Find is const and hands back a const lane, so the same lane is picked again here in a form
  // that can be erased from.
  std::deque<Entry>& own = lane == &posted_ ? posted_ : lane == &input_ ? input_ : quits_;
  if (out) *out = own[at].msg;
  own.erase(own.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

bool MessageQueue::TakeFirst(Message& out) { return TakeFirstBefore(out, UINT64_MAX); }

// A loop that takes Mark() first and passes it here ends even when handlers post more: with a mark
// of 5, entries 1 to 4 are taken and new ones wait. Lanes still go before arrival, so posted entry
// 4 comes out before input entry 2.
bool MessageQueue::TakeFirstBefore(Message& out, uint64_t mark) {
  for (std::deque<Entry>* lane : {&posted_, &input_, &quits_}) {
    while (!lane->empty() && lane->front().sequence < mark) {
      Entry e = lane->front();
      lane->pop_front();
      // A message for a window that is gone, even when another window now has its address, is dropped.
      if (e.msg.window != nullptr && Window::FromSerial(e.windowSerial) != e.msg.window) continue;
      out = e.msg;
      return true;
    }
  }
  return false;
}

// Covers the message lanes only; timers need KillTimersOf as well. Windows are compared by
// address, and children are not included.
void MessageQueue::RemoveFor(const Window* window) {
  for (std::deque<Entry>* lane : {&posted_, &input_, &quits_})
    lane->erase(std::remove_if(lane->begin(), lane->end(), [window](const Entry& e) { return e.msg.window == window; }),
                lane->end());
}

void MessageQueue::SetTimer(Window* window, int id, int milliseconds, uint32_t now) {
  // At least 1, since a timer with interval 0 would be due again at the same `now` and a loop over
  // TakeDueTimer would not end.
  int interval = std::max(1, milliseconds);
  for (Timer& t : timers_) {
    if (t.window == window && t.id == id) {
      // Setting a timer that exists restarts its wait from now instead of adding a second one with
      // the same id.
      t.interval = interval;
      t.due = now + static_cast<uint32_t>(interval);
      return;
    }
  }
  timers_.push_back(Timer{window, id, interval, now + static_cast<uint32_t>(interval)});
}

void MessageQueue::KillTimer(Window* window, int id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; }),
                timers_.end());
  // A timer message may already be queued; it is taken out too, so that the window does not get a
  // tick after it killed the timer.
  for (std::deque<Entry>* lane : {&posted_, &input_})
    lane->erase(std::remove_if(lane->begin(), lane->end(),
                               [&](const Entry& e) {
                                 return e.msg.window == window && e.msg.message == kMsgTimer &&
                                        e.msg.wParam == static_cast<uint64_t>(id);
                               }),
                lane->end());
}

void MessageQueue::KillTimersOf(const Window* window) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window; }),
                timers_.end());
}

bool MessageQueue::TakeDueTimer(Message& out, uint32_t now) {
  // The timer that has waited longest goes first, so that a busy timer cannot starve the others.
  Timer* next = nullptr;
  for (Timer& t : timers_) {
    // The signed difference survives the wrap of the 32-bit clock: with now 0xFFFFFFFB and due 5
    // it is -10, so the timer still waits. This holds for spans below 2^31 milliseconds.
    if (static_cast<int32_t>(now - t.due) < 0) continue;
    if (next == nullptr || static_cast<int32_t>(t.due - next->due) < 0) next = &t;
  }
  if (next != nullptr) {
    Timer& t = *next;
    out = Message{};
    out.window = t.window;
    out.message = kMsgTimer;
    out.wParam = static_cast<uint64_t>(t.id);
    out.time = now;
    // Counted from now, not from the missed due time, so a late timer does not fire in a burst:
    // interval 100, due at 1000 and taken at 1350, gives one message and 1450 as the next due
    // time.
    t.due = now + static_cast<uint32_t>(t.interval);
    return true;
  }
  return false;
}

int MessageQueue::MillisecondsToNextTimer(uint32_t now) const {
  int best = -1;
  for (const Timer& t : timers_) {
    int32_t left = static_cast<int32_t>(t.due - now);
    // An overdue timer counts as 0, so a real wait is never negative and -1 can stand for "no
    // timer". At 1000, timers due at 990 and 1040 give 0.
    int wait = left < 0 ? 0 : left;
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

namespace {
// Only the call matters, not the value: it runs during static initialisation and hands
// ResetFrameworkState to the platform layer's resets.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kPlatform, ResetFrameworkState);
}  // namespace
