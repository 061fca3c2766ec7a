// Dialogs: controls by id, data exchange with range checks, notifications, modal and modeless runs.
#include "platform/dialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/program_state.h"
#include "platform/utf8.h"

namespace {
// Null until SetDialogBackend gives one. Open refuses to create a dialog while it is null, and the
// dialog methods that report a change look it up again each time and skip the report when there is
// none.
DialogBackend* g_dialogBackend = nullptr;
// The modal runs under way, innermost last: a dialog opened from a modal dialog belongs to it.
std::vector<Dialog*> g_modalRuns;
// The modeless dialogs open now, in the order they opened.
std::vector<Dialog*> g_modelessDialogs;
// Harmless for a dialog that is not in the list, so DestroyDialog can call it for modal dialogs
// and for windows that were never created.
void ForgetModeless(Dialog* d) {
  g_modelessDialogs.erase(std::remove(g_modelessDialogs.begin(), g_modelessDialogs.end(), d), g_modelessDialogs.end());
}

void ResetDialogState() {
  g_dialogBackend = nullptr;
  g_modalRuns.clear();
}
// Initialising this constant is what registers the reset, before main runs. Its value is not read,
// hence maybe_unused.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kPlatform, ResetDialogState);

// Strips white space at both ends. The typed-number readers need this at the tail: they demand
// that parsing stops at the end of the string, so "12 " would otherwise be refused.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Numbers as the exchange shows them: the shortest of "%g" with the type's significant digits.
std::string FormatNumber(double v, int digits) {
  // With at most 15 significant digits (DBL_DIG), %g yields a sign, the digits, a point and a
  // short exponent, which fits well within 64 characters. ReadTypedNumber accepts the exponent
  // form, so 1e+20 shown in a field can be read back.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

std::string IntBetween(int min, int max) {
  return FormatMessage(kMsgEnterIntegerBetween, std::to_string(min), std::to_string(max));
}
std::string NumberBetween(double min, double max, int digits) {
  return FormatMessage(kMsgEnterNumberBetween, FormatNumber(min, digits), FormatNumber(max, digits));
}

// Compares one byte at a time through tolower, so strings of different byte length are never equal
// and a character of several UTF-8 bytes is not folded as a unit.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Notifications travel in the two message parameters.
uint64_t PackNotify(const DialogEvent& e) {
  // Layout, low bits first: 32 bits of id, 8 of notify, 8 of code. The id goes through uint32_t so
  // that a negative one does not spread its sign bits over the other two fields. A notify or code
  // above 255 would lose its high bits here.
  return (static_cast<uint64_t>(static_cast<uint32_t>(e.id)) & 0xFFFFFFFFu) |
         (static_cast<uint64_t>(static_cast<uint8_t>(e.notify)) << 32) |
         (static_cast<uint64_t>(static_cast<uint8_t>(e.code)) << 40);
}
// The item sits in the low half and pos in the high half. An item of -1 becomes 0xFFFFFFFF below,
// without touching pos.
int64_t PackNotifyPos(const DialogEvent& e) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(e.item))) |
                              (static_cast<uint64_t>(static_cast<uint32_t>(e.pos)) << 32));
}
// The reverse of PackNotify and PackNotifyPos; the three must change together. The casts to
// int32_t bring negative values back: a low half of 0xFFFFFFFF is read as item -1 again.
DialogEvent UnpackNotify(uint64_t w, int64_t l) {
  DialogEvent e;
  e.id = static_cast<int>(static_cast<int32_t>(w & 0xFFFFFFFFu));
  e.notify = static_cast<Notify>((w >> 32) & 0xFF);
  e.code = static_cast<int>((w >> 40) & 0xFF);
  auto u = static_cast<uint64_t>(l);
  e.item = static_cast<int32_t>(u & 0xFFFFFFFFu);
  e.pos = static_cast<int32_t>(u >> 32);
  return e;
}

bool IsRadio(const DialogControl& c) { return c.Kind() == ControlKind::kRadioButton; }
}  // namespace

// Takes a whole decimal number or nothing: "42" and " +7 " pass, while an empty field, "12abc" and
// "3.5" give nullopt.
std::optional<int> ReadTypedInt(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // Where long has 64 bits, strtol reads 3000000000 without an error, and the comparison with the
  // int limits refuses it. Where long has 32 bits, errno does that job.
  if (errno != 0 || end == t.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// Reads a whole decimal number with an optional exponent. The character test admits pieces such as
// "1e" or "--3"; the check of the end pointer after strtod then refuses them.
std::optional<double> ReadTypedNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  // Only plain decimal numbers: no hexadecimal, infinities or NaNs, which strtod would take.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // A number too large for a double, such as 1e999, comes back as infinity and is refused here.
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || errno == ERANGE) return std::nullopt;
  return v;
}

const char* const kMsgEnterInteger = "Please enter an integer.";
const char* const kMsgEnterNumber = "Please enter a number.";
// The markers %1 and %2 are what FormatMessage replaces, so a reworded or translated text may put
// them in another order but has to keep them.
const char* const kMsgEnterIntegerBetween = "Please enter an integer between %1 and %2.";
const char* const kMsgEnterNumberBetween = "Please enter a number between %1 and %2.";
const char* const kMsgEnterNoMoreChars = "Please enter no more than %1 characters.";

void SetDialogBackend(DialogBackend* backend) { g_dialogBackend = backend; }
DialogBackend* GetDialogBackend() { return g_dialogBackend; }

// Fills the markers in one pass over the pattern. Inserted text is not scanned again, so an
// argument that itself contains "%2" comes out unchanged, and a % not followed by 1 or 2 is copied
// as it is.
std::string FormatMessage(const std::string& pattern, const std::string& a1, const std::string& a2) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[i + 1] == '1' ? a1 : a2;
      // Skips the digit of the marker; the loop's own increment passes the percent sign.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Controls.

bool DialogControl::IsButtonLike() const {
  switch (Kind()) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kColourSwatch: return true;
    default: return false;
  }
}

bool DialogControl::HasList() const {
  switch (Kind()) {
    case ControlKind::kComboSimple:
    case ControlKind::kComboDropDown:
    case ControlKind::kComboDropList:
    case ControlKind::kListBox:
    case ControlKind::kListView:
    case ControlKind::kTreeView: return true;
    default: return false;
  }
}

// The kinds whose text the user may type. A drop-down list has items but no edit, so its text
// comes from the selection instead, as in GetItemText.
bool DialogControl::HasEdit() const {
  return Kind() == ControlKind::kEdit || Kind() == ControlKind::kComboSimple || Kind() == ControlKind::kComboDropDown;
}

// Handles stay with an item while its position shifts on insertions and deletions, so tree code
// looks the position up afresh. Gives -1 for an unknown handle.
int DialogControl::IndexOfHandle(int handle) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].handle == handle) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------------
// Data exchange.

void DataExchange::Fail(int id, const std::string& message) {
  // Only the first failure of an exchange is reported: the user gets one message box, and the
  // focus goes to the first bad field and not the last.
  if (failed_) return;
  failed_ = true;
  failedId_ = id;
  dialog_.ShowDialogMessage(message, kMbOk | kMbIconWarning);
  dialog_.SetFocusTo(id);
}

// Text that is no integer and an integer out of range get different messages. Both end in Fail and
// nullopt, and the caller then leaves its variable alone.
std::optional<int> DataExchange::TakeInt(int id, const std::string& text, std::optional<Range<int>> range) {
  const std::optional<int> v = ReadTypedInt(text);
  if (!v) {
    Fail(id, kMsgEnterInteger);
    return std::nullopt;
  }
  if (range && (*v < range->min || *v > range->max)) {
    Fail(id, IntBetween(range->min, range->max));
    return std::nullopt;
  }
  return v;
}

std::optional<float> DataExchange::TakeFloat(int id, const std::string& text, std::optional<Range<float>> range) {
  const std::optional<double> v = ReadTypedNumber(text);
  // The size is tested while the value is still a double, since converting a double beyond the
  // float range is undefined. 1e39 therefore counts as no number, with or without a range.
  if (!v || std::fabs(*v) > FLT_MAX) {
    Fail(id, kMsgEnterNumber);
    return std::nullopt;
  }
  const auto f = static_cast<float>(*v);
  // Compares after rounding to float, as the limits are floats. With a minimum of 0.1f, a typed
  // 0.1 must pass; as a double it would be slightly less than 0.1f and be refused.
  if (range && (f < range->min || f > range->max)) {
    Fail(id, NumberBetween(range->min, range->max, FLT_DIG));
    return std::nullopt;
  }
  return f;
}

std::optional<double> DataExchange::TakeDouble(int id, const std::string& text, std::optional<Range<double>> range) {
  const std::optional<double> v = ReadTypedNumber(text);
  if (!v) {
    Fail(id, kMsgEnterNumber);
    return std::nullopt;
  }
  if (range && (*v < range->min || *v > range->max)) {
    Fail(id, NumberBetween(range->min, range->max, DBL_DIG));
    return std::nullopt;
  }
  return v;
}

// The pattern of the exchange methods: when not saving, the variable goes to the control; when
// saving, the control's text is parsed and stored only if it is valid.
void DataExchange::Int(int id, int& value) {
  if (!Live()) return;
  if (!saving_) {
    dialog_.SetItemText(id, std::to_string(value));
    return;
  }
  if (const std::optional<int> v = TakeInt(id, dialog_.GetItemText(id), std::nullopt)) Store(value, *v);
}

void DataExchange::Int(int id, int& value, int min, int max) {
  if (!Live()) return;
  // The limits apply only on saving. A variable already outside them is shown as it is, and the
  // user is told when the dialog is next saved.
  if (!saving_) return Int(id, value);
  if (const std::optional<int> v = TakeInt(id, dialog_.GetItemText(id), Range<int>{min, max})) Store(value, *v);
}

void DataExchange::Float(int id, float& value) {
  if (!Live()) return;
  if (!saving_) {
    dialog_.SetItemText(id, FormatNumber(value, FLT_DIG));
    return;
  }
  if (const std::optional<float> v = TakeFloat(id, dialog_.GetItemText(id), std::nullopt)) Store(value, *v);
}

void DataExchange::Float(int id, float& value, float min, float max) {
  if (!Live()) return;
  if (!saving_) return Float(id, value);
  if (const std::optional<float> v = TakeFloat(id, dialog_.GetItemText(id), Range<float>{min, max})) Store(value, *v);
}

void DataExchange::Double(int id, double& value) {
  if (!Live()) return;
  if (!saving_) {
    dialog_.SetItemText(id, FormatNumber(value, DBL_DIG));
    return;
  }
  if (const std::optional<double> v = TakeDouble(id, dialog_.GetItemText(id), std::nullopt)) Store(value, *v);
}

void DataExchange::Double(int id, double& value, double min, double max) {
  if (!Live()) return;
  if (!saving_) return Double(id, value);
  if (const std::optional<double> v = TakeDouble(id, dialog_.GetItemText(id), Range<double>{min, max})) Store(value, *v);
}

// Checks a text without storing it. Unlike the ranged Int, it answers text that is no number with
// the same "between" message as a number out of range.
void DataExchange::CheckInt(int id, const std::string& text, int min, int max) {
  if (!Live() || !saving_) return;
  const std::optional<int> v = ReadTypedInt(text);
  if (!v || *v < min || *v > max) Fail(id, IntBetween(min, max));
}

void DataExchange::CheckFloat(int id, const std::string& text) {
  // TakeFloat is called for its failure report alone; the parsed value is dropped.
  if (Live() && saving_) TakeFloat(id, text, std::nullopt);
}

void DataExchange::CheckDouble(int id, const std::string& text, double min, double max) {
  if (!Live() || !saving_) return;
  const std::optional<double> v = ReadTypedNumber(text);
  if (!v || *v < min || *v > max) Fail(id, NumberBetween(min, max, DBL_DIG));
}

void DataExchange::Text(int id, std::string& value, int maxChars) {
  if (!Live()) return;
  if (!saving_) {
    // Puts the limit on the open control, where OnUserText cuts typed text to it. The control's
    // tmpl is a copy made by Open, so the dialog's own template keeps its value.
    if (DialogControl* c = dialog_.Control(id); c && maxChars > 0) c->tmpl.maxLength = maxChars;
    dialog_.SetItemText(id, value);
    return;
  }
  std::string t = dialog_.GetItemText(id);
  // Counts characters, not bytes. The test is needed although OnUserText cuts to the limit,
  // because SetItemText can put in a longer text. A limit of 0 or less means none.
  if (maxChars > 0 && DecodeUtf8(t).size() > static_cast<size_t>(maxChars))
    return Fail(id, FormatMessage(kMsgEnterNoMoreChars, std::to_string(maxChars)));
  Store(value, t);
}

void DataExchange::Check(int id, int& value) {
  if (!Live()) return;
  if (saving_) Store(value, static_cast<int>(dialog_.IsChecked(id)));
  else dialog_.CheckButton(id, value);
}

// The index is a position within the radio group, not a control id. With buttons 20, 21 and 22,
// index 1 checks 21 and clears the others; an index of -1 clears them all, and saving with none
// checked gives -1.
void DataExchange::Radio(int firstId, int& index) {
  if (!Live()) return;
  std::vector<int> group = dialog_.RadioGroup(firstId);
  if (saving_) {
    int checked = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (dialog_.IsChecked(group[i])) checked = static_cast<int>(i);
    Store(index, checked);
    return;
  }
  for (size_t i = 0; i < group.size(); ++i) dialog_.CheckButton(group[i], static_cast<int>(i) == index ? 1 : 0);
}

void DataExchange::ComboIndex(int id, int& index) {
  if (!Live()) return;
  // The stored value is a position in the list, or -1 for no selection. On loading, SetCurSel
  // turns an index outside the list into no selection, so the items must be added before the load.
  if (saving_) Store(index, dialog_.GetCurSel(id));
  else dialog_.SetCurSel(id, index);
}

void DataExchange::ComboText(int id, std::string& text) {
  if (!Live()) return;
  DialogControl* c = dialog_.Control(id);
  if (c == nullptr) return;
  if (saving_) {
    // A drop-down list has no typed text, so the selected item's string is saved, or an empty
    // string when nothing is selected. The other kinds save what stands in their edit, whether or
    // not it matches an item.
    if (c->Kind() == ControlKind::kComboDropList) {
      int sel = dialog_.GetCurSel(id);
      Store(text, sel >= 0 ? dialog_.GetItemString(id, sel) : std::string());
    } else {
      Store(text, c->text);
    }
    return;
  }
  // The lookup ignores case, and -1 for a text not in the list clears the selection.
  int index = dialog_.FindStringExact(id, text);
  if (c->Kind() == ControlKind::kComboDropList) {
    dialog_.SetCurSel(id, index);
  } else {
    dialog_.SetCurSel(id, index);
    // Must come after SetCurSel, which copies the item's own spelling into the edit. If the list
    // holds "Red" and the variable "red", this puts "red" back; for a text not in the list it is
    // the only step that shows it.
    dialog_.SetItemText(id, text);
  }
}

void DataExchange::ListIndex(int id, int& index) {
  if (!Live()) return;
  if (saving_) Store(index, dialog_.GetCurSel(id));
  else dialog_.SetCurSel(id, index);
}

void DataExchange::ScrollPos(int id, int& pos) {
  if (!Live()) return;
  // On loading, SetPos clamps to the control's current range. Open starts scroll bars and spins
  // with a rangeMax of 0, so SetRange has to run before the load or the position is cut.
  if (saving_) Store(pos, dialog_.GetPos(id));
  else dialog_.SetPos(id, pos);
}

void DataExchange::RestoreFields() {
  // Runs newest first. When two entries touch the same variable, the older one runs last and
  // decides its final value.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  undo_.clear();
}

// ---------------------------------------------------------------------------------------------------
// The dialog.

Dialog::Dialog(DialogTemplate tmpl) : template_(std::move(tmpl)) {}

// Takes down a window still open and, through DestroyDialog, removes this object from the modeless
// list, which would otherwise keep a dangling pointer.
Dialog::~Dialog() {
  DestroyDialog();
  ForgetModeless(this);
}

// Gives a snapshot in opening order. The pointers are not owned, and a dialog that is closed or
// deleted afterwards is not removed from the returned list.
std::vector<Dialog*> Dialog::OpenModelessDialogs(const Window* owner) {
  std::vector<Dialog*> found;
  for (Dialog* d : g_modelessDialogs)
    if (d->IsCreated() && d->Owner() == owner) found.push_back(d);
  return found;
}

void Dialog::EnableDialog(bool enabled) {
  if (IsEnabled() == enabled) return;
  Enable(enabled);
  if (DialogBackend* backend = GetDialogBackend(); backend && IsCreated()) backend->OnDialogChanged(*this);
}

DialogBaseUnits Dialog::BaseUnits() const { return TemplateBaseUnits(template_); }

// The first font found wins: the open control's own, then the one in its template, then the
// dialog's. The template step also answers before Open, when there are no controls yet.
FontDescription Dialog::ControlFont(int id) const {
  const DialogControl* c = Control(id);
  if (c != nullptr && c->font) return *c->font;
  const ControlTemplate* t = template_.Find(id);
  if (t != nullptr && t->font) return *t->font;
  return TemplateFont(template_);
}

// Shared by DoModal and CreateModeless. Builds the controls, creates the window, disables the
// owner of a modal dialog, runs OnInitDialog, chooses the focus and only then shows the window.
// Returns false if there is no application or backend, if the dialog is already open, if creation
// fails, or if the window was gone after OnInitDialog.
bool Dialog::Open(Window* owner, bool modal) {
  Application* app = Application::Current();
  DialogBackend* backend = GetDialogBackend();
  if (app == nullptr || backend == nullptr || IsCreated()) return false;
  // Without an owner given, the innermost modal dialog takes that part, or the main frame when no
  // modal run is under way. The loop after it climbs to the top-level window, since that is the
  // one to disable.
  if (owner == nullptr) owner = g_modalRuns.empty() ? static_cast<Window*>(app->GetMainFrame()) : g_modalRuns.back();
  while (owner && owner->Parent()) owner = owner->Parent();

  // A fresh window: the controls start from the template as a newly created dialog's do.
  controls_.clear();
  // The controls are filled before Create, so they are in place when OnDialogCreated and
  // OnInitDialog run.
  DialogBaseUnits units = BaseUnits();
  for (const ControlTemplate& t : template_.controls) {
    auto c = std::make_unique<DialogControl>();
    c->tmpl = t;
    // List controls do not take the template's text, except the two combos with an edit, which get
    // it on the next line.
    if (t.kind != ControlKind::kComboDropList && !c->HasList()) c->text = t.text;
    if (t.kind == ControlKind::kComboSimple || t.kind == ControlKind::kComboDropDown) c->text = t.text;
    c->enabled = (t.style & kStyleDisabled) == 0;
    c->visible = (t.style & kStyleHidden) == 0;
    c->tabStops = t.tabStops;
    // The template gives column widths in dialog units, while the open control keeps pixels, the
    // unit SetColumnWidth takes.
    c->columnWidth = DialogUnitsToPixelsX(units, t.columnWidth);
    c->font = t.font;
    if (t.kind == ControlKind::kScrollBar || t.kind == ControlKind::kSpin) c->rangeMax = 0;
    controls_.push_back(std::move(c));
  }
  modal_ = modal;
  // The owner is remembered by serial number and not by pointer, so nothing here dangles when the
  // owner is destroyed first.
  ownerSerial_ = owner ? owner->Serial() : 0;
  ended_ = false;
  endCode_ = 0;
  focusId_ = 0;
  Rect r = DialogUnitsToPixels(units, template_.x, template_.y, template_.cx, template_.cy);
  if (!Create(nullptr, r, template_.caption, false)) return false;
  if (!modal) g_modelessDialogs.push_back(this);
  backend->OnDialogCreated(*this);
  // An owner that is already disabled is left out, so closing this dialog does not enable a window
  // that something else had disabled.
  if (modal && owner && owner->IsEnabled()) {
    owner->Enable(false);
    disabledOwner_ = owner;
  }
  bool defaultFocus = OnInitDialog();
  if (!IsCreated()) return false;  // ended and gone inside its initialisation
  // Focus goes to the first enabled, visible tab stop in template order. It is skipped when
  // OnInitDialog returns false or has already chosen a control through SetFocusTo.
  if (defaultFocus && focusId_ == 0) {
    for (const auto& c : controls_) {
      if (c->enabled && c->visible && (c->tmpl.style & kStyleTabStop)) {
        focusId_ = c->Id();
        break;
      }
    }
    if (focusId_ != 0) backend->OnFocusChanged(*this, focusId_);
  }
  Show(true);
  backend->OnDialogShown(*this);
  return true;
}

// Runs the dialog to its end and returns the code given to EndDialog. EndDialog called inside
// OnInitDialog only marks a modal dialog as ended, so the loop condition below holds at once and
// the code is returned without waiting for input.
int Dialog::DoModal(Window* owner) {
  Application* app = Application::Current();
  if (!Open(owner, true)) {
    if (disabledOwner_) disabledOwner_->Enable(true);
    disabledOwner_ = nullptr;
    return ended_ ? endCode_ : -1;
  }
  // From here until the erase below, dialogs opened without an owner get this one as theirs.
  g_modalRuns.push_back(this);
  // Bounded by the input: each turn handles what waits and one due timer, then lets the dialog
  // backend bring more. A quit cancels the dialog and stays queued for the loop outside.
  LoopPolicy policy;
  policy.until = [this] { return ended_; };
  policy.batch = true;
  policy.timersPerTurn = 1;
  policy.idle = false;
  policy.waitForInput = [this](int timeoutMs) {
    // Looked up on each wait and not captured, because the backend can be replaced or removed
    // while the dialog runs. Without one, the wait reports false.
    DialogBackend* backend = GetDialogBackend();
    return backend != nullptr && backend->WaitForDialogInput(*this, timeoutMs);
  };
  policy.quit = LoopQuit::kLeaveQueued;
  // Any end of the loop other than the dialog's own counts as Cancel, so the caller does not
  // mistake an interrupted run for OK.
  if (app->RunLoop(policy) != LoopEnd::kUntil && !ended_) EndDialog(kIdCancel);
  g_modalRuns.erase(std::remove(g_modalRuns.begin(), g_modalRuns.end(), this), g_modalRuns.end());
  int code = endCode_;
  DestroyDialog();
  return code;
}

bool Dialog::CreateModeless(Window* owner) { return Open(owner, false); }

// A modal dialog is only marked here: DoModal's loop sees the mark and destroys the window after
// the current handler has returned. A modeless dialog has no such loop and its window is destroyed
// at once, so a handler must not count on the window after this call.
void Dialog::EndDialog(int code) {
  if (!IsCreated()) return;
  ended_ = true;
  endCode_ = code;
  if (!modal_) DestroyDialog();
}

// A second call changes nothing, which lets both DoModal and the destructor use it. The owner is
// tested with IsLive because it may have been destroyed while the dialog was open.
void Dialog::DestroyDialog() {
  // The owner comes back before the window goes, so the focus has somewhere to return to.
  if (disabledOwner_ && Window::IsLive(disabledOwner_)) disabledOwner_->Enable(true);
  disabledOwner_ = nullptr;
  ForgetModeless(this);
  if (!IsCreated()) return;
  // The backend is told first, while the window still exists.
  if (DialogBackend* backend = GetDialogBackend()) backend->OnDialogDestroyed(*this);
  Destroy();
}

// Loads the controls from the variables. An override that wants the fields filled calls this or
// UpdateData(false) itself; returning true asks Open to choose the initial focus.
bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  // A failed check leaves the dialog open, with the message shown and the focus on the bad field.
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  // The fields before the bad one have already been stored, so they are put back. A refused OK
  // therefore leaves the variables as they were and not half updated.
  if (dx.Failed() && saveAndValidate) dx.RestoreFields();
  return !dx.Failed();
}

int Dialog::ShowDialogMessage(const std::string& text, int type) {
  Application* app = Application::Current();
  return app ? app->MessageBox(text, type) : kIdCancel;
}

void Dialog::MapNotify(int id, Notify notify, std::function<void(const DialogEvent&)> handler) {
  // One handler per pair of control and notification: a second mapping replaces the first.
  handlers_[{id, static_cast<int>(notify)}] = std::move(handler);
}

// Mapping a click for kIdOk or kIdCancel replaces the built-in OnOK or OnCancel, because Dispatch
// returns after a mapped handler. Such a handler has to call EndDialog itself if the dialog is to
// close.
void Dialog::MapClick(int id, std::function<void()> handler) {
  MapNotify(id, Notify::kClicked, [h = std::move(handler)](const DialogEvent&) { h(); });
}

// Gives null for an unknown id, and for each id before the first Open, as the controls are made
// there. The pointers stay good until the next Open, which builds new controls.
DialogControl* Dialog::Control(int id) {
  for (auto& c : controls_)
    if (c->Id() == id) return c.get();
  return nullptr;
}

const DialogControl* Dialog::Control(int id) const {
  for (const auto& c : controls_)
    if (c->Id() == id) return c.get();
  return nullptr;
}

// Reports a change of a control's state to the backend. While there is no window the state still
// changes, silently.
void Dialog::Changed(DialogControl& c, ControlChange what) {
  if (!IsCreated()) return;
  if (DialogBackend* backend = GetDialogBackend()) backend->OnControlChanged(*this, c, what);
}

std::string Dialog::GetItemText(int id) const {
  // Id 0 stands for the dialog itself, whose text is its caption.
  if (id == 0) return Caption();
  const DialogControl* c = Control(id);
  if (c == nullptr) return std::string();
  if (c->Kind() == ControlKind::kComboDropList)
    return c->selection >= 0 ? c->items[static_cast<size_t>(c->selection)].text : std::string();
  return c->text;
}

void Dialog::SetItemText(int id, const std::string& text) {
  if (id == 0) {
    SetCaption(text);
    if (DialogBackend* backend = GetDialogBackend(); backend && IsCreated()) backend->OnDialogChanged(*this);
    return;
  }
  DialogControl* c = Control(id);
  // An unchanged text stops here, without a redraw. Changes made through these setters post no
  // kEditChange; notifications come from the OnUser methods, so a handler can set a text without
  // setting off itself.
  if (c == nullptr || c->text == text) return;
  c->text = text;
  Changed(*c, ControlChange::kText);
}

void Dialog::EnableItem(int id, bool enabled) {
  DialogControl* c = Control(id);
  if (c == nullptr || c->enabled == enabled) return;
  c->enabled = enabled;
  Changed(*c, ControlChange::kState);
}

bool Dialog::IsItemEnabled(int id) const {
  const DialogControl* c = Control(id);
  return c && c->enabled;
}

void Dialog::ShowItem(int id, bool visible) {
  DialogControl* c = Control(id);
  if (c == nullptr || c->visible == visible) return;
  c->visible = visible;
  Changed(*c, ControlChange::kState);
}

bool Dialog::IsItemVisible(int id) const {
  const DialogControl* c = Control(id);
  return c && c->visible;
}

int Dialog::IsChecked(int id) const {
  const DialogControl* c = Control(id);
  return c ? c->check : 0;
}

void Dialog::CheckButton(int id, int check) {
  DialogControl* c = Control(id);
  if (c == nullptr || c->check == check) return;
  c->check = check;
  Changed(*c, ControlChange::kCheck);
}

// Works on a range of ids, whatever the order or grouping of the controls. An id outside firstId
// to lastId clears the whole range.
void Dialog::CheckRadioButton(int firstId, int lastId, int id) {
  for (auto& c : controls_)
    if (c->Id() >= firstId && c->Id() <= lastId) CheckButton(c->Id(), c->Id() == id ? 1 : 0);
}

std::vector<int> Dialog::RadioGroup(int id) const {
  // The group runs from the nearest group start at or before the control to the next group start.
  size_t at = controls_.size();
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i]->Id() == id) at = i;
  // An unknown id gives an empty group. Worked example: radios 10 (group start), 11 and 12, then a
  // button 13 (group start). For 12 the search goes back to 10 and collects 10, 11 and 12,
  // stopping at 13. Other controls inside the group are passed over.
  std::vector<int> group;
  if (at == controls_.size()) return group;
  size_t start = at;
  while (start > 0 && !(controls_[start]->tmpl.style & kStyleGroup)) --start;
  for (size_t i = start; i < controls_.size(); ++i) {
    if (i > start && (controls_[i]->tmpl.style & kStyleGroup)) break;
    if (IsRadio(*controls_[i])) group.push_back(controls_[i]->Id());
  }
  return group;
}

// Moves the focus from code and tells the backend, but posts no kKillFocus or kSetFocus, unlike
// OnUserFocus.
void Dialog::SetFocusTo(int id) {
  const DialogControl* c = Control(id);
  if (c == nullptr || focusId_ == id) return;
  focusId_ = id;
  if (DialogBackend* backend = GetDialogBackend(); backend && IsCreated()) backend->OnFocusChanged(*this, id);
}

void Dialog::SetColour(int id, uint32_t colour) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  c->colour = colour;
  Changed(*c, ControlChange::kColour);
}

uint32_t Dialog::GetColour(int id) const {
  const DialogControl* c = Control(id);
  return c ? c->colour : 0;
}

int Dialog::AddString(int id, const std::string& text, int image) {
  DialogControl* c = Control(id);
  if (c == nullptr || !c->HasList()) return -1;
  int index = static_cast<int>(c->items.size());
  // A sorted list takes the new text before the first greater one, after its equals: "c" added to
  // "b", "d" goes to index 1. The comparison is by bytes, so capitals come before small letters.
  // It relies on the items being in order already; InsertString can break that.
  if (c->tmpl.style & kStyleSort) {
    index = 0;
    while (index < static_cast<int>(c->items.size()) && c->items[static_cast<size_t>(index)].text <= text) ++index;
  }
  return InsertString(id, index, text, image);
}

int Dialog::InsertString(int id, int index, const std::string& text, int image) {
  DialogControl* c = Control(id);
  if (c == nullptr || !c->HasList()) return -1;
  // An index outside the list, such as -1, means the end.
  if (index < 0 || index > static_cast<int>(c->items.size())) index = static_cast<int>(c->items.size());
  ControlItem item;
  item.text = text;
  item.image = image;
  item.handle = c->nextHandle++;
  c->items.insert(c->items.begin() + index, item);
  // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the selection to
  // 3. A tree's selection is a handle and does not shift.
  if (c->Kind() != ControlKind::kTreeView && c->selection >= index) ++c->selection;
  Changed(*c, ControlChange::kItems);
  return index;
}

bool Dialog::DeleteString(int id, int index) {
  DialogControl* c = Control(id);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  int handle = c->items[static_cast<size_t>(index)].handle;
  c->items.erase(c->items.begin() + index);
  // A tree compares the deleted item's handle; the other lists compare positions. With item 3
  // selected, deleting 1 makes the selection 2, and deleting 3 itself leaves none.
  if (c->Kind() == ControlKind::kTreeView) {
    if (c->selection == handle) c->selection = -1;
  } else if (c->selection == index) {
    c->selection = -1;
  } else if (c->selection > index) {
    --c->selection;
  }
  Changed(*c, ControlChange::kItems);
  return true;
}

void Dialog::ResetContent(int id) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  // The counter for new handles keeps running, so a handle from before the reset does not come to
  // name a later item.
  c->items.clear();
  c->selection = -1;
  c->topIndex = 0;
  Changed(*c, ControlChange::kItems);
}

int Dialog::GetCount(int id) const {
  const DialogControl* c = Control(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::string Dialog::GetItemString(int id, int index) const {
  const DialogControl* c = Control(id);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return std::string();
  return c->items[static_cast<size_t>(index)].text;
}

void Dialog::SetItemData(int id, int index, uint64_t data) {
  DialogControl* c = Control(id);
  // Sends no change to the backend, as the data is the caller's own and not part of the picture.
  // GetItemData gives 0 for a missing item, which cannot be told from a stored 0.
  if (c && index >= 0 && index < static_cast<int>(c->items.size())) c->items[static_cast<size_t>(index)].data = data;
}

uint64_t Dialog::GetItemData(int id, int index) const {
  const DialogControl* c = Control(id);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return 0;
  return c->items[static_cast<size_t>(index)].data;
}

int Dialog::GetCurSel(int id) const {
  const DialogControl* c = Control(id);
  // A position in the list, but for a tree the selected item's handle. -1 means no selection or no
  // such control.
  return c ? c->selection : -1;
}

bool Dialog::SetCurSel(int id, int index) {
  DialogControl* c = Control(id);
  if (c == nullptr || !c->HasList()) return false;
  // An index of -1 is a valid request to select nothing and returns true. Any other index outside
  // the list also clears the selection but returns false, and the backend hears of it only if
  // something had been selected.
  if (index < -1 || index >= static_cast<int>(c->items.size())) {
    if (c->selection != -1) {
      c->selection = -1;
      Changed(*c, ControlChange::kSelection);
    }
    return false;
  }
  c->selection = index;
  if ((c->Kind() == ControlKind::kComboDropDown || c->Kind() == ControlKind::kComboSimple) && index >= 0)
    c->text = c->items[static_cast<size_t>(index)].text;
  Changed(*c, ControlChange::kSelection);
  return true;
}

// Matches whole strings without regard to case and gives the first match.
int Dialog::FindStringExact(int id, const std::string& text) const {
  const DialogControl* c = Control(id);
  if (c == nullptr) return -1;
  for (size_t i = 0; i < c->items.size(); ++i)
    if (EqualNoCase(c->items[i].text, text)) return static_cast<int>(i);
  return -1;
}

void Dialog::SetTabStops(int id, std::vector<int> dialogUnits) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  c->tabStops = std::move(dialogUnits);
  Changed(*c, ControlChange::kItems);
}

void Dialog::SetColumnWidth(int id, int pixels) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  c->columnWidth = pixels;
  Changed(*c, ControlChange::kItems);
}

void Dialog::SetControlFont(int id, std::optional<FontDescription> font) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  // Passing no font returns to the template's own; if that is empty too, ControlFont falls back to
  // the dialog's font.
  c->font = font ? std::move(font) : c->tmpl.font;
  Changed(*c, ControlChange::kFont);
}

void Dialog::SetImageList(int id, std::vector<Canvas> images) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  c->images = std::move(images);
  // The first image sets the cell size for the whole list; the sizes of the others are not looked
  // at.
  c->imageWidth = c->images.empty() ? 0 : c->images.front().Width();
  c->imageHeight = c->images.empty() ? 0 : c->images.front().Height();
  Changed(*c, ControlChange::kImages);
}

// Converts the picture to a canvas and returns its index, the number to give as an item's image. A
// picture without pixel data still gets a canvas and an index, so later indices do not shift.
int Dialog::AddImage(int id, const Image24& picture) {
  DialogControl* c = Control(id);
  if (c == nullptr) return -1;
  Canvas canvas(picture.width, picture.height);
  if (picture.pixels != nullptr) {
    for (int y = 0; y < picture.height; ++y) {
      // Rows of the picture run bottom-up, pixels blue, green, red.
      const uint8_t* row = picture.pixels + static_cast<size_t>(picture.height - 1 - y) * static_cast<size_t>(picture.rowBytes);
      for (int x = 0; x < picture.width; ++x)
        canvas.SetPixel(x, y, MakeColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
  }
  if (c->images.empty()) {
    c->imageWidth = picture.width;
    c->imageHeight = picture.height;
  }
  // The canvas is moved into the list, so the caller's picture need not outlive this call.
  c->images.push_back(std::move(canvas));
  Changed(*c, ControlChange::kImages);
  return static_cast<int>(c->images.size()) - 1;
}

// Replaces images and items together: text i gets image i. The backend hears of one change and not
// one for each item.
void Dialog::SetImageItems(int id, std::vector<Canvas> images, const std::vector<std::string>& texts) {
  DialogControl* c = Control(id);
  if (c == nullptr || c->Kind() != ControlKind::kListView) return;
  c->images = std::move(images);
  c->imageWidth = c->images.empty() ? 0 : c->images.front().Width();
  c->imageHeight = c->images.empty() ? 0 : c->images.front().Height();
  c->items.clear();
  c->items.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    ControlItem item;
    item.text = texts[i];
    item.image = static_cast<int>(i);
    c->items.push_back(std::move(item));
  }
  c->selection = -1;
  c->topIndex = 0;
  Changed(*c, ControlChange::kItems);
}

void Dialog::EnsureVisible(int id, int index) {
  DialogControl* c = Control(id);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return;
  c->topIndex = index;
  Changed(*c, ControlChange::kScrollTo);
}

int Dialog::InsertTreeItem(int id, const std::string& text, int parentHandle) {
  DialogControl* c = Control(id);
  if (c == nullptr || c->Kind() != ControlKind::kTreeView) return -1;
  // The parent has to exist before its children; -1 makes a root item.
  if (parentHandle != -1 && c->IndexOfHandle(parentHandle) < 0) return -1;
  ControlItem item;
  item.text = text;
  item.parent = parentHandle;
  item.handle = c->nextHandle++;
  // Items are stored flat in the order of insertion and linked by parent handle, so siblings
  // appear in the order they were added.
  c->items.push_back(item);
  Changed(*c, ControlChange::kItems);
  return item.handle;
}

int Dialog::TreeParent(int id, int handle) const {
  const DialogControl* c = Control(id);
  if (c == nullptr) return -1;
  int i = c->IndexOfHandle(handle);
  // Gives -1 for a root item as well as for an unknown handle.
  return i < 0 ? -1 : c->items[static_cast<size_t>(i)].parent;
}

// Direct children only. A walk of the whole tree starts with -1 for the roots and calls this again
// for each handle.
std::vector<int> Dialog::TreeChildren(int id, int parentHandle) const {
  std::vector<int> out;
  const DialogControl* c = Control(id);
  if (c == nullptr) return out;
  for (const ControlItem& item : c->items)
    if (item.parent == parentHandle) out.push_back(item.handle);
  return out;
}

std::string Dialog::TreeItemText(int id, int handle) const {
  const DialogControl* c = Control(id);
  if (c == nullptr) return std::string();
  int i = c->IndexOfHandle(handle);
  return i < 0 ? std::string() : c->items[static_cast<size_t>(i)].text;
}

bool Dialog::SelectTreeItem(int id, int handle) {
  DialogControl* c = Control(id);
  if (c == nullptr || (handle != -1 && c->IndexOfHandle(handle) < 0)) return false;
  // Changes the selection without posting kSelChange; OnUserSelect is the path that notifies.
  c->selection = handle;
  Changed(*c, ControlChange::kSelection);
  return true;
}

void Dialog::SetRange(int id, int min, int max) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  // The limits are stored as given, even with min above max, because OnUserSpin reads the
  // direction from their order. The sorted copies are for std::clamp, which is undefined when its
  // lower bound is above its upper.
  c->rangeMin = min;
  c->rangeMax = max;
  int lo = std::min(min, max), hi = std::max(min, max);
  c->pos = std::clamp(c->pos, lo, hi);
  Changed(*c, ControlChange::kRange);
}

void Dialog::SetPos(int id, int pos) {
  DialogControl* c = Control(id);
  if (c == nullptr) return;
  int lo = std::min(c->rangeMin, c->rangeMax), hi = std::max(c->rangeMin, c->rangeMax);
  c->pos = std::clamp(pos, lo, hi);
  Changed(*c, ControlChange::kPosition);
}

int Dialog::GetPos(int id) const {
  const DialogControl* c = Control(id);
  return c ? c->pos : 0;
}

void Dialog::SetStep(int id, int step) {
  if (DialogControl* c = Control(id)) c->step = step;
}

int Dialog::StepIt(int id) {
  DialogControl* c = Control(id);
  if (c == nullptr) return 0;
  int before = c->pos;
  // The sum is taken in 64 bits so that a position near the int limit cannot overflow. With a
  // range of 0 to 100 and a step of 10, 90 goes to 100 and stays there, while 95 gives 105 and
  // wraps to 5. The old position is returned.
  int64_t next = static_cast<int64_t>(c->pos) + c->step;
  // A progress bar that runs past its end starts again from its beginning.
  if (next > c->rangeMax) next = c->rangeMin + (c->rangeMax > c->rangeMin ? (next - c->rangeMin) % (c->rangeMax - c->rangeMin) : 0);
  if (next < c->rangeMin) next = c->rangeMin;
  c->pos = static_cast<int>(next);
  Changed(*c, ControlChange::kPosition);
  return before;
}

// ---------------------------------------------------------------------------------------------------
// What the user does.

void Dialog::PostNotify(const DialogEvent& e) { Post(kMsgNotify, PackNotify(e), PackNotifyPos(e)); }

// Takes the complete new text of the edit, not a single key. Returns false when the text is
// refused; a text over the limit is cut and accepted.
bool Dialog::OnUserText(int id, const std::string& text) {
  DialogControl* c = Control(id);
  if (!Usable(c) || !c->HasEdit() || (c->tmpl.style & kStyleReadOnly)) return false;
  std::string t = text;
  if (c->tmpl.style & kStyleNumber) {
    // The number-only edit refuses anything but digits.
    for (char ch : t)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  if (c->tmpl.maxLength > 0) {
    std::u32string chars = DecodeUtf8(t);
    if (chars.size() > static_cast<size_t>(c->tmpl.maxLength)) {
      // Cut at the character limit (on a character boundary of the UTF-8 text).
      size_t keep = 0, count = 0;
      // Each turn takes one lead byte and the continuation bytes (10xxxxxx) after it. For "añb"
      // with a limit of 2, keep goes to 1, then to 3 as ñ has two bytes, and the result is "añ".
      while (keep < t.size() && count < static_cast<size_t>(c->tmpl.maxLength)) {
        ++keep;
        while (keep < t.size() && (static_cast<unsigned char>(t[keep]) & 0xC0) == 0x80) ++keep;
        ++count;
      }
      t.resize(keep);
    }
  }
  // The focus moves first, so the kKillFocus of the control left behind is queued ahead of this
  // one's change.
  if (focusId_ != id) OnUserFocus(id);
  if (c->text == t) return true;
  c->text = t;
  // The selection of a combo follows its typed text, and is -1 when no item matches.
  if (c->Kind() != ControlKind::kEdit) c->selection = FindStringExact(id, t);
  Changed(*c, ControlChange::kText);
  PostNotify(DialogEvent{id, Notify::kEditChange, -1, 0, 0});
  return true;
}

bool Dialog::OnUserClick(int id) {
  DialogControl* c = Control(id);
  if (!Usable(c) || !c->IsButtonLike()) return false;
  if (focusId_ != id) OnUserFocus(id);
  if (c->Kind() == ControlKind::kCheckBox) {
    c->check = c->check ? 0 : 1;
    Changed(*c, ControlChange::kCheck);
  } else if (c->Kind() == ControlKind::kRadioButton) {
    // Goes through CheckButton, which reports only the buttons whose state differs, normally the
    // old and the new one.
    for (int other : RadioGroup(id)) CheckButton(other, other == id ? 1 : 0);
  }
  PostNotify(DialogEvent{id, Notify::kClicked, -1, 0, 0});
  return true;
}

bool Dialog::OnUserDoubleClick(int id, int item) {
  DialogControl* c = Control(id);
  if (!Usable(c)) return false;
  if (c->IsButtonLike()) {
    // The first press of a double click is a click.
    OnUserClick(id);
    PostNotify(DialogEvent{id, Notify::kDoubleClicked, -1, 0, 0});
    return true;
  }
  if (!c->HasList()) return false;
  // The double click in a drop-down combo's edit is no list double click; only the simple combo's
  // always-open list reports it.
  if (c->Kind() == ControlKind::kComboDropDown || c->Kind() == ControlKind::kComboDropList) return false;
  if (item >= 0) OnUserSelect(id, item);
  // Reports the selection as it stands after the click, so an item that OnUserSelect refused is
  // not passed on.
  PostNotify(DialogEvent{id, Notify::kDoubleClicked, c->selection, 0, 0});
  return true;
}

bool Dialog::OnUserItemClick(int id, int item) {
  DialogControl* c = Control(id);
  if (!Usable(c) || !c->HasList()) return false;
  // An item below 0 leaves the selection alone, but the click is still posted with that value.
  if (item >= 0) OnUserSelect(id, item);
  PostNotify(DialogEvent{id, Notify::kClicked, item, 0, 0});
  return true;
}

bool Dialog::OnUserRightClick(int id, int item) {
  DialogControl* c = Control(id);
  if (!Usable(c) || !c->HasList()) return false;
  // Selects before notifying, so a handler that asks GetCurSel gets the item under the pointer.
  if (item >= 0) OnUserSelect(id, item);
  PostNotify(DialogEvent{id, Notify::kRightClicked, item, 0, 0});
  return true;
}

bool Dialog::OnUserSelect(int id, int item) {
  DialogControl* c = Control(id);
  if (!Usable(c) || !c->HasList()) return false;
  if (focusId_ != id) OnUserFocus(id);
  if (c->Kind() == ControlKind::kTreeView) {
    // For a tree the item is a handle, for the other lists a position; -1 clears the selection in
    // both.
    if (item != -1 && c->IndexOfHandle(item) < 0) return false;
  } else if (item < -1 || item >= static_cast<int>(c->items.size())) {
    return false;
  }
  // Choosing the selected item again succeeds without a kSelChange.
  if (c->selection == item) return true;
  c->selection = item;
  if ((c->Kind() == ControlKind::kComboDropDown || c->Kind() == ControlKind::kComboSimple) && item >= 0)
    c->text = c->items[static_cast<size_t>(item)].text;
  Changed(*c, ControlChange::kSelection);
  PostNotify(DialogEvent{id, Notify::kSelChange, item, 0, 0});
  return true;
}

bool Dialog::OnUserCheck(int id, int check) {
  DialogControl* c = Control(id);
  if (!Usable(c)) return false;
  // A radio button can be checked but not cleared by the user; it clears when another in its group
  // is chosen.
  if (c->Kind() == ControlKind::kRadioButton) return check ? OnUserClick(id) : false;
  if (c->Kind() != ControlKind::kCheckBox) return false;
  // A box already in the wanted state is not clicked, as OnUserClick toggles and would turn it the
  // wrong way.
  if (c->check == check) return true;
  return OnUserClick(id);
}

bool Dialog::OnUserScroll(int id, int code, int thumbPos) {
  DialogControl* c = Control(id);
  if (!Usable(c) || c->Kind() != ControlKind::kScrollBar) return false;
  // The scroll bar only reports; its owner moves the thumb.
  PostNotify(DialogEvent{id, Notify::kScroll, -1, code, thumbPos});
  return true;
}

bool Dialog::OnUserSpin(int id, int delta) {
  DialogControl* c = Control(id);
  if (!Usable(c) || c->Kind() != ControlKind::kSpin) return false;
  int lo = std::min(c->rangeMin, c->rangeMax), hi = std::max(c->rangeMin, c->rangeMax);
  // A spin whose range runs downwards counts the other way.
  int sign = c->rangeMin > c->rangeMax ? -1 : 1;
  // With a range of 100 to 0, the sign is -1, so a delta of 1 takes 50 to 49. The sum is made in
  // 64 bits and then clamped to the sorted limits.
  int64_t next = static_cast<int64_t>(c->pos) + static_cast<int64_t>(sign) * delta;
  c->pos = static_cast<int>(std::clamp<int64_t>(next, lo, hi));
  Changed(*c, ControlChange::kPosition);
  // The buddy edit shows the new position.
  int buddy = c->tmpl.buddyId;
  // With no buddy named in the template, the control just before the spin takes that part, and is
  // used only if it is an edit. So the order of the template's controls matters here.
  if (buddy == 0) {
    for (size_t i = 1; i < controls_.size(); ++i)
      if (controls_[i].get() == c) buddy = controls_[i - 1]->Id();
  }
  DialogControl* b = Control(buddy);
  if (b && b->Kind() == ControlKind::kEdit) {
    std::string t = std::to_string(c->pos);
    if (b->text != t) {
      b->text = t;
      Changed(*b, ControlChange::kText);
      PostNotify(DialogEvent{buddy, Notify::kEditChange, -1, 0, 0});
    }
  }
  // Queued after the buddy's kEditChange, and sent even when the position was already at its
  // limit.
  PostNotify(DialogEvent{id, Notify::kScroll, -1, kScrollThumbPosition, c->pos});
  return true;
}

bool Dialog::OnUserFocus(int id) {
  DialogControl* c = Control(id);
  if (!Usable(c)) return false;
  if (focusId_ == id) return true;
  // Both notifications are queued, kKillFocus before kSetFocus. When the first is handled,
  // focusId_ already names the new control.
  if (focusId_ != 0) PostNotify(DialogEvent{focusId_, Notify::kKillFocus, -1, 0, 0});
  focusId_ = id;
  if (DialogBackend* backend = GetDialogBackend()) backend->OnFocusChanged(*this, id);
  PostNotify(DialogEvent{id, Notify::kSetFocus, -1, 0, 0});
  return true;
}

// Only records where the focus is. Unlike OnUserFocus it neither calls the backend nor posts
// notifications.
bool Dialog::OnToolkitFocus(int id) {
  DialogControl* c = Control(id);
  if (!Usable(c)) return false;
  focusId_ = id;
  return true;
}

void Dialog::OnUserEnter() {
  if (!IsCreated() || ended_) return;
  // The default button's id replaces OK when there is one; with several, the last in template
  // order wins.
  int id = kIdOk;
  for (const auto& c : controls_)
    if (c->Kind() == ControlKind::kDefaultButton) id = c->Id();
  DialogControl* c = Control(id);
  // A disabled default button does nothing; a dialog without an OK button still takes Enter as OK.
  if (c != nullptr && !Usable(c)) return;
  PostNotify(DialogEvent{id, Notify::kClicked, -1, 0, 0});
}

void Dialog::OnUserClose() {
  if (!IsCreated() || ended_) return;
  // Closing is the same as clicking Cancel, and needs no Cancel button in the template: Dispatch
  // reaches a mapped handler or OnCancel by the id alone.
  PostNotify(DialogEvent{kIdCancel, Notify::kClicked, -1, 0, 0});
}

// Offers an event to OnNotify first, then to the mapped handler, then to the built-in OK and
// Cancel, and stops at the first that takes it. Events still queued after a modal dialog has ended
// are dropped, so a second click on OK does not run OnOK again.
void Dialog::Dispatch(const DialogEvent& e) {
  if (!IsCreated() || (ended_ && modal_)) return;
  if (OnNotify(e)) return;
  auto it = handlers_.find({e.id, static_cast<int>(e.notify)});
  if (it != handlers_.end()) {
    // A copy: the handler may map handlers or end the dialog.
    auto handler = it->second;
    handler(e);
    return;
  }
  if (e.notify == Notify::kClicked) {
    if (e.id == kIdOk) OnOK();
    else if (e.id == kIdCancel) OnCancel();
  }
}

// Enter, Escape and a close request are turned into posted clicks, so they pass through the same
// Dispatch as the mouse. Messages not handled here go on to Window::OnMessage.
bool Dialog::OnMessage(const ::Message& msg, int64_t& result) {
  switch (msg.message) {
    case kMsgNotify:
      Dispatch(UnpackNotify(msg.wParam, msg.lParam));
      result = 0;
      return true;
    case kMsgCommand:
      // A command sent to the dialog acts as a click of that button.
      Dispatch(DialogEvent{CommandIdOf(msg.wParam), Notify::kClicked, -1, 0, 0});
      result = 0;
      return true;
    case kMsgKeyDown:
      if (msg.wParam == static_cast<uint64_t>(kVkReturn)) {
        OnUserEnter();
        result = 0;
        return true;
      }
      if (msg.wParam == static_cast<uint64_t>(kVkEscape)) {
        OnUserClose();
        result = 0;
        return true;
      }
      break;
    case kMsgClose:
      OnUserClose();
      result = 0;
      return true;
    default: break;
  }
  return Window::OnMessage(msg, result);
}
