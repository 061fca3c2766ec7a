// Window messages, key codes and modifier flags. The numbers are the classic desktop values, since
// hotkey files and the program's handlers store and compare them as numbers.
#pragma once

#include <cstdint>

class Window;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle in pixels, y down; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Edges included on every side (as toolbar hit tests use them).
  bool ContainsInclusive(Point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect United(const Rect& o) const;
  Rect Intersected(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Message numbers.
enum : uint32_t {
  kMsgNull = 0x0000,
  kMsgCreate = 0x0001,
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,
  kMsgSize = 0x0005,
  kMsgActivate = 0x0006,
  kMsgSetFocus = 0x0007,
  kMsgKillFocus = 0x0008,
  kMsgEnable = 0x000A,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgEraseBackground = 0x0014,
  kMsgShowWindow = 0x0018,
  kMsgSetCursor = 0x0020,
  // Presses on the toolkit's own parts of the main window (menu bar, title bars): wParam the key
  // flags, lParam the backend's token for the press. Pre-translation sees them first; unhandled, the
  // backend lets the toolkit have the press.
  kMsgNcLButtonDown = 0x00A1,
  kMsgNcRButtonDown = 0x00A4,
  kMsgNcMButtonDown = 0x00A7,
  kMsgMouseActivate = 0x0021,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgSysChar = 0x0106,
  kMsgCommand = 0x0111,
  // To a child frame: wParam one of kScMaximize, kScMinimize, kScRestore (the user changed its state
  // in the toolkit).
  kMsgSysCommand = 0x0112,
  kMsgTimer = 0x0113,
  kMsgMenuSelect = 0x011F,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgLButtonDblClk = 0x0203,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgRButtonDblClk = 0x0206,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMButtonDblClk = 0x0209,
  kMsgMouseWheel = 0x020A,
  kMsgMouseFirst = kMsgMouseMove,
  kMsgMouseLast = kMsgMouseWheel,
  kMsgMdiActivate = 0x0222,
  kMsgDropFiles = 0x0233,
  kMsgCaptureChanged = 0x0215,
  kMsgUser = 0x0400,
  // To a toolbar: wParam the DockSide the user moved it to in the toolkit.
  kMsgDockSide = kMsgUser + 0x7D0,
};

// System commands of kMsgSysCommand.
enum : uint32_t { kScMinimize = 0xF020, kScMaximize = 0xF030, kScRestore = 0xF120 };

// Size kinds of kMsgSize.
enum : int { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

// Key flags of mouse messages (low word of the first parameter).
enum : uint32_t {
  kMkLButton = 0x0001,
  kMkRButton = 0x0002,
  kMkShift = 0x0004,
  kMkControl = 0x0008,
  kMkMButton = 0x0010,
};

// Virtual-key codes.
enum : int {
  kVkLButton = 0x01,
  kVkRButton = 0x02,
  kVkMButton = 0x04,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,  // Page Up
  kVkNext = 0x22,   // Page Down
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A
  kVkA = 0x41,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,  // F1..F24 are 0x70..0x87
  kVkF12 = 0x7B,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem1 = 0xBA,  // ;:
  kVkOemPlus = 0xBB,
  kVkOemComma = 0xBC,
  kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF,  // /?
  kVkOem3 = 0xC0,  // `~
  kVkOem4 = 0xDB,  // [{
  kVkOem5 = 0xDC,  // \|
  kVkOem6 = 0xDD,  // ]}
  kVkOem7 = 0xDE,  // '"
};

// One wheel notch.
constexpr int kWheelDelta = 120;

// Modifier state carried with every input message (what the key-state query answers while the
// message is handled).
enum : uint32_t {
  kModShift = 1,
  kModControl = 2,
  kModAlt = 4,
  kModLButton = 8,
  kModRButton = 16,
  kModMButton = 32,
  kModTab = 64,  // TAB held (views navigate while it is down)
};

// Framework command ids.
enum : int {
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileClose = 57602,
  kCmdFileSave = 57603,
  kCmdFileSaveAs = 57604,
  kCmdFileMruFirst = 57616,
  kCmdFileMruLast = 57631,
  kCmdEditUndo = 57643,
  kCmdEditRedo = 57644,
  kCmdWindowNew = 57648,
  kCmdAppAbout = 57664,
  kCmdAppExit = 57665,
  kCmdHelpIndex = 57666,
  kCmdHelpFinder = 57667,
  kCmdContextHelp = 57669,
  kCmdHelp = 57670,
  kIdleMessageId = 57345,
  kStatusBarId = 59393,
};

// Message-box kinds and answers.
enum : int {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbTypeMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// A message. Parameters follow the classic layout:
// - mouse: wParam = key flags (kMk*), lParam = x in the low 16 bits, y in the high 16 (signed, client
//   pixels, y down);
// - wheel: wParam low word key flags, high word the signed delta (120 per notch); lParam the client point;
// - key: wParam = virtual key; lParam bits 0-15 repeat count, bit 29 Alt held, bit 30 key was down before,
//   bit 31 released; char: wParam = the character code;
// - size: wParam = size kind, lParam = width low, height high;
// - timer: wParam = timer id; command: wParam low word = command id;
// - set cursor: wParam = the window's serial (Window::Serial), lParam low word = hit code (1 = client area);
// - MDI activate: sent to the MDI client, wParam = the serial of the child frame to activate; sent to
//   child frames, wParam = the serial of the frame losing activation (0: none), lParam that of the one
//   gaining it. Windows travel in parameters by serial, never by address: an address can be reused by
//   another window before a queued message is handled.
// - paint: the clip box is `rect`.
struct Message {
  Window* window = nullptr;
  uint32_t message = kMsgNull;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint32_t time = 0;      // milliseconds since the program started
  uint32_t modifiers = 0;  // kMod* at the time of the input
  Rect rect;              // paint: the clip box
};

constexpr int64_t MakePointParam(int x, int y) {
  return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int ParamX(int64_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int ParamY(int64_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }
inline Point ParamPoint(int64_t lParam) { return Point{ParamX(lParam), ParamY(lParam)}; }
constexpr uint32_t KeyFlags(uint64_t wParam) { return static_cast<uint32_t>(wParam & 0xFFFF); }
constexpr int WheelDeltaOf(uint64_t wParam) { return static_cast<int16_t>((wParam >> 16) & 0xFFFF); }
constexpr uint64_t MakeWheelParam(uint32_t flags, int delta) {
  return (flags & 0xFFFF) | (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16);
}
constexpr int CommandIdOf(uint64_t wParam) { return static_cast<int>(wParam & 0xFFFF); }
constexpr int KeyRepeatCount(int64_t lParam) { return static_cast<int>(lParam & 0xFFFF); }
constexpr bool KeyWasDown(int64_t lParam) { return (lParam & (1 << 30)) != 0; }
constexpr int64_t MakeKeyParam(int repeat, bool wasDown, bool released, bool alt) {
  return (repeat & 0xFFFF) | (alt ? (1 << 29) : 0) | (wasDown ? (1 << 30) : 0) |
         (released ? (int64_t{1} << 31) : 0);
}
constexpr bool IsMouseMessage(uint32_t m) { return m >= kMsgMouseFirst && m <= kMsgMouseLast; }
constexpr bool IsKeyMessage(uint32_t m) { return m >= kMsgKeyDown && m <= kMsgSysChar; }
