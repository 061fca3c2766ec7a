/*
 * Plays scripted user input into dialogs and records what they did. Expect queues a script, the
 * DialogScript calls fill it with actions, and OnDialogShown moves it to running_ when its modal
 * dialog appears. From then on each WaitForDialogInput feeds one action to the dialog through
 * Play, until OnDialogDestroyed drops the script. The colour, font and folder choosers skip
 * scripts and take ready answers from their own queues. Whatever was not foreseen goes through
 * Unexpected.
 */
#include "platform/headless/headless_dialogs.h"

#include <algorithm>

namespace {
// What value holds depends on the kind: an item, a check state, a scroll code or a spin delta.
// Only Scroll uses pos.
DialogAction Make(DialogAction::Kind kind, int id, int value = 0, int pos = 0) {
  DialogAction a;
  a.kind = kind;
  a.id = id;
  a.value = value;
  a.pos = pos;
  return a;
}
}  // namespace

// Only records the step; the dialog sees it when Play reaches it. Returning the script lets steps
// be chained in the order they will run.
DialogScript& DialogScript::SetText(int id, std::string text) {
  DialogAction a = Make(DialogAction::kText, id);
  a.text = std::move(text);
  actions.push_back(std::move(a));
  return *this;
}
DialogScript& DialogScript::Click(int id) {
  actions.push_back(Make(DialogAction::kClick, id));
  return *this;
}
DialogScript& DialogScript::ItemClick(int id, int item) {
  actions.push_back(Make(DialogAction::kItemClick, id, item));
  return *this;
}
DialogScript& DialogScript::DoubleClick(int id, int item) {
  actions.push_back(Make(DialogAction::kDoubleClick, id, item));
  return *this;
}
DialogScript& DialogScript::RightClick(int id, int item) {
  actions.push_back(Make(DialogAction::kRightClick, id, item));
  return *this;
}
DialogScript& DialogScript::Select(int id, int item) {
  actions.push_back(Make(DialogAction::kSelect, id, item));
  return *this;
}
DialogScript& DialogScript::Check(int id, int state) {
  actions.push_back(Make(DialogAction::kCheck, id, state));
  return *this;
}
DialogScript& DialogScript::Scroll(int id, int code, int pos) {
  actions.push_back(Make(DialogAction::kScroll, id, code, pos));
  return *this;
}
DialogScript& DialogScript::Spin(int id, int delta) {
  actions.push_back(Make(DialogAction::kSpin, id, delta));
  return *this;
}
DialogScript& DialogScript::Focus(int id) {
  actions.push_back(Make(DialogAction::kFocus, id));
  return *this;
}
// Enter and Close concern the whole dialog, so their id of 0 is a filler that Play does not read.
DialogScript& DialogScript::Enter() {
  actions.push_back(Make(DialogAction::kEnter, 0));
  return *this;
}
DialogScript& DialogScript::Close() {
  actions.push_back(Make(DialogAction::kClose, 0));
  return *this;
}
// Runs test code between two steps, with the dialog still open, for instance to check its state
// halfway.
DialogScript& DialogScript::Call(std::function<void(Dialog&)> fn) {
  DialogAction a = Make(DialogAction::kCall, 0);
  a.call = std::move(fn);
  actions.push_back(std::move(a));
  return *this;
}

// The returned script must be filled before its dialog is shown: OnDialogShown moves it out and
// removes the queue entry, which leaves the reference dangling.
DialogScript& HeadlessDialogs::Expect(int templateId) {
  scripts.push_back(DialogScript{});
  scripts.back().templateId = templateId;
  return scripts.back();
}

// With several open dialogs of one template, the one opened first is found.
Dialog* HeadlessDialogs::FindOpen(int templateId) const {
  for (Dialog* d : openDialogs)
    if (d->TemplateId() == templateId) return d;
  return nullptr;
}

void HeadlessDialogs::Unexpected(const std::string& what) {
  log.push_back(what);
  if (onUnexpected) onUnexpected(what);
}

void HeadlessDialogs::OnDialogCreated(Dialog& d) {
  openDialogs.push_back(&d);
  log.push_back("dialog " + std::to_string(d.TemplateId()) + " opened");
}

void HeadlessDialogs::OnDialogShown(Dialog& d) {
  if (!d.IsModal()) return;  // modeless dialogs are driven by the test itself
  // Only the front script is compared, so dialogs must open in the order they were expected. With
  // scripts for 10 and 20 queued, opening 20 first is reported and both scripts stay queued.
  if (scripts.empty() || scripts.front().templateId != d.TemplateId()) {
    Unexpected("unexpected dialog " + std::to_string(d.TemplateId()) + " \"" + d.Caption() + "\"");
    return;
  }
  // Keyed by the dialog itself, so a modal dialog opened from another one runs its own script
  // while the outer one keeps its place.
  running_[&d] = Running{std::move(scripts.front()), 0};
  scripts.pop_front();
}

void HeadlessDialogs::OnDialogDestroyed(Dialog& d) {
  log.push_back("dialog " + std::to_string(d.TemplateId()) + " ended " + std::to_string(d.EndCode()));
  openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), &d), openDialogs.end());
  // Without this, a later dialog created at the same address could pick up the old script.
  running_.erase(&d);
}

void HeadlessDialogs::OnControlChanged(Dialog& d, DialogControl& c, ControlChange what) {
  if (what != ControlChange::kFont) return;
  const FontDescription f = d.ControlFont(c.Id());
  log.push_back("control " + std::to_string(c.Id()) + " font " + f.faceName + " " + std::to_string(f.height));
}

// The result is the dialog's own word on whether it took the step; Enter, Close and Call have no
// such answer and count as taken.
bool HeadlessDialogs::Play(Dialog& d, const DialogAction& a) {
  switch (a.kind) {
    case DialogAction::kText: return d.OnUserText(a.id, a.text);
    case DialogAction::kClick: return d.OnUserClick(a.id);
    case DialogAction::kItemClick: return d.OnUserItemClick(a.id, a.value);
    case DialogAction::kDoubleClick: return d.OnUserDoubleClick(a.id, a.value);
    case DialogAction::kRightClick: return d.OnUserRightClick(a.id, a.value);
    case DialogAction::kSelect: return d.OnUserSelect(a.id, a.value);
    case DialogAction::kCheck: return d.OnUserCheck(a.id, a.value);
    case DialogAction::kScroll: return d.OnUserScroll(a.id, a.value, a.pos);
    case DialogAction::kSpin: return d.OnUserSpin(a.id, a.value);
    case DialogAction::kFocus: return d.OnUserFocus(a.id);
    case DialogAction::kEnter: d.OnUserEnter(); return true;
    case DialogAction::kClose: d.OnUserClose(); return true;
    case DialogAction::kCall:
      if (a.call) a.call(d);
      return true;
  }
  return false;
}

bool HeadlessDialogs::WaitForDialogInput(Dialog& d, int) {
  // A dialog has no entry when it was unexpected or is modeless.
  auto it = running_.find(&d);
  if (it == running_.end()) return false;  // reported when it opened
  Running& r = it->second;
  if (r.next >= r.script.actions.size()) {
    Unexpected("dialog " + std::to_string(d.TemplateId()) + " still open when its script ran out");
    return false;
  }
  // The place moves on before the step is played, so a wait for this dialog started from within
  // the step goes on with the next one instead of repeating it.
  const DialogAction a = r.script.actions[r.next++];
  // A refused step is reported but does not stop the script. Its number counts from 1, since next
  // has already moved on.
  if (!Play(d, a)) {
    Unexpected("dialog " + std::to_string(d.TemplateId()) + ": control " + std::to_string(a.id) +
               " refused step " + std::to_string(r.next));
  }
  return true;
}

std::optional<uint32_t> HeadlessDialogs::ChooseColour(uint32_t initial, uint32_t customColours[16]) {
  log.push_back("colour dialog");
  ColourRequest req;
  req.initial = initial;
  // Copied before an answer can overwrite the caller's array, so the request keeps the 16 colours
  // as the dialog received them.
  std::copy(customColours, customColours + 16, req.customColours.begin());
  colourRequests.push_back(req);
  if (colourAnswers.empty()) {
    Unexpected("unexpected colour dialog");
    return std::nullopt;
  }
  ColourAnswer answer = colourAnswers.front();
  colourAnswers.pop_front();
  // Written back even when the answer holds no colour; an answer without custom colours leaves the
  // caller's array as it was.
  if (answer.customColours) std::copy(answer.customColours->begin(), answer.customColours->end(), customColours);
  return answer.colour;
}

std::optional<FontDescription> HeadlessDialogs::ChooseFont(const FontDescription& initial, bool trueTypeOnly) {
  log.push_back("font dialog");
  fontRequests.push_back(FontRequest{initial, trueTypeOnly});
  if (fontAnswers.empty()) {
    Unexpected("unexpected font dialog");
    return std::nullopt;
  }
  std::optional<FontDescription> answer = fontAnswers.front();
  fontAnswers.pop_front();
  return answer;
}

std::optional<std::string> HeadlessDialogs::BrowseForFolder(const std::string& title, const std::string& initial) {
  log.push_back("folder dialog");
  // Only the starting folder is recorded for the test to check; the title is dropped.
  folderRequests.push_back(initial);
  (void)title;
  if (folderAnswers.empty()) {
    Unexpected("unexpected folder dialog");
    return std::nullopt;
  }
  std::optional<std::string> answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}
