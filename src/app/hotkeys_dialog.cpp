#include "app/hotkeys_dialog.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/dialog_files.h"
#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/record_stream.h"
#include "platform/framework.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/menu.h"
#include "platform/utf8.h"
#include "tools/kit/tool_services.h"

std::vector<HotkeyEntry> g_workingHotkeys;
int g_workingHotkeyCount = 0;

namespace {

constexpr char kHotkeyFilesFilter[] = "Orvanite Hotkey Files (*.hky)|*.hky|All Files (*.*)|*.*|";
constexpr char kHotkeysFileFilter[] = "Orvanite Hotkeys File (*.hky)|*.hky|All Files (*.*)|*.*|";
constexpr char kTextFileFilter[] = "Text File (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr char kPopupPathSeparator[] = " - \t";

// Each file button keeps its filter choice for the rest of the run.
int g_loadFilterIndex = 1;
int g_saveFilterIndex = 1;
int g_textFilterIndex = 1;

MainFrame* TheMainFrame() {
  Application* app = Application::Current();
  return app ? app->GetMainFrame() : nullptr;
}

const Menu* TheMenuBar() {
  MainFrame* frame = TheMainFrame();
  return frame ? frame->GetMenuBar() : nullptr;
}

bool IsListed(const Menu& menu, int pos) {
  return !IsMenuWalkSkipped(menu.GetItemId(pos)) && !menu.GetItemText(pos).empty();
}

// The first row of `table` that binds the command to a key of the table; flags 0 and no key when
// there is none. A file's record with a code no key has binds nothing the dialog can show or keep.
HotkeyEntry FirstBinding(const std::vector<HotkeyEntry>& table, int command) {
  for (const HotkeyEntry& e : table) {
    if (e.command == command && e.key < kKeyCount) return e;
  }
  return HotkeyEntry{0, kNoKey, static_cast<uint16_t>(command)};
}

std::string Tabs(size_t n) { return std::string(n, '\t'); }

// The width of a piece of a line of the list in the list's font, as the list measures it.
TextWidthFn ListTextWidth(const Dialog& d) {
  return [font = d.ControlFont(kHotkeyListId)](std::string_view text) { return PlainTextWidth(text, font); };
}

// The text list is 8-bit text: one byte per character, "?" for what a byte cannot hold, and each
// line ends in CR LF.
std::string ToTextFileBytes(const std::string& text) {
  std::string out;
  for (char32_t c : DecodeUtf8(text)) {
    if (c == '\n') out += "\r\n";
    else out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return out;
}

}  // namespace

std::string CleanMenuLabel(std::string_view text) {
  std::string out;
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    // The look-ahead stays within the text: a label ending in "(&" has no group to skip.
    if (i + 3 < n && text[i] == '(' && text[i + 1] == '&' && text[i + 3] == ')') {
      i += 4;
      if (i >= n) break;
    }
    if (i < n && text[i] == '&') ++i;
    if (i >= n || text[i] == '\t') break;
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

int CountMenuCommands(const Menu& menu) {
  int count = 0;
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (!IsListed(menu, pos)) continue;
    ++count;
    if (const Menu* sub = menu.GetSubMenu(pos)) count += CountMenuCommands(*sub);
  }
  return count;
}

namespace {
// The stops a text starting at a stop covers before the tab after it: a tab goes to the next stop.
int StopsCovered(const TextWidthFn& width, std::string_view text, int stopPixels) {
  return width(text) / std::max(1, stopPixels);
}
// The text and the tabs that take the pen from its column at stop `at` to the next column at `next`.
std::string Padded(const TextWidthFn& width, std::string_view text, int at, int next, int stopPixels) {
  return std::string(text) + Tabs(static_cast<size_t>(std::max(1, next - at - StopsCovered(width, text, stopPixels))));
}
}  // namespace

HotkeyListColumns MeasureHotkeyListColumns(const TextWidthFn& width, int stopPixels) {
  int widestKey = 0;
  for (const char* name : g_keyNames) widestKey = std::max(widestKey, StopsCovered(width, name, stopPixels));
  HotkeyListColumns c;
  c.shift = std::max(2, StopsCovered(width, "Ctrl", stopPixels) + 1);
  c.key = c.shift + std::max(3, StopsCovered(width, " Shift", stopPixels) + 1);
  c.rule = c.key + std::max(4, widestKey + 1);
  return c;
}

std::string HotkeyListLine(const HotkeyEntry& row, const std::string& path, const HotkeyListColumns& columns,
                           const TextWidthFn& width, int stopPixels) {
  std::string line = Padded(width, (row.flags & kAccelControl) ? "Ctrl" : "", 0, columns.shift, stopPixels);
  line += Padded(width, (row.flags & kAccelShift) ? " Shift" : "", columns.shift, columns.key, stopPixels);
  line += Padded(width, row.key < kKeyCount ? g_keyNames[row.key] : "", columns.key, columns.rule, stopPixels);
  return line + "|\t" + path;
}

// ---- The Hotkey dialog

DialogTemplate HotkeyDialogTemplate() {
  DialogTemplate t;
  t.id = kHotkeyDialogId;
  t.caption = "Hotkeys";
  t.cx = 149;
  t.cy = 45;
  t.Add(ControlKind::kComboDropList, kHotkeyKeyComboId, "", 13, 8, 67, 120, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kCheckBox, kHotkeyCtrlId, "Ctrl", 14, 28, 30, 10, kStyleTabStop);
  t.Add(ControlKind::kCheckBox, kHotkeyShiftId, "Shift", 50, 28, 30, 10, kStyleTabStop);
  AddOkCancelButtonsStacked(t, 92, 7, 17);
  return t;
}

CHotkeyDialog::CHotkeyDialog() : Dialog(HotkeyDialogTemplate()) {}

bool CHotkeyDialog::OnInitDialog() {
  SetDialogTexts(*this, 31600, {{kIdOk, 1}, {kIdCancel, 2}});
  ResetContent(kHotkeyKeyComboId);
  for (const char* name : g_keyNames) AddString(kHotkeyKeyComboId, name);
  // The data exchange selects the key, so the names must be in the list first.
  return Dialog::OnInitDialog();
}

void CHotkeyDialog::DoDataExchange(DataExchange& dx) {
  dx.Check(kHotkeyCtrlId, ctrl);
  dx.Check(kHotkeyShiftId, shift);
  dx.ComboIndex(kHotkeyKeyComboId, keyIndex);
}

// ---- The Hotkeys dialog

DialogTemplate HotkeysDialogTemplate() {
  DialogTemplate t;
  t.id = kHotkeysDialogId;
  t.caption = "Hotkeys";
  t.cx = 375;
  t.cy = 317;
  t.Add(ControlKind::kStatic, kHotkeyKeysCaptionId, "Hotkeys", 31, 7, 100, 8);
  t.Add(ControlKind::kStatic, kHotkeyCommandsCaptionId, "Commands", 205, 7, 100, 8);
  t.Add(ControlKind::kListBox, kHotkeyListId, "", 7, 16, 361, 260, kStyleTabStop | kStyleNotify | kStyleBorder);
  t.Add(ControlKind::kPushButton, kDefineHotkeyId, "Define Hotkey", 7, 280, 71, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kRemoveHotkeyId, "Remove Hotkey", 7, 296, 71, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kLoadHotkeyFileId, "Load Hotkey File", 93, 280, 86, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kSaveHotkeyFileId, "Save Hotkey File", 181, 280, 86, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kSaveHotkeysAsTextId, "Save Hotkeys As Text File", 93, 296, 174, 14,
        kStyleTabStop);
  AddOkCancelButtonsStacked(t, 318, 280, 16, 50, 14, false);
  return t;
}

CHotkeysDialog::CHotkeysDialog() : Dialog(HotkeysDialogTemplate()) {
  g_workingHotkeys.clear();
  g_workingHotkeyCount = 0;
  MapNotify(kHotkeyListId, Notify::kDoubleClicked, [this](const DialogEvent&) { DefineHotkey(); });
  MapClick(kDefineHotkeyId, [this] { DefineHotkey(); });
  MapClick(kRemoveHotkeyId, [this] { RemoveHotkey(); });
  MapClick(kLoadHotkeyFileId, [this] { LoadHotkeyFile(); });
  MapClick(kSaveHotkeyFileId, [this] { SaveHotkeyFile(); });
  MapClick(kSaveHotkeysAsTextId, [this] { SaveHotkeysAsText(); });
}

CHotkeysDialog::~CHotkeysDialog() {
  g_workingHotkeys.clear();
  g_workingHotkeys.shrink_to_fit();
  g_workingHotkeyCount = 0;
}

bool CHotkeysDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31600,
                 {{kHotkeyKeysCaptionId, 31601}, {kHotkeyCommandsCaptionId, 31602}, {kDefineHotkeyId, 31603},
                  {kRemoveHotkeyId, 31604}, {kLoadHotkeyFileId, 31605}, {kSaveHotkeyFileId, 31606},
                  {kSaveHotkeysAsTextId, 31607}, {kIdOk, 1}, {kIdCancel, 2}});
  SetTabStops(kHotkeyListId, {10});
  stopPixels_ = DialogUnitsToPixelsX(DefaultDialogBaseUnits(), 10);
  columns_ = MeasureHotkeyListColumns(ListTextWidth(*this), stopPixels_);

  g_workingHotkeys.clear();
  paths_.clear();
  ResetContent(kHotkeyListId);
  if (const Menu* bar = TheMenuBar()) {
    g_workingHotkeys.reserve(static_cast<size_t>(CountMenuCommands(*bar)));
    ListMenuCommands(*bar, std::string());
  }
  g_workingHotkeyCount = static_cast<int>(g_workingHotkeys.size());
  SetCurSel(kHotkeyListId, 0);
  return true;
}

void CHotkeysDialog::ListMenuCommands(const Menu& menu, const std::string& prefixIn) {
  std::string prefix = prefixIn;
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (!IsListed(menu, pos)) continue;
    const std::string path = prefix + CleanMenuLabel(menu.GetItemText(pos));
    if (const Menu* sub = menu.GetSubMenu(pos)) {
      ListMenuCommands(*sub, path + kPopupPathSeparator);
    } else {
      HotkeyEntry row = FirstBinding(g_activeHotkeys, menu.GetItemId(pos));
      g_workingHotkeys.push_back(row);
      paths_.push_back(path);
      AddString(kHotkeyListId, LineOf(row, path));
    }
    if (pos == 0) {
      // The rest of the menu stands indented under its first line instead of repeating the path:
      // the prefix as wide as the list draws it, in tab stops.
      const int width = TabbedTextWidth(prefix, stopPixels_, ControlFont(kHotkeyListId));
      prefix = Tabs(static_cast<size_t>(width / stopPixels_));
    }
  }
}

void CHotkeysDialog::WriteMenuHotkeys(const Menu& menu, std::string& out, const std::string& prefixIn) const {
  std::string prefix = prefixIn;
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (!IsListed(menu, pos)) continue;
    const std::string path = prefix + CleanMenuLabel(menu.GetItemText(pos));
    if (const Menu* sub = menu.GetSubMenu(pos)) {
      WriteMenuHotkeys(*sub, out, path + kPopupPathSeparator);
    } else {
      HotkeyEntry row = FirstBinding(g_workingHotkeys, menu.GetItemId(pos));
      std::string line = (row.flags & kAccelControl) ? "Ctrl\t" : "\t";
      line += (row.flags & kAccelShift) ? " Shift\t" : "\t";
      if (row.key < kKeyCount) line += g_keyNames[row.key];
      line += "\t\t|\t" + path + "\n";
      out += line;
    }
    if (pos == 0) prefix = Tabs(DecodeUtf8(prefix).size() / 4);
  }
}

std::string CHotkeysDialog::LineOf(const HotkeyEntry& row, const std::string& path) const {
  return HotkeyListLine(row, path, columns_, ListTextWidth(*this), stopPixels_);
}

void CHotkeysDialog::RebuildLine(int row, bool select) {
  DeleteString(kHotkeyListId, row);
  InsertString(kHotkeyListId, row,
               LineOf(g_workingHotkeys[static_cast<size_t>(row)], paths_[static_cast<size_t>(row)]));
  if (select) SetCurSel(kHotkeyListId, row);
}

void CHotkeysDialog::DefineHotkey() {
  if (g_workingHotkeys.empty()) return;
  int row = GetCurSel(kHotkeyListId);
  if (row < 0 || row >= static_cast<int>(g_workingHotkeys.size())) row = 0;
  HotkeyEntry& entry = g_workingHotkeys[static_cast<size_t>(row)];
  CHotkeyDialog dialog;
  dialog.ctrl = (entry.flags & kAccelControl) ? 1 : 0;
  dialog.shift = (entry.flags & kAccelShift) ? 1 : 0;
  dialog.alt = (entry.flags & kAccelAlt) ? 1 : 0;
  dialog.keyIndex = entry.key < kKeyCount ? entry.key : -1;
  if (dialog.DoModal(this) != kIdOk || dialog.keyIndex < 0 || dialog.keyIndex >= kKeyCount) return;
  // The virtual-key flag is left to the key-code rule when the set is written.
  entry.flags = static_cast<uint8_t>((dialog.ctrl ? kAccelControl : 0) | (dialog.shift ? kAccelShift : 0) |
                                     (dialog.alt ? kAccelAlt : 0));
  entry.key = static_cast<uint16_t>(dialog.keyIndex);
  RebuildLine(row, true);
}

void CHotkeysDialog::RemoveHotkey() {
  int row = GetCurSel(kHotkeyListId);
  if (row < 0 || row >= static_cast<int>(g_workingHotkeys.size())) return;
  g_workingHotkeys[static_cast<size_t>(row)].flags = 0;
  g_workingHotkeys[static_cast<size_t>(row)].key = kNoKey;
  RebuildLine(row, true);
}

void CHotkeysDialog::LoadHotkeyFile() {
  HotkeyFileRecords read;
  if (!ReadPromptedFile(g_loadFilterIndex, kHotkeyFilesFilter,
                        [&](FileRecordStream& file) { return ReadHotkeyRecords(file, read); }))
    return;
  const std::vector<HotkeyEntry> loaded = IndexedHotkeys(read.records);
  for (size_t row = 0; row < g_workingHotkeys.size(); ++row) {
    HotkeyEntry found = FirstBinding(loaded, g_workingHotkeys[row].command);
    g_workingHotkeys[row].flags = found.flags;
    g_workingHotkeys[row].key = found.key;
    RebuildLine(static_cast<int>(row), false);
  }
}

void CHotkeysDialog::SaveHotkeyFile() {
  WritePromptedFile(g_saveFilterIndex, kHotkeysFileFilter,
                    [](const std::string& path) { return WriteHotkeyFile(path, g_workingHotkeys); });
}

void CHotkeysDialog::SaveHotkeysAsText() {
  WritePromptedFile(g_textFilterIndex, kTextFileFilter, [this](const std::string& path) {
    std::string text = "Orvanite Hotkey List\n====================\n\n";
    if (const Menu* bar = TheMenuBar()) WriteMenuHotkeys(*bar, text, std::string());
    const std::string bytes = ToTextFileBytes(text);
    return WriteFileWhole(path, [&] { WriteBytes(bytes.data(), static_cast<int>(bytes.size())); });
  });
}

void CHotkeysDialog::OnOK() {
  EndDialog(kIdOk);
  std::vector<HotkeyEntry> active;
  std::set<int> listed;
  for (const HotkeyEntry& row : g_workingHotkeys) {
    listed.insert(row.command);
    if (row.key != kNoKey) active.push_back(row);
  }
  // Bindings of commands that have no line here (items not on the menu bar this run) are not the
  // user's to edit in this dialog: they stay, after the listed ones.
  for (const HotkeyEntry& e : g_activeHotkeys) {
    if (!listed.count(e.command) && e.key != kNoKey) active.push_back(e);
  }
  // With no binding left, none stays in force and the file says so too, so that removed bindings
  // neither keep firing nor come back at the next start.
  SetActiveHotkeys(std::move(active));
  RefreshMenuHotkeys();
  if (!WriteHotkeyFile(GetProgramDirectory() + "hotkeys", g_activeHotkeys)) ShowWriteFailure();
}

void HotkeysCommand() {
  CHotkeysDialog dialog;
  if (dialog.DoModal() == kIdOk && g_activeHotkeyCount > 0) ReturnToPickTool();
}

void ResetHotkeysDialog() {
  g_loadFilterIndex = 1;
  g_saveFilterIndex = 1;
  g_textFilterIndex = 1;
  g_workingHotkeys.clear();
  g_workingHotkeyCount = 0;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetHotkeysDialog);
}  // namespace
