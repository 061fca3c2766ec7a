/*
 * Converts key bindings between stored records, which hold key codes, and active entries, which
 * hold an index into the key tables. Loading reads the file, or defaults written to the temporary
 * folder, maps codes to indices through a reverse table and fills g_activeHotkeys, from which the
 * menu texts are made. Saving and SetActiveHotkeys go the other way through KeyCodeEntry. One code
 * can mean two keys, and the virtual-key flag tells them apart, so flags and key must travel
 * together. Menus show changed bindings only after RefreshMenuHotkeys has run.
 */
#include "app/hotkeys.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/record_stream.h"
#include "platform/framework.h"
#include "platform/program_state.h"
#include "platform/shell_paths.h"
#include "app/shell.h"

// The key table, in its fixed order: letters, digits, 32 punctuation characters, F1 to F12 and the
// named keys.
const char* const g_keyNames[kKeyCount] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "`", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "~", "!", "@", "#", "$", "%", "^",
    "&", "*", "(", ")", "_", "+", "{", "}", "|", ":", "\"", "<", ">", "?",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Tab", "CapsLock", "BackSpace", "Enter", "Insert", "Delete", "Home", "End", "PageUp",
    "PageDown", "Left", "Right", "Up", "Down",
};

// Parallel to g_keyNames, index by index. Indices 0 to 67 hold character codes and 68 to 94
// virtual-key codes, and the two ranges overlap: 0x25 is both "%" (index 52) and Left (index 91).
// A code alone therefore does not identify a key.
const uint32_t g_keyCodes[kKeyCount] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S',
    'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
    0x60, 0x2D, 0x3D, 0x5B, 0x5D, 0x5C, 0x3B, 0x27, 0x2C, 0x2E, 0x2F, 0x7E, 0x21, 0x40, 0x23, 0x24,
    0x25, 0x5E, 0x26, 0x2A, 0x28, 0x29, 0x5F, 0x2B, 0x7B, 0x7D, 0x7C, 0x3A, 0x22, 0x3C, 0x3E, 0x3F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,
    0x20, 0x09, 0x14, 0x08, 0x0D, 0x2D, 0x2E, 0x24, 0x23, 0x21, 0x22, 0x25, 0x27, 0x26, 0x28,
};

namespace {
constexpr const char* k3 = "\t\t\t";
constexpr const char* k2 = "\t\t";
constexpr const char* k1 = "\t";
constexpr const char* k0 = "";
}  // namespace

// Parallel to g_keyNames as well: the tabs that go with each name, fewer for some longer ones. "A"
// has three, "F10" two and "BackSpace" none.
const char* const g_keyNamePadding[kKeyCount] = {
    // A to Z, the digits and the 32 characters
    k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3,
    k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3,
    k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3, k3,
    // F1 to F12
    k3, k3, k3, k3, k3, k3, k3, k3, k3, k2, k2, k2,
    // Space, Tab, CapsLock, BackSpace, Enter, Insert, Delete, Home, End, PageUp, PageDown
    k1, k2, k0, k0, k2, k2, k1, k2, k2, k1, k0,
    // Left, Right, Up, Down
    k2, k2, k3, k2,
};

// The key of each entry is an index into the key tables, not a code; a loaded binding whose code
// matches no key stays in the list with kNoKey.
std::vector<HotkeyEntry> g_activeHotkeys;
// Mirrors g_activeHotkeys.size(); every change of the vector has to update it too.
int g_activeHotkeyCount = 0;

namespace {

// Pairs of old and new command id. The two number ranges overlap, so the mapping may be applied
// only once: 2785 becomes 4004, but 4004 is itself an old id, and a second pass would turn it into
// 3441.
constexpr HotkeyRemap kRemapPairs[] = {
    {2933, 9120}, {2932, 9100}, {4082, 1100}, {2785, 4004}, {2548, 4103}, {2786, 4005}, {2790, 4002},
    {2547, 4102}, {2783, 4000}, {2787, 4006}, {2546, 4101}, {4077, 4003}, {2545, 4100}, {2791, 4001},
    {4072, 4011}, {4058, 4010}, {2845, 7034}, {2846, 7035}, {2844, 7032}, {2847, 7036}, {2842, 7030},
    {4076, 7033}, {2843, 7031}, {2800, 7021}, {2912, 7100}, {2796, 7004}, {2945, 7103}, {2797, 7005},
    {4032, 7023}, {2794, 7002}, {3022, 7104}, {2799, 7020}, {4034, 7106}, {2913, 7101}, {2801, 7022},
    {2914, 7102}, {2798, 7006}, {2793, 7000}, {2983, 7011}, {4075, 7003}, {3023, 7105}, {2795, 7001},
    {4061, 7040}, {4059, 7010}, {2825, 6000}, {4070, 6001}, {2936, 6101}, {4053, 6004}, {4073, 6005},
    {2827, 6006}, {4074, 6007}, {2829, 6009}, {2826, 6002}, {4071, 6003}, {2828, 6008}, {2942, 6100},
    {2830, 6010}, {2878, 2000}, {2013, 3102}, {2011, 3101}, {2941, 3105}, {2012, 3104}, {2010, 3100},
    {2978, 3103}, {4016, 4005}, {4092, 9023}, {4089, 9020}, {4091, 9022}, {4090, 9021}, {2926, 1004},
    {3019, 1003}, {2865, 1000}, {3007, 1002}, {2976, 1001}, {4018, 2400}, {2551, 5102}, {2550, 5103},
    {2984, 5104}, {2549, 5101}, {3010, 3001}, {4057, 1200}, {2875, 2002}, {4049, 2100}, {4045, 2200},
    {4084, 1102}, {4068, 1103}, {2949, 2600}, {4062, 2601}, {3015, 9300}, {2973, 9003}, {40037, 9005},
    {2968, 9001}, {2975, 9002}, {40036, 9004}, {2971, 9000}, {2940, 9030}, {2961, 9121}, {2974, 9110},
    {2979, 9111}, {2939, 9031}, {2958, 9032}, {2771, 3610}, {2992, 3614}, {2977, 3613}, {2769, 3611},
    {4093, 3617}, {2955, 3615}, {2768, 3600}, {2934, 3601}, {4022, 3602}, {2770, 3612}, {2959, 3616},
    {4017, 2401}, {4051, 2202}, {4054, 2300}, {4085, 1101}, {4052, 2203}, {4055, 2301}, {4083, 2500},
    {4050, 2101}, {4046, 2201}, {2960, 3002}, {2944, 9010}, {2925, 8100}, {2981, 8011}, {2980, 8010},
    {2946, 8120}, {2802, 8000}, {2919, 8123}, {2805, 8004}, {4035, 8124}, {2917, 8101}, {4033, 8005},
    {2915, 8006}, {2918, 8102}, {2804, 8002}, {2803, 8001}, {2982, 8012}, {2966, 8121}, {2920, 8122},
    {2861, 8110}, {2862, 8111}, {2868, 8112}, {4060, 8003}, {2877, 2004}, {3013, 10000}, {4031, 3509},
    {4026, 3504}, {4029, 3507}, {4028, 3506}, {4069, 3500}, {4023, 3501}, {4025, 3503}, {4030, 3508},
    {4024, 3502}, {4027, 3505}, {2879, 2001}, {2876, 2003}, {4037, 3204}, {2956, 3000}, {4036, 3206},
    {2151, 3421}, {2152, 3422}, {2153, 3423}, {2150, 3420}, {2891, 3300}, {2020, 3201}, {2889, 3310},
    {2890, 3311}, {4038, 3205}, {2131, 3401}, {2132, 3402}, {2133, 3403}, {2130, 3400}, {2888, 3200},
    {2897, 3440}, {2886, 3202}, {2160, 3430}, {2161, 3431}, {2887, 3203}, {4004, 3441}, {2962, 3413},
    {2904, 3412}, {2140, 3410}, {4086, 3414}, {2141, 3411}, {3009, 9200}, {4014, 5002}, {4016, 5010},
    {4012, 5000}, {4015, 5003}, {4013, 5001}, {4003, 5105}, {4087, 3415},
};
static_assert(std::size(kRemapPairs) == 194);

struct DefaultBinding {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};
// Keys are stored here as codes, in the form the file has, not as indices.
constexpr DefaultBinding kDefaultBindings[32] = {
    {9, 0x4E, 57600}, {9, 0x4F, 57601}, {9, 0x53, 57603}, {1, 0x42, 1002},  {9, 0x5A, 57643},
    {9, 0x59, 57644}, {1, 0x2E, 2000},  {1, 0x5A, 3002},  {1, 0x57, 3101},  {1, 0x51, 3100},
    {1, 0x45, 3102},  {1, 0x41, 3103},  {1, 0x53, 3104},  {1, 0x44, 3105},  {1, 0x46, 3201},
    {1, 0x52, 3202},  {1, 0x54, 3203},  {1, 0x4B, 3204},  {1, 0x4C, 3205},  {1, 0x4D, 3206},
    {0, 0x33, 3200},  {1, 0x20, 3600},  {9, 0x26, 4100},  {9, 0x28, 4103},  {9, 0x25, 4102},
    {9, 0x27, 4101},  {5, 0x26, 5101},  {5, 0x28, 5102},  {5, 0x25, 5103},  {5, 0x27, 5104},
    {1, 0x70, 57667}, {5, 0x70, 57669},
};

// Appends the lowest byte first, whatever the machine's own byte order: 57600 (0xE100) in two
// bytes gives 00 E1.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> BuildDefaultBlock() {
  std::vector<uint8_t> block(kHotkeyMagic, kHotkeyMagic + kHotkeyMagicLength);
  // The count must equal the number of rows in kDefaultBindings, and the field widths below must
  // match what ReadHotkeyRecords reads: 1 + 2 + 2 bytes a record.
  PutLe(block, 32, 4);
  for (const DefaultBinding& b : kDefaultBindings) {
    PutLe(block, b.flags, 1);
    PutLe(block, b.key, 2);
    PutLe(block, b.command, 2);
  }
  return block;
}

// The reverse lookup: the character half (0 to 255) and the virtual-key half (256 to 511); later keys
// overwrite earlier ones with the same code.
std::array<uint16_t, 512> BuildReverseTable() {
  std::array<uint16_t, 512> table;
  table.fill(kNoKey);
  for (int i = 0; i < kKeyCount; ++i) {
    uint32_t code = g_keyCodes[i] & 0xFF;
    // Every key enters the virtual-key half, and the overwriting settles clashes in favour of the
    // named keys: 0x2D is first set to "-" (index 37), then to Insert (index 85).
    table[256 + code] = static_cast<uint16_t>(i);
    // Only the first 68 keys have character codes; without this limit Insert would replace "-" in
    // the character half too.
    if (i < 68) table[code] = static_cast<uint16_t>(i);
  }
  return table;
}

// Command ids above 32767 come out of the signed read as negative numbers, 57600 as -7936; the
// cast restores them.
uint16_t ReadU16() { return static_cast<uint16_t>(ReadI16()); }

// Null while there is no application object or no main frame, so callers have to test the result.
MainFrame* TheMainFrame() {
  Application* app = Application::Current();
  return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

std::span<const uint8_t> DefaultHotkeyBlock() {
  // Built on the first call and kept for the life of the program, so the returned span stays
  // valid.
  static const std::vector<uint8_t> block = BuildDefaultBlock();
  return block;
}

std::span<const HotkeyRemap> HotkeyRemapTable() { return kRemapPairs; }

uint16_t RemapOldCommand(uint16_t command) {
  // The first matching pair decides, so the order of the rows counts: 4016 appears twice and
  // becomes 4005. An id without a pair is returned unchanged.
  for (const HotkeyRemap& pair : kRemapPairs) {
    if (pair.oldId == command) return pair.newId;
  }
  return command;
}

// Turns a key index into its code; the input must not already be converted. "A" (index 0) becomes
// 0x41, which is 65, and a second call would take that for the index of "<".
HotkeyEntry KeyCodeEntry(const HotkeyEntry& indexed) {
  HotkeyEntry out = indexed;
  // An index outside the table, kNoKey included, is handed back as it came, which avoids reading
  // past g_keyCodes.
  if (indexed.key >= kKeyCount) return out;
  out.key = static_cast<uint16_t>(g_keyCodes[indexed.key] & 0xFFFF);
  const bool modified = (indexed.flags & (kAccelControl | kAccelShift | kAccelAlt)) != 0;
  // Letters and the keys from F1 on are always virtual keys, digits only together with Ctrl, Shift
  // or Alt. A plain "3" thus stays a character, while Ctrl+3 is matched as a key; punctuation is
  // left as it is.
  if (indexed.key < 26 || indexed.key >= 68 || (indexed.key < 36 && modified)) out.flags |= kAccelVirtualKey;
  return out;
}

uint16_t KeyIndexFromCode(uint8_t flags, uint16_t code) {
  static const std::array<uint16_t, 512> table = BuildReverseTable();
  // Keeps the lookup inside its half of the table: a larger code would run from the character half
  // into the virtual-key half, or past the end.
  if (code > 255) return kNoKey;
  return table[((flags & kAccelVirtualKey) ? 256 : 0) + code];
}

bool ReadHotkeyRecords(RecordStream& file, HotkeyFileRecords& out) {
  out = HotkeyFileRecords();
  // ReadBytes, ReadI32 and the other readers take no stream argument and work on the current one,
  // so the file has to be made current first.
  CurrentStreamGuard guard(&file);
  char magic[kHotkeyMagicLength];
  if (ReadBytes(magic, kHotkeyMagicLength) != kHotkeyMagicLength) return false;
  if (std::memcmp(magic, kHotkeyMagic, kHotkeyMagicLength) == 0) {
    out.oldMagic = false;
  } else if (std::memcmp(magic, kOldHotkeyMagic, kHotkeyMagicLength) == 0) {
    out.oldMagic = true;
  } else {
    return false;
  }
  out.count = ReadI32();
  // A file with a valid magic and no records is still accepted: the result is true with an empty
  // list, unlike a wrong magic.
  if (StreamAtEnd() || out.count <= 0) return true;
  // Only the records the file holds are read: a count beyond them would name records that are not
  // there.
  int64_t present = StreamBytesLeft() / 5;
  // With a count of 10 and 17 bytes left, 17 / 5 gives 3 records and the last 2 bytes are ignored.
  // The count field keeps the file's 10, so loops should go by records.size().
  int64_t n = std::min<int64_t>(out.count, present);
  out.records.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    HotkeyEntry e;
    e.flags = ReadU8();
    e.key = ReadU16();
    e.command = ReadU16();
    // Old ids are translated while reading, so callers see only the new numbering and need not
    // look at oldMagic.
    if (out.oldMagic) e.command = RemapOldCommand(e.command);
    out.records.push_back(e);
  }
  return true;
}

std::vector<HotkeyEntry> IndexedHotkeys(const std::vector<HotkeyEntry>& records) {
  std::vector<HotkeyEntry> out = records;
  // The flags are needed to choose the half of the reverse table. Entries are not dropped when no
  // key matches, so positions stay the same as in the records.
  for (HotkeyEntry& e : out) e.key = KeyIndexFromCode(e.flags, e.key);
  return out;
}

void WriteHotkeyRecords(RecordStream& file, std::span<const HotkeyEntry> entries) {
  CurrentStreamGuard guard(&file);
  // Must leave out the same entries as the loop below, or the stored count would not match the
  // records that follow.
  int32_t count = static_cast<int32_t>(
      std::count_if(entries.begin(), entries.end(), [](const HotkeyEntry& e) { return e.key != kNoKey; }));
  // The current magic is always written, so the entries must already carry new command ids;
  // reading them back does no remapping.
  WriteBytes(kHotkeyMagic, kHotkeyMagicLength);
  WriteI32(count);
  for (const HotkeyEntry& indexed : entries) {
    if (indexed.key == kNoKey) continue;
    HotkeyEntry e = KeyCodeEntry(indexed);
    WriteU8(e.flags);
    WriteI16(static_cast<int16_t>(e.key));
    WriteI16(static_cast<int16_t>(e.command));
  }
}

bool WriteHotkeyFile(const std::string& path, std::span<const HotkeyEntry> entries) {
  return WriteFileWhole(path, [&] { WriteHotkeyRecords(*GetCurrentStream(), entries); });
}

void WriteDefaultHotkeys(RecordStream& file) {
  std::span<const uint8_t> block = DefaultHotkeyBlock();
  file.WriteRaw(block.data(), static_cast<int64_t>(block.size()));
}

void SetActiveHotkeys(std::vector<HotkeyEntry> entries) {
  std::vector<HotkeyEntry> accelerators;
  accelerators.reserve(entries.size());
  for (HotkeyEntry& e : entries) {
    accelerators.push_back(KeyCodeEntry(e));
    // KeyCodeEntry may have added the virtual-key flag; copying it back keeps the active entry in
    // step with its accelerator, while its key remains an index.
    e.flags = accelerators.back().flags;
  }
  g_activeHotkeys = std::move(entries);
  g_activeHotkeyCount = static_cast<int>(g_activeHotkeys.size());
  // Without a main frame the active table is still replaced; only the accelerators are not set.
  if (MainFrame* frame = TheMainFrame()) frame->SetAccelerators(AcceleratorTable(std::move(accelerators)));
}

void LoadHotkeysFrom(const std::string& programFolder, const std::string& tempFolder) {
  // The file name is appended directly, so both folder arguments must end with a separator.
  FileRecordStream file(programFolder + "hotkeys", "rb");
  std::unique_ptr<FileRecordStream> fallback;
  RecordStream* source = &file;
  // The defaults stand in only when the program folder's file cannot be opened. They are written
  // out and read back, so they pass through the same parser as a user's file.
  if (!file.IsOpen()) {
    if (tempFolder.empty()) return;
    const std::string path = tempFolder + "hotkeys";
    if (!WriteFileWhole(path, [] { WriteDefaultHotkeys(*GetCurrentStream()); })) return;
    fallback = std::make_unique<FileRecordStream>(path, "rb");
    if (!fallback->IsOpen()) return;
    source = fallback.get();
  }
  HotkeyFileRecords read;
  // Returning before the clear keeps the bindings now in force when the file is not a hotkey file.
  if (!ReadHotkeyRecords(*source, read)) return;
  g_activeHotkeys.clear();
  g_activeHotkeyCount = 0;
  if (read.records.empty()) return;
  // The records go to the accelerator table as read (the flags as stored) and to the active table
  // with key indices.
  g_activeHotkeys = IndexedHotkeys(read.records);
  g_activeHotkeyCount = static_cast<int>(g_activeHotkeys.size());
  if (MainFrame* frame = TheMainFrame()) frame->SetAccelerators(AcceleratorTable(read.records));
}

void LoadHotkeys() {
  std::string temp = PrivateTempDirectory();
  // An empty folder is passed on as empty, which turns the fallback off; adding the slash
  // regardless would place the file in the root folder.
  LoadHotkeysFrom(GetProgramDirectory(), temp.empty() ? std::string() : temp + "/");
}

void LoadAndShowHotkeys() {
  // Loading comes first because the menu texts are made from g_activeHotkeys.
  LoadHotkeys();
  RefreshMenuHotkeys();
}

std::string HotkeyText(int command) {
  // The first usable binding of the command supplies the text, even if others follow. An entry for
  // 57600 with the control flag and index 13 gives "Ctrl+N"; a command without a binding gives an
  // empty string.
  for (const HotkeyEntry& e : g_activeHotkeys) {
    // A binding read from a file with a code no key of the table has cannot be named.
    if (e.command != command || e.key >= kKeyCount) continue;
    std::string text;
    if (e.flags & kAccelControl) text += "Ctrl+";
    if (e.flags & kAccelShift) text += "Shift+";
    text += g_keyNames[e.key];
    return text;
  }
  return std::string();
}

// The range includes both ends, so sixteen ids are passed over along with the separators and keep
// their texts untouched.
bool IsMenuWalkSkipped(int id) { return id == Menu::kSeparatorId || (id >= 57616 && id <= 57631); }

void AppendHotkeysToMenu(Menu& menu) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    const int id = menu.GetItemId(pos);
    if (IsMenuWalkSkipped(id)) continue;
    std::string text = menu.GetItemText(pos);
    if (text.empty()) continue;
    // A popup has no command of its own; its entries are handled by recursion and its title is not
    // changed.
    if (id == Menu::kPopupId) {
      if (Menu* sub = menu.GetSubMenu(pos)) AppendHotkeysToMenu(*sub);
      continue;
    }
    size_t tab = text.find('\t');
    // Cuts off the hotkey of an earlier pass, so repeated refreshes do not pile up: "Open\tCtrl+O"
    // is reduced to "Open" before the present key is added, and an unbound command loses its old
    // one. A text that begins with a tab is left whole instead of being emptied.
    if (tab != std::string::npos && tab > 0) text.resize(tab);
    std::string hotkey = HotkeyText(id);
    if (!hotkey.empty()) text += "\t" + hotkey;
    menu.ModifyItem(pos, id, text);
  }
}

void RefreshMenuHotkeys() {
  MainFrame* frame = TheMainFrame();
  if (frame == nullptr || frame->GetMenuBar() == nullptr) return;
  AppendHotkeysToMenu(*frame->GetMenuBar());
  // The bar is redrawn once, after the whole menu tree has its new texts.
  frame->DrawMenuBar();
}

void ResetHotkeys() {
  g_activeHotkeys.clear();
  g_activeHotkeyCount = 0;
}

namespace {
// Only the initializer's side effect matters: it registers ResetHotkeys during static
// initialization, and nothing reads the value.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetHotkeys);
}  // namespace
