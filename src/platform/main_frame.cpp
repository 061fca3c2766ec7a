// The main frame with its document area, child frames, toolbars and status bar.
#include <algorithm>

#include "platform/framework.h"

namespace {
// Null while no Application is installed, so callers test the result before they notify the
// backend.
Backend* BackendOrNull() {
  Application* app = Application::Current();
  return app ? &app->GetBackend() : nullptr;
}
// True when the toolkit places the windows itself; the layout code here then leaves the rectangles
// alone. Without an application the answer is false and the layout runs here.
bool BackendOwnsLayout() {
  Backend* b = BackendOrNull();
  return b != nullptr && b->OwnsLayout();
}
constexpr int kStatusBarHeight = 22;
constexpr int kSeparatorWidth = 8;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Child frame.

ChildFrame::ChildFrame() = default;

// Destroys the window while this is still a ChildFrame: once the base destructor runs, the
// overrides and members of this class are gone.
ChildFrame::~ChildFrame() {
  if (IsCreated()) Destroy();
}

// Climbs the parent chain, because the direct parent of a child frame is the document area and the
// main frame sits above it. Null for a frame that is not under a main frame.
MainFrame* ChildFrame::GetMainFrame() const {
  for (Window* w = Parent(); w != nullptr; w = w->Parent())
    if (w->Kind() == WindowKind::kMainFrame) return static_cast<MainFrame*>(w);
  return nullptr;
}

// Numbers the windows of a document that has several views by the view's place in its list,
// counted from 1: the second view of "Plan" gives "Plan:2", and a sole view gives plain "Plan".
// Only this frame's caption is set, so the document's other frames need their own call when the
// number of views changes.
void ChildFrame::OnUpdateFrameTitle() {
  if (view_ == nullptr || view_->GetDocument() == nullptr) return;
  Document* doc = view_->GetDocument();
  std::string title = doc->GetTitle();
  const auto& views = doc->Views();
  if (views.size() > 1) {
    auto it = std::find(views.begin(), views.end(), view_);
    title += ':';
    title += std::to_string(static_cast<int>(it - views.begin()) + 1);
  }
  SetCaption(title);
}

bool ChildFrame::OnMessage(const Message& msg, int64_t& result) {
  if (msg.message == kMsgClose) {
    // Closing the last view of a document asks the save-changes question first.
    Document* doc = view_ ? view_->GetDocument() : nullptr;
    // A refused save question ends the close here: the message counts as handled and the window
    // stays. With two or more views the question is skipped, since the document remains open in
    // another window.
    if (doc && doc->Views().size() == 1 && !doc->SaveModified()) {
      result = 0;
      return true;
    }
    // DestroyChildFrame deletes this object when the main frame owns it, so after this call only
    // the caller's `result` may be written, no member.
    if (MainFrame* main = GetMainFrame()) main->DestroyChildFrame(this);
    else Destroy();
    result = 0;
    return true;
  }
  if (msg.message == kMsgSysCommand) {
    // The state the user gave the window in the toolkit, unless it has that state by now.
    MainFrame* main = GetMainFrame();
    if (main == nullptr) return false;
    // The mask drops the low four bits of the command, so 0xF032 is compared as 0xF030. The state
    // checks in the cases matter because the MDI calls report back through OnMdiChanged, and a
    // toolkit that echoes the change would otherwise start another round.
    switch (static_cast<uint32_t>(msg.wParam & 0xFFF0)) {
      case kScMaximize:
        if (!IsMaximized()) main->MDIMaximize(this);
        break;
      case kScMinimize:
        if (!IsMinimized()) main->MDIMinimize(this);
        break;
      case kScRestore:
        if (IsMaximized() || IsMinimized()) main->MDIRestore(this);
        break;
      default:
        return false;
    }
    result = 0;
    return true;
  }
  return false;
}

// The view gets the command before its frame, so a view's handler wins over one in the frame for
// the same id. RouteUpdate keeps the same order, which lets the object that would run a command
// also decide its state.
bool ChildFrame::RouteCommand(int id) {
  if (view_ && view_->RouteCommand(id)) return true;
  return OnCmdMsg(id);
}

bool ChildFrame::RouteUpdate(CommandUI& ui) {
  if (view_ && view_->RouteUpdate(ui)) return true;
  return OnUpdateCmdMsg(ui);
}

// The view fills the whole client area. The IsCreated test covers size changes that arrive while
// the frame exists but its view has not been created yet, as in AddChildFrame.
void ChildFrame::OnClientSizeChanged() {
  if (BackendOwnsLayout()) return;
  if (view_ && view_->IsCreated()) view_->SetWindowRect(ClientRect());
}

void ChildFrame::OnDestroying() {}

// ---------------------------------------------------------------------------------------------------
// Toolbar.

ToolBar::ToolBar() = default;

// Replaces the buttons; command 0 makes a separator. Images are matched to the real buttons alone,
// so with commands 10, 0, 11 the button for 11 takes the second image, not the third. A button
// without an image gets a grey one of the current image size, so SetImageSize has to come first.
void ToolBar::SetButtons(const std::vector<int>& commands, const std::vector<Canvas>& images) {
  buttons_.clear();
  size_t image = 0;
  for (int command : commands) {
    ToolButton b;
    b.command = command;
    if (command != 0) {
      if (image < images.size()) b.image = images[image];
      else b.image.Resize(imageWidth_, imageHeight_, MakeColour(192, 192, 192));
      ++image;
    }
    buttons_.push_back(std::move(b));
  }
  // Both are indices into the old list. Cleared, a release that follows a change of buttons in
  // mid-press posts nothing instead of the command now at that index.
  pressed_ = hover_ = -1;
  Invalidate();
  if (IsCreated()) {
    if (Backend* b = BackendOrNull()) b->OnWindowChanged(*this);
    // The bar's size follows its buttons.
    if (Parent() && Parent()->Kind() == WindowKind::kMainFrame) static_cast<MainFrame*>(Parent())->RecalcLayout();
  }
}

// Sizes below 1 are raised to 1. Nothing is laid out again here; the new size shows in the next
// ButtonRect or LayoutSize call.
void ToolBar::SetImageSize(int width, int height) {
  imageWidth_ = std::max(1, width);
  imageHeight_ = std::max(1, height);
}

void ToolBar::SetSide(DockSide side) { side_ = side; }

// Adds up the extents of the buttons before this one, along x for a horizontal bar and along y for
// one docked left or right. With 16 x 16 images a horizontal button is 23 wide and 22 high, so a
// button, a separator and a button span x from 2 to 25, 25 to 33 and 33 to 56. An index out of
// range gives an empty rectangle.
Rect ToolBar::ButtonRect(int index) const {
  if (index < 0 || index >= ButtonCount()) return Rect{};
  const bool vertical = side_ == DockSide::kLeft || side_ == DockSide::kRight;
  const int bw = imageWidth_ + 7;
  const int bh = imageHeight_ + 6;
  int pos = 2;
  for (int i = 0; i < index; ++i) pos += buttons_[static_cast<size_t>(i)].command == 0 ? kSeparatorWidth : (vertical ? bh : bw);
  const bool separator = buttons_[static_cast<size_t>(index)].command == 0;
  if (vertical) return Rect{2, pos, 2 + bw, pos + (separator ? kSeparatorWidth : bh)};
  return Rect{pos, 2, pos + (separator ? kSeparatorWidth : bw), 2 + bh};
}

// Separators are skipped, so a point on one gives -1. The scan stops at the first match, so a
// point that two neighbouring rectangles both accept goes to the lower index.
int ToolBar::HitTest(Point point) const {
  for (int i = 0; i < ButtonCount(); ++i) {
    if (buttons_[static_cast<size_t>(i)].command == 0) continue;
    if (ButtonRect(i).ContainsInclusive(point)) return i;
  }
  return -1;
}

// The end of the last button plus a margin of 2; the three items that end at x 56 in a bar of 16 x
// 16 images make it 58 by 26. The result depends on the side, so the side must be set before the
// size is asked for.
Point ToolBar::LayoutSize() const {
  const bool vertical = side_ == DockSide::kLeft || side_ == DockSide::kRight;
  Rect last = ButtonRect(ButtonCount() - 1);
  const int bw = imageWidth_ + 7;
  const int bh = imageHeight_ + 6;
  if (ButtonCount() == 0) return vertical ? Point{bw + 4, 4} : Point{4, bh + 4};
  return vertical ? Point{bw + 4, last.bottom + 2} : Point{last.right + 2, bh + 4};
}

bool ToolBar::OnMessage(const Message& msg, int64_t& result) {
  switch (msg.message) {
    case kMsgLButtonDown:
      OnLButtonDown(KeyFlags(msg.wParam), ParamPoint(msg.lParam));
      result = 0;
      return true;
    case kMsgLButtonUp:
      OnLButtonUp(KeyFlags(msg.wParam), ParamPoint(msg.lParam));
      result = 0;
      return true;
    case kMsgMouseMove:
      OnMouseMove(KeyFlags(msg.wParam), ParamPoint(msg.lParam));
      result = 0;
      return true;
    // The value is checked before the cast, since a number beyond kFloating would be no valid
    // side. The dock order stays as it was.
    case kMsgDockSide:
      // Where the user moved the bar in the toolkit; the backend lays its buttons out again.
      if (msg.wParam > static_cast<uint64_t>(DockSide::kFloating)) return false;
      SetSide(static_cast<DockSide>(msg.wParam));
      if (Backend* b = BackendOrNull()) b->OnWindowChanged(*this);
      result = 0;
      return true;
    default:
      return false;
  }
}

// Separators and disabled buttons do not start a press. The capture brings the release to this bar
// even when the mouse has left it by then; without it the button could stay pressed.
void ToolBar::OnLButtonDown(uint32_t, Point point) {
  int index = HitTest(point);
  if (index < 0 || !buttons_[static_cast<size_t>(index)].enabled) return;
  pressed_ = index;
  SetCapture();
  Invalidate();
  if (Backend* b = BackendOrNull()) b->OnWindowChanged(*this);
}

// A click counts when the release falls on the button that was pressed; sliding off before letting
// go cancels it. The pressed state and the capture are cleared first, whichever way it ends, and
// the capture is released only if this bar still holds it.
void ToolBar::OnLButtonUp(uint32_t, Point point) {
  int pressed = pressed_;
  pressed_ = -1;
  if (GetCapture() == this) ReleaseCapture();
  Invalidate();
  if (Backend* b = BackendOrNull()) b->OnWindowChanged(*this);
  if (pressed < 0 || HitTest(point) != pressed) return;
  int command = buttons_[static_cast<size_t>(pressed)].command;
  // Posted rather than run here, so the command starts after the bar has finished with the mouse
  // message.
  if (Application* app = Application::Current()) app->PostCommand(command);
}

void ToolBar::OnMouseMove(uint32_t, Point point) {
  int index = HitTest(point);
  // Moves within one button stop here, so the status text is set once on entering a button and not
  // at each mouse move.
  if (index == hover_) return;
  hover_ = index;
  Application* app = Application::Current();
  MainFrame* main = app ? app->GetMainFrame() : nullptr;
  if (main == nullptr) return;
  if (index >= 0) main->SetMessageTextForCommand(buttons_[static_cast<size_t>(index)].command);
  else main->ShowIdleMessage();
}

// ---------------------------------------------------------------------------------------------------
// Status bar and document area.

void StatusBar::SetText(const std::string& text) {
  // An unchanged text costs no repaint, which matters as prompts are set again and again.
  if (text_ == text) return;
  text_ = text;
  Invalidate();
}

bool MdiClient::OnMessage(const Message& msg, int64_t& result) {
  if (msg.message == kMsgMdiActivate) {
    // wParam: the serial of the child frame to activate (posted by the backend when the user picks a
    // window; a frame closed meanwhile is not found).
    Window* w = Window::FromSerial(msg.wParam);
    MainFrame* main = static_cast<MainFrame*>(Parent());
    if (main && w != nullptr && w->Kind() == WindowKind::kChildFrame && w->Parent() == this)
      main->MDIActivate(static_cast<ChildFrame*>(w));
    result = 0;
    return true;
  }
  return false;
}

// Other children keep their rectangles when the area changes size; their normal position is not
// adjusted to the new bounds.
void MdiClient::OnClientSizeChanged() {
  // A maximised child follows the area.
  for (Window* w : Children()) {
    if (w->Kind() != WindowKind::kChildFrame) continue;
    ChildFrame* child = static_cast<ChildFrame*>(w);
    if (child->IsMaximized()) child->SetWindowRect(ClientRect());
  }
}

// ---------------------------------------------------------------------------------------------------
// Main frame.

MainFrame::MainFrame() = default;

MainFrame::~MainFrame() {
  if (IsCreated()) Destroy();
}

// The frame's own window comes first because it is the parent of the other two. Their rectangles
// are provisional until RecalcLayout places them. A false return can leave the frame window
// created; the destructor then destroys it.
bool MainFrame::CreateFrame(const Rect& rect, const std::string& caption) {
  if (!Create(nullptr, rect, caption, false)) return false;
  mdiClient_ = std::make_unique<MdiClient>();
  statusBar_ = std::make_unique<StatusBar>();
  if (!mdiClient_->Create(this, ClientRect(), "", true)) return false;
  if (!statusBar_->Create(this, Rect{0, 0, ClientWidth(), kStatusBarHeight}, "", true)) return false;
  statusBar_->SetControlId(kStatusBarId);
  RecalcLayout();
  ShowIdleMessage();
  return true;
}

void MainFrame::SetMenuBar(std::unique_ptr<Menu> bar) {
  menuBar_ = std::move(bar);
  DrawMenuBar();
}

void MainFrame::DrawMenuBar() {
  if (Backend* b = BackendOrNull()) b->OnMenuChanged(*this);
}

// Brings a popup up to date before it is shown. The recent files go first because they may change
// the items that the loop then counts and visits. Nested popups and separators are skipped, as
// they have no command to ask about.
void MainFrame::UpdateMenuPopup(Menu& popup) {
  if (Application* app = Application::Current()) app->RecentFiles().UpdateMenu(popup);
  for (int pos = 0; pos < popup.Count(); ++pos) {
    if (popup.IsPopup(pos) || popup.IsSeparator(pos)) continue;
    int id = popup.GetItemId(pos);
    CommandUI ui = UpdateCommand(id);
    popup.SetChecked(pos, ui.Checked());
    // The placeholder of an empty recent-file list stays disabled.
    if (id == kCmdFileMruFirst && popup.GetItemText(pos) == "Recent File") continue;
    popup.SetEnabled(pos, ui.Enabled());
  }
}

ChildFrame* MainFrame::MDIGetActive(bool* maximized) const {
  if (maximized) *maximized = active_ != nullptr && active_->IsMaximized();
  return active_;
}

View* MainFrame::GetActiveView() const { return active_ ? active_->GetActiveView() : nullptr; }

Document* MainFrame::GetActiveDocument() const {
  View* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

std::vector<ChildFrame*> MainFrame::ChildFrames() const {
  std::vector<ChildFrame*> out;
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

// Takes ownership and appends the frame without activating it; the caller activates it with
// MDIActivate, which also shows it. The frame's view must be attached beforehand, since it is
// created here as the frame's child. On failure the frame is destroyed and the list stays
// unchanged.
bool MainFrame::AddChildFrame(std::unique_ptr<ChildFrame> child, const std::string& caption) {
  if (!mdiClient_) return false;
  // New windows cascade from the area's corner at three quarters of its size.
  int n = static_cast<int>(children_.size());
  int w = std::max(1, mdiClient_->ClientWidth() * 3 / 4);
  int h = std::max(1, mdiClient_->ClientHeight() * 3 / 4);
  // The offset grows by 24 per open window and wraps at 240: with 3 windows open it is 72, with 10
  // it is back at 0, and with 11 it is 24.
  Rect rect{n * 24 % 240, n * 24 % 240, n * 24 % 240 + w, n * 24 % 240 + h};
  // Stored before the maximised case replaces `rect`, so that a window born maximised has a place
  // to be restored to.
  child->normalRect_ = rect;
  bool maximizeNew = active_ != nullptr && active_->IsMaximized();
  if (maximizeNew) rect = mdiClient_->ClientRect();
  if (!child->Create(mdiClient_.get(), rect, caption, false)) return false;
  View* view = child->view_;
  if (view && !view->Create(child.get(), child->ClientRect(), "", true)) {
    child->Destroy();
    return false;
  }
  // For a moment both the old active frame and the new one are marked maximised; MDIActivate
  // clears the mark on the old one when the new one comes up.
  if (maximizeNew) child->maximized_ = true;
  children_.push_back(std::move(child));
  return true;
}

// Removes the frame and deletes it, so `child` is invalid afterwards. A frame that is not in the
// list is ignored.
void MainFrame::DestroyChildFrame(ChildFrame* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<ChildFrame>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  bool wasActive = active_ == child;
  bool wasMaximized = child->IsMaximized();
  if (wasActive) {
    // The view hears that it loses activation while its window and document still exist. Clearing
    // `active_` right after keeps command routing and MDIActivate away from the frame that is
    // going.
    if (View* v = child->GetActiveView()) v->OnActivateView(false, nullptr, v);
    active_ = nullptr;
  }
  // Leaves the list before it is destroyed, so code that runs during the destruction and walks the
  // children does not meet it.
  std::unique_ptr<ChildFrame> doomed = std::move(*it);
  children_.erase(it);
  doomed->Destroy();
  doomed.reset();
  if (wasActive && !children_.empty()) {
    // The back of the list is the most recently activated of the remaining frames, or one added
    // since. It inherits the maximised state by hand, because MDIActivate sees no previous frame
    // to take it from.
    ChildFrame* next = children_.back().get();
    if (wasMaximized) next->maximized_ = true;
    MDIActivate(next);
  }
  // Needed for the cases where MDIActivate did not run: the last frame has gone, or an inactive
  // one was closed.
  OnUpdateFrameTitle();
  if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
}

// Brings the rectangle into line with the state flags: the whole area when maximised, otherwise
// `normalRect_`. A minimised frame keeps the rectangle it had. The backend is not told; callers do
// that once their change is complete.
void MainFrame::ApplyMaximized(ChildFrame* child) {
  if (!mdiClient_ || child == nullptr) return;
  if (child->maximized_) child->SetWindowRect(mdiClient_->ClientRect());
  else if (!child->minimized_) child->SetWindowRect(child->normalRect_);
}

// Makes the frame active, brings it to the front and tells both sides. A frame that is already
// active is at most shown again: it is not restored from minimised and no messages go out. A frame
// under another main frame is refused.
void MainFrame::MDIActivate(ChildFrame* child) {
  if (child == nullptr || child->GetMainFrame() != this) return;
  ChildFrame* previous = active_;
  if (previous == child) {
    if (!child->IsVisible()) child->Show(true);
    return;
  }
  // A maximised window hands its state to the one that comes up.
  if (previous && previous->maximized_) {
    previous->maximized_ = false;
    ApplyMaximized(previous);
    child->maximized_ = true;
    child->minimized_ = false;
  }
  // Set before the messages go out, so handlers that ask for the active frame, view or document
  // get the new one.
  active_ = child;
  if (child->minimized_ && !child->maximized_) child->minimized_ = false;
  ApplyMaximized(child);
  // To the front.
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<ChildFrame>& c) { return c.get() == child; });
  // The list runs from back to front. Rotating moves the frame to the end and keeps the order of
  // the others: activating B in A, B, C, D gives A, C, D, B. DestroyChildFrame and
  // GrabDocumentArea rely on this order.
  if (it != children_.end()) std::rotate(it, it + 1, children_.end());
  if (!child->IsVisible()) child->Show(true);
  View* oldView = previous ? previous->GetActiveView() : nullptr;
  View* newView = child->GetActiveView();
  // To a child frame this message carries the serial losing activation in wParam and the one
  // gaining it in lParam, unlike the request that MdiClient handles. The old frame and its view
  // hear first, then the new ones; wParam is 0 when no frame was active.
  if (previous) previous->Send(kMsgMdiActivate, previous->Serial(), static_cast<int64_t>(child->Serial()));
  if (oldView) oldView->OnActivateView(false, newView, oldView);
  child->Send(kMsgMdiActivate, previous ? previous->Serial() : 0, static_cast<int64_t>(child->Serial()));
  if (newView) newView->OnActivateView(true, newView, oldView);
  OnUpdateFrameTitle();
  if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
}

void MainFrame::MDIMaximize(ChildFrame* child) {
  if (child == nullptr) return;
  // Activation comes first because it may take the maximised state from the previous frame and set
  // this frame's rectangle; the flags set below then have the last word.
  if (active_ != child) MDIActivate(child);
  child->maximized_ = true;
  child->minimized_ = false;
  ApplyMaximized(child);
  child->Send(kMsgSize, kSizeMaximized, MakePointParam(child->ClientWidth(), child->ClientHeight()));
  if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
}

// Returns to `normalRect_` from either state, since both flags are cleared before ApplyMaximized
// reads them. It does not activate the frame.
void MainFrame::MDIRestore(ChildFrame* child) {
  if (child == nullptr) return;
  child->maximized_ = false;
  child->minimized_ = false;
  ApplyMaximized(child);
  child->Send(kMsgSize, kSizeRestored, MakePointParam(child->ClientWidth(), child->ClientHeight()));
  if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
}

// Only the state changes: the rectangle stays, and an active frame stays active. The size message
// therefore carries 0 instead of the client size.
void MainFrame::MDIMinimize(ChildFrame* child) {
  if (child == nullptr) return;
  child->maximized_ = false;
  child->minimized_ = true;
  child->Send(kMsgSize, kSizeMinimized, 0);
  if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
}

// A maximised frame just remembers the rectangle for its next restore; in other states the frame
// moves at once and stops being minimised.
void MainFrame::PlaceChild(ChildFrame* child, const Rect& rect) {
  if (child == nullptr) return;
  child->normalRect_ = rect;
  if (!child->maximized_) {
    child->minimized_ = false;
    child->SetWindowRect(rect);
    if (Backend* b = BackendOrNull()) b->OnMdiChanged(*this);
  }
}

ToolBar* MainFrame::AddToolBar(std::unique_ptr<ToolBar> bar, int resourceId, const std::string& title,
                               DockSide side) {
  bar->SetResourceId(resourceId);
  bar->SetControlId(resourceId);
  // The side has to be known before LayoutSize, which measures a bar at the left or right as
  // vertical.
  bar->SetSide(side);
  int order = 0;
  // The new bar goes after those already on its side, hidden ones included: with orders 0 and 2
  // there it gets 3, and on an empty side 0.
  for (auto& b : toolBars_)
    if (b->Side() == side) order = std::max(order, b->DockOrder() + 1);
  bar->SetDockOrder(order);
  Point size = bar->LayoutSize();
  if (!bar->Create(this, Rect{0, 0, size.x, size.y}, title, true)) return nullptr;
  toolBars_.push_back(std::move(bar));
  RecalcLayout();
  if (Backend* b = BackendOrNull()) b->OnToolBarsChanged(*this);
  return toolBars_.back().get();
}

ToolBar* MainFrame::FindToolBar(int resourceId) const {
  for (auto& b : toolBars_)
    if (b->ResourceId() == resourceId) return b.get();
  return nullptr;
}

void MainFrame::ShowToolBar(ToolBar* bar, bool show) {
  if (bar == nullptr) return;
  bar->Show(show);
  RecalcLayout();
  if (Backend* b = BackendOrNull()) b->OnToolBarsChanged(*this);
}

void MainFrame::DockToolBar(ToolBar* bar, DockSide side) {
  if (bar == nullptr) return;
  int order = 0;
  for (auto& b : toolBars_)
    if (b.get() != bar && b->Side() == side) order = std::max(order, b->DockOrder() + 1);
  bar->SetSide(side);
  bar->SetDockOrder(order);
  RecalcLayout();
  if (Backend* b = BackendOrNull()) b->OnToolBarsChanged(*this);
}

// Does nothing before the document area exists, which covers size changes that arrive while the
// frame is being created, or when the toolkit does the layout.
void MainFrame::RecalcLayout() {
  if (!mdiClient_ || BackendOwnsLayout()) return;
  // Toolbars stack at their sides in dock order; the status bar takes the bottom; the rest is the
  // document area.
  Rect area = ClientRect();
  area.bottom -= kStatusBarHeight;
  std::vector<ToolBar*> bars;
  for (auto& b : toolBars_)
    if (b->IsVisible()) bars.push_back(b.get());
  // The stable sort keeps bars with equal order numbers, which a loaded profile can contain, in
  // the order they were added.
  std::stable_sort(bars.begin(), bars.end(), [](ToolBar* a, ToolBar* b) { return a->DockOrder() < b->DockOrder(); });
  auto place = [&](DockSide side) {
    for (ToolBar* b : bars) {
      if (b->Side() != side) continue;
      Point s = b->LayoutSize();
      switch (side) {
        case DockSide::kTop:
          b->SetWindowRect(Rect{area.left, area.top, area.left + s.x, area.top + s.y});
          area.top += s.y;
          break;
        case DockSide::kBottom:
          b->SetWindowRect(Rect{area.left, area.bottom - s.y, area.left + s.x, area.bottom});
          area.bottom -= s.y;
          break;
        case DockSide::kLeft:
          b->SetWindowRect(Rect{area.left, area.top, area.left + s.x, area.top + s.y});
          area.left += s.x;
          break;
        case DockSide::kRight:
          b->SetWindowRect(Rect{area.right - s.x, area.top, area.right, area.top + s.y});
          area.right -= s.x;
          break;
        case DockSide::kFloating:
          break;
      }
    }
  };
  // Top and bottom go first and span the full width; the side bars then fit between them. In an
  // 800 x 600 client area with one top and one left bar of 16 x 16 images, the status bar leaves
  // 578, the top bar takes 26 and the left one 27, so the documents get x 27 to 800 and y 26 to
  // 578.
  place(DockSide::kTop);
  place(DockSide::kBottom);
  place(DockSide::kLeft);
  place(DockSide::kRight);
  // Bars larger than the window would turn the rectangle inside out; it is cut to zero size
  // instead.
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  mdiClient_->SetWindowRect(area);
  if (statusBar_)
    statusBar_->SetWindowRect(Rect{0, ClientHeight() - kStatusBarHeight, ClientWidth(), ClientHeight()});
}

void MainFrame::SaveBarState(const std::string& profileName) {
  Application* app = Application::Current();
  if (app == nullptr) return;
  Profile& profile = app->GetProfile();
  // The count limits what LoadBarState reads, so sections left from a time with more bars are
  // ignored.
  profile.WriteInt(profileName + "-Summary", "Bars", static_cast<int>(toolBars_.size()));
  for (size_t i = 0; i < toolBars_.size(); ++i) {
    std::string section = profileName + "-Bar" + std::to_string(i);
    const ToolBar& b = *toolBars_[i];
    profile.WriteInt(section, "BarID", b.ResourceId());
    profile.WriteInt(section, "Visible", b.IsVisible() ? 1 : 0);
    profile.WriteInt(section, "DockSide", static_cast<int>(b.Side()));
    profile.WriteInt(section, "DockOrder", b.DockOrder());
  }
}

void MainFrame::LoadBarState(const std::string& profileName) {
  Application* app = Application::Current();
  if (app == nullptr) return;
  Profile& profile = app->GetProfile();
  int count = profile.GetInt(profileName + "-Summary", "Bars", 0);
  for (int i = 0; i < count && i < 256; ++i) {
    std::string section = profileName + "-Bar" + std::to_string(i);
    // Bars are matched by resource id and not by position, so a profile still applies when bars
    // are added in another order. An entry whose bar no longer exists is passed over.
    ToolBar* b = FindToolBar(profile.GetInt(section, "BarID", -1));
    if (b == nullptr) continue;
    // A missing value keeps what the bar has now, and a side outside the enumeration is ignored
    // rather than cast.
    int side = profile.GetInt(section, "DockSide", static_cast<int>(b->Side()));
    if (side >= 0 && side <= static_cast<int>(DockSide::kFloating)) b->SetSide(static_cast<DockSide>(side));
    b->SetDockOrder(profile.GetInt(section, "DockOrder", b->DockOrder()));
    b->Show(profile.GetInt(section, "Visible", 1) != 0);
  }
  RecalcLayout();
  if (Backend* bk = BackendOrNull()) bk->OnToolBarsChanged(*this);
}

void MainFrame::SetMessageText(const std::string& text) {
  if (statusBar_) statusBar_->SetText(text);
  if (Backend* b = BackendOrNull()) b->OnStatusText(*this, text);
}

void MainFrame::SetMessageTextForCommand(int id) { SetMessageText(GetMessageString(id)); }

std::string MainFrame::GetMessageString(int id) { return FrameworkPromptText(id); }

std::string MainFrame::GetToolTipText(int id) { return FrameworkToolTipText(id); }

void MainFrame::OnUpdateFrameTitle() {
  Application* app = Application::Current();
  std::string title = app ? app->AppName() : std::string();
  title += " - ";
  if (Document* doc = GetActiveDocument()) title += doc->GetTitle();
  SetCaption(title);
}

void MainFrame::EnterContextHelpMode() {
  helpMode_ = true;
  SetCursorShape(kCursorHelp);
}

void MainFrame::OnContextHelpFor(int) {}

bool MainFrame::RouteCommand(int id) {
  // In help mode the next command is explained instead of run, and the mode ends with it. The help
  // command itself passes through to the normal route.
  if (helpMode_ && id != kCmdContextHelp) {
    helpMode_ = false;
    SetCursorShape(kCursorArrow);
    OnContextHelpFor(id);
    return true;
  }
  // The active child and its view come first, then this frame, then the application; the first
  // that handles the id ends the search.
  if (active_ && active_->RouteCommand(id)) return true;
  if (OnCmdMsg(id)) return true;
  if (Application* app = Application::Current()) return app->OnCmdMsg(id);
  return false;
}

bool MainFrame::RouteUpdate(CommandUI& ui) {
  if (active_ && active_->RouteUpdate(ui)) return true;
  if (OnUpdateCmdMsg(ui)) return true;
  if (Application* app = Application::Current()) return app->OnUpdateCmdMsg(ui);
  return false;
}

namespace {
// Asks whether a handler exists without running it, looking at the active view, its document, the
// child frame, this frame and the application.
bool AnyHandles(MainFrame& frame, int id) {
  if (ChildFrame* child = frame.MDIGetActive()) {
    if (View* v = child->GetActiveView()) {
      if (v->HasCommand(id)) return true;
      if (v->GetDocument() && v->GetDocument()->HasCommand(id)) return true;
    }
    if (child->HasCommand(id)) return true;
  }
  if (frame.HasCommand(id)) return true;
  Application* app = Application::Current();
  return app != nullptr && app->HasCommand(id);
}
}  // namespace

CommandUI MainFrame::UpdateCommand(int id) {
  CommandUI ui(id);
  RouteUpdate(ui);
  // Like a desktop menu: an item that nothing would run is greyed unless its update handler decided.
  if (!ui.EnableWasSet() && !AnyHandles(*this, id)) ui.Enable(false);
  return ui;
}

// Refreshes the buttons from the same update handlers as the menus. The backend is told once at
// the end, and only if a button changed, so repeated calls cost no redraw.
void MainFrame::UpdateToolBars() {
  bool changed = false;
  for (auto& bar : toolBars_) {
    for (ToolButton& b : bar->MutableButtons()) {
      if (b.command == 0) continue;
      CommandUI ui = UpdateCommand(b.command);
      if (b.checked != ui.Checked() || b.enabled != ui.Enabled()) {
        b.checked = ui.Checked();
        b.enabled = ui.Enabled();
        changed = true;
      }
    }
  }
  if (changed)
    if (Backend* b = BackendOrNull()) b->OnToolBarsChanged(*this);
}

bool MainFrame::OnMessage(const Message& msg, int64_t& result) {
  switch (msg.message) {
    case kMsgClose:
      OnClose();
      result = 0;
      return true;
    case kMsgDropFiles: {
      if (droppedFiles_.empty()) return true;
      std::vector<std::string> paths = std::move(droppedFiles_.front());
      // The batch leaves the queue before any file is opened, so a further drop message handled
      // during the opening takes the next batch and not this one again.
      droppedFiles_.erase(droppedFiles_.begin());
      OnDropFiles(paths);
      result = 0;
      return true;
    }
    case kMsgMenuSelect: {
      // wParam low word: the item's command id; 0xFFFF in the high word when the menu closed.
      if ((msg.wParam >> 16) == 0xFFFF) ShowIdleMessage();
      else SetMessageTextForCommand(CommandIdOf(msg.wParam));
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

void MainFrame::OnDropFiles(const std::vector<std::string>& paths) {
  Application* app = Application::Current();
  if (app == nullptr) return;
  for (const std::string& p : paths) app->OpenDocumentFile(p);
}

// The paths wait in a queue because the message itself carries none; each batch gets one message,
// and batches are opened in the order they were dropped.
void MainFrame::QueueDroppedFiles(std::vector<std::string> paths) {
  droppedFiles_.push_back(std::move(paths));
  Post(kMsgDropFiles);
}

void MainFrame::OnClose() {
  Application* app = Application::Current();
  if (app) {
    if (DocTemplate* t = app->FirstTemplate())
      if (!t->SaveAllModified()) return;
  }
  if (app) {
    app->SaveRecentFiles();
    app->PostQuit(0);
    // Comes last because it takes down this frame; no member is used afterwards.
    app->DestroyMainFrame();
  } else {
    Destroy();
  }
}

void MainFrame::OnClientSizeChanged() { RecalcLayout(); }

void MainFrame::OnDestroying() {
  Application* app = Application::Current();
  // Saved here, while the toolbars still exist, so the stored visibility and docking are those the
  // user left.
  if (app) SaveBarState(app->AppName());
  // Every child frame goes, and with its last view each document.
  while (!children_.empty()) {
    ChildFrame* c = children_.back().get();
    DestroyChildFrame(c);
  }
}

Canvas MainFrame::GrabDocumentArea() const {
  Canvas out;
  if (!mdiClient_) return out;
  out.Resize(mdiClient_->ClientWidth(), mdiClient_->ClientHeight(), MakeColour(128, 128, 128));
  // Copies from back to front, so where windows overlap the front one's pixels are written last
  // and win. Pixels outside the area are skipped, and uncovered parts keep the grey fill.
  for (const auto& c : children_) {
    if (!c->IsVisible() || c->IsMinimized()) continue;
    View* v = c->GetActiveView();
    if (v == nullptr) continue;
    Canvas* src = v->GetCanvas();
    Rect at = c->WindowRect();
    for (int y = 0; y < src->Height(); ++y) {
      int ty = at.top + y;
      if (ty < 0 || ty >= out.Height()) continue;
      for (int x = 0; x < src->Width(); ++x) {
        int tx = at.left + x;
        if (tx < 0 || tx >= out.Width()) continue;
        out.Row(ty)[tx] = src->Row(y)[x];
      }
    }
  }
  return out;
}
