/*
 * Builds the main window with its toolbars and handles the commands and messages that belong to
 * the frame. ToolBarTable drives the creation, the show and hide commands and the captions, while
 * OnResetToolBars holds the docking order. The View toolbar repeats navigation commands while a
 * button is held, by posting the press to itself again and raising the shared g_navigationStep.
 * Requests to open a file are queued and served one per posted message, so the caller doesn't wait
 * for the document.
 */
#include "app/main_frame.h"

#include <filesystem>

#include "app/button_pictures.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "platform/program_state.h"

namespace {

// All of these are buttons of the View toolbar (131); its other buttons act once per click.
constexpr int kRepeatIds[] = {3400, 3401, 3402, 3403, 3410, 3411, 3420, 3421, 3422, 3423, 3430, 3431};
constexpr int kViewToolBarId = 131;
constexpr size_t kStatusTextRoom = 255;
constexpr size_t kToolTipRoom = 79;
constexpr size_t kShellRequestRoom = 520;
constexpr uint32_t kMsgNormalNavigationStep = kMsgUser + 0x131;
constexpr uint32_t kMsgShellOpenRequest = kMsgUser + 0x132;

// The text up to its first line break, at most `room` characters.
std::string FirstLine(std::string text, size_t room) {
  // Either line-break character ends the text, so "Move\r\nMoves objects" gives "Move".
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  if (text.size() > room) text.resize(room);
  return text;
}

}  // namespace

// A 0 among the buttons stands for no command and gets no picture. A bar added here also needs an
// entry in OnResetToolBars, which lists the ids itself.
const std::vector<ToolBarRow>& ToolBarTable() {
  static const std::vector<ToolBarRow> table = {
      {131,
       {3002, 3100, 3101, 3102, 3103, 3104, 3105, 3201, 3202, 3203, 3204, 3205, 3206, 3200, 3310, 3311, 3300,
        3301, 3400, 3401, 3402, 3403, 3410, 3411, 3412, 3413, 3414, 3420, 3421, 3422, 3423, 3430, 3431, 3440},
       10032, 3502, DockSide::kTop},
      {132, {3600, 0, 57643, 57644}, 10033, 3503, DockSide::kTop},
      {130, {57600, 57601, 57603, 57669}, 10031, 3501, DockSide::kTop},
      {133, {4000, 4001, 4002, 4003, 4004, 4005, 4006}, 10034, 3504, DockSide::kLeft},
      {134, {5000, 5001, 5002, 5003, 0, 5010}, 10035, 3505, DockSide::kLeft},
      {135, {6000, 6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 0, 6100, 6101}, 10036, 3506,
       DockSide::kLeft},
      {136, {7000, 7001, 7002, 7003, 7004, 7005, 7006, 7021, 0, 7100, 7101}, 10037, 3507, DockSide::kRight},
      {137, {8000, 8001, 8002, 8004, 8005, 8006}, 10038, 3508, DockSide::kRight},
      {138, {9000, 9001, 9002, 0, 9003}, 10039, 3509, DockSide::kRight},
  };
  return table;
}

std::span<const int> RepeatButtonIds() { return kRepeatIds; }

// ---- the View toolbar's repetition ----

void CRepeatToolBar::SetRepeatIds(std::span<const int> ids) {
  // lastTime_ of 0 means that no repeating press is under way; OnLButtonDown relies on that to
  // tell a new press from a posted one.
  repeatIds_.assign(ids.begin(), ids.end());
  lastTime_ = 0;
  repeats_ = 0;
}

void CRepeatToolBar::OnLButtonDown(uint32_t flags, Point point) {
  Application* app = Application::Current();
  if (app == nullptr) return;
  // Only a fresh press goes to the base class; the presses posted below arrive with lastTime_ set
  // and skip it.
  if (lastTime_ == 0) ToolBar::OnLButtonDown(flags, point);
  int index = HitTest(point);
  if (index < 0) return;
  const int command = Buttons()[static_cast<size_t>(index)].command;
  bool repeats = false;
  for (int id : repeatIds_) repeats = repeats || id == command;
  // Leaves lastTime_ at 0, so an ordinary button is handled by the base class at every press.
  if (!repeats) return;
  if (lastTime_ == 0) lastTime_ = app->Now();
  if (app->PeekMessage(this, kMsgLButtonUp, kMsgLButtonUp)) {
    // Released: the button's own command follows with the step of the last repetition; every later
    // navigation command takes the normal step again.
    lastTime_ = 0;
    repeats_ = 0;
    return;
  }
  // The step grows with the repetitions: 1, 6, 11 and so on up to 996 at repeats_ = 199, then
  // stays at 1000. It is set before the command is posted, since the command reads it only when
  // handled.
  g_navigationStep = repeats_ < 200 ? static_cast<float>(5 * repeats_ + 1) : 1000.0f;
  const uint32_t waited = app->Now() - lastTime_;
  // The first repetition waits for more than 500 ticks of Now(), later ones for more than 50, so
  // that a short click acts only once.
  if ((repeats_ == 0 && waited > 500) || (repeats_ >= 1 && waited > 50)) {
    app->PostCommand(command);
    ++repeats_;
    lastTime_ = app->Now();
  }
  // Posting instead of looping here lets other messages, among them the command just posted, be
  // handled between two checks.
  Post(kMsgLButtonDown, flags, MakePointParam(point.x, point.y));
}

void CRepeatToolBar::OnLButtonUp(uint32_t flags, Point point) {
  ToolBar::OnLButtonUp(flags, point);
  // Behind the command the release posted: from then on the step is the normal one again.
  Post(kMsgNormalNavigationStep);
}

bool CRepeatToolBar::OnMessage(const Message& msg, int64_t& result) {
  if (msg.message == kMsgNormalNavigationStep) {
    // Handled as a message, not set directly in OnLButtonUp, so that the command posted by the
    // release still sees the raised step.
    g_navigationStep = 1.0f;
    result = 0;
    return true;
  }
  return ToolBar::OnMessage(msg, result);
}

// ---- the main frame ----

CMainFrame::CMainFrame() {
  MapCommand(kCmdResetToolBars, [this] { OnResetToolBars(); });
  MapCommandRange(kCmdToolBarFirst, kCmdToolBarLast, [this](int id) { OnViewToolBar(id); });
  MapUpdateRange(kCmdToolBarFirst, kCmdToolBarLast, [this](CommandUI& ui) {
    // An id in the range that belongs to no bar is shown unchecked.
    ToolBar* bar = ToolBarOfCommand(ui.Id());
    ui.SetCheck(bar != nullptr && bar->IsVisible());
  });
  MapCommand(kCmdHelpFinder, [this] { OnHelpContents(); });
}

// Returns false at the first part that can't be made. The bars are all added before
// OnResetToolBars docks them, as it looks each one up by id.
bool CMainFrame::Create(const Rect& rect, const std::string& caption) {
  if (!CreateFrame(rect, caption)) return false;
  if (GetStatusBar() == nullptr) return false;
  for (const ToolBarRow& row : ToolBarTable()) {
    std::unique_ptr<ToolBar> bar;
    if (row.resourceId == kViewToolBarId) bar = std::make_unique<CRepeatToolBar>();
    else bar = std::make_unique<ToolBar>();
    std::vector<Canvas> pictures;
    for (int id : row.buttons)
      if (id != 0) pictures.push_back(ButtonPicture(id));
    bar->SetButtons(row.buttons, pictures);
    // Ownership passes to the frame; `made` only refers to the bar from here on.
    ToolBar* made = AddToolBar(std::move(bar), row.resourceId, GetUIString(row.titleId), row.side);
    if (made == nullptr) return false;
    // The cast holds because the same id chose CRepeatToolBar above. viewBar_ is used after the
    // loop, so the table must keep this row.
    if (row.resourceId == kViewToolBarId) viewBar_ = static_cast<CRepeatToolBar*>(made);
  }
  OnResetToolBars();
  viewBar_->SetRepeatIds(RepeatButtonIds());
  return true;
}

ToolBar* CMainFrame::ToolBarOfCommand(int command) const {
  for (const ToolBarRow& row : ToolBarTable())
    if (row.toggleCommand == command) return FindToolBar(row.resourceId);
  return nullptr;
}

void CMainFrame::OnResetToolBars() {
  // Top: General, View, File; left: Deform, Transform, Copy; right: Boolean, Surface, Curve.
  const std::pair<int, DockSide> order[] = {{132, DockSide::kTop},   {131, DockSide::kTop},
                                            {130, DockSide::kTop},   {135, DockSide::kLeft},
                                            {134, DockSide::kLeft},  {133, DockSide::kLeft},
                                            {138, DockSide::kRight}, {137, DockSide::kRight},
                                            {136, DockSide::kRight}};
  // Every bar leaves its side first, so that the order below is the docking order.
  for (const auto& [id, side] : order)
    if (ToolBar* bar = FindToolBar(id)) bar->SetDockOrder(-1);
  for (const auto& [id, side] : order) DockToolBar(FindToolBar(id), side);
}

void CMainFrame::OnViewToolBar(int command) {
  ToolBar* bar = ToolBarOfCommand(command);
  if (bar == nullptr) return;
  ShowToolBar(bar, !bar->IsVisible());
}

// Fetches the captions again from the current UI texts, without touching the position or
// visibility of a bar.
void CMainFrame::SetToolBarTitles() {
  for (const ToolBarRow& row : ToolBarTable())
    if (ToolBar* bar = FindToolBar(row.resourceId)) bar->SetCaption(GetUIString(row.titleId));
}

// The idle message shows g_statusText as it is. Other ids take the UI text first and the
// framework's own prompt only when that is empty.
std::string CMainFrame::GetMessageString(int id) {
  if (id == kIdleMessageId) return g_statusText;
  std::string text = GetUIString(id);
  if (text.empty()) text = FrameworkPromptText(id);
  return FirstLine(std::move(text), kStatusTextRoom);
}

std::string CMainFrame::GetToolTipText(int id) {
  std::string text = GetUIString(id);
  if (text.empty()) text = FrameworkToolTipText(id);
  return FirstLine(std::move(text), kToolTipRoom);
}

void CMainFrame::OnContextHelpFor(int) { OpenHelpFile(); }

void CMainFrame::OnHelpContents() { OpenHelpFile(); }

// Refuses an empty path, one of 520 bytes or more, and any request while the frame is disabled.
// True means that the path was handed on, not that the document opened.
bool CMainFrame::OnShellOpenRequest(const std::string& path) {
  if (path.size() >= kShellRequestRoom || path.empty()) return false;
  if (!IsEnabled()) return false;
  Application* app = Application::Current();
  if (app == nullptr) return false;
  app->OpenDocumentFile(path);
  return true;
}

// Each path gets its own message, so requests are served in the order they came.
void CMainFrame::QueueShellOpenRequest(const std::string& path) {
  shellRequests_.push_back(path);
  Post(kMsgShellOpenRequest);
}

bool CMainFrame::OnMessage(const Message& msg, int64_t& result) {
  if (msg.message == kMsgShellOpenRequest) {
    if (!shellRequests_.empty()) {
      std::string path = std::move(shellRequests_.front());
      // Taken off the queue before it is opened, so that a message handled meanwhile finds the
      // next path. A refused request is dropped, not tried again.
      shellRequests_.erase(shellRequests_.begin());
      OnShellOpenRequest(path);
    }
    result = 0;
    return true;
  }
  return MainFrame::OnMessage(msg, result);
}

void OpenHelpFile() {
  const std::string path = GetProgramDirectory() + kHelpFileName;
  std::error_code ec;
  // With the error code given, a failing check doesn't throw and counts as a missing file.
  if (std::filesystem::exists(path, ec)) {
    ShellOpen(path);
    return;
  }
  ShowMessage("The help file " + path + " is not installed.");
}
