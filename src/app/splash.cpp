/*
 * Composes the splash picture in memory and manages the life of the single window that shows it.
 * ShowSplash puts the object in g_liveSplash and publishes it through g_splashWindow, and the
 * create message starts the timer. The timer or a key or button press calls Close, which parks the
 * object in g_closedSplash. The next message offered to PreTranslateAppMessage, or the next
 * ShowSplash, frees it.
 */
#include "app/splash.h"

#include <cstring>

#include "app/button_pictures.h"
#include "app/shell.h"
#include "app/version.h"
#include "platform/device_context.h"
#include "platform/fonts.h"
#include "platform/image24.h"
#include "platform/program_state.h"
#include "view/bmp_file.h"

SplashWindow* g_splashWindow = nullptr;
int g_splashTimeout = 0;

namespace {

// A closed splash lives on until the next turn of the loop: it may be closing from its own handler.
std::unique_ptr<SplashWindow> g_liveSplash;
std::unique_ptr<SplashWindow> g_closedSplash;

constexpr int kTimerId = 1;
constexpr int kLeftBandWidth = 220;
// Two less than the band, so columns 218 and 219 keep the band's colour beside the bitmap.
constexpr int kPictureColumns = 218;
constexpr int kTitleX = 240, kTitleY = 64;

// Frees a live splash at once instead of parking it, so this must not run from inside one of the
// splash's own handlers.
void ResetSplash() {
  g_closedSplash.reset();
  if (g_liveSplash) g_liveSplash->Destroy();
  g_liveSplash.reset();
  g_splashWindow = nullptr;
  g_splashTimeout = 0;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSplash);

struct SplashLine {
  const char* face;
  int height;
  uint32_t colour;
  int x, y;
  const char* text;
};
const SplashLine kLines[] = {
    {"Times New Roman", 32, MakeColour(255, 255, 0), 240, 118, kProductName},
    {"Times New Roman", 24, MakeColour(255, 255, 0), 385, 123, kVersionLine},
    {"Times New Roman", 24, MakeColour(255, 255, 0), 240, 210, "Tamsford"},
    {"Arial", 14, MakeColour(0, 255, 255), 240, 240, "Jewellery design and manufacturing"},
    {"Times New Roman", 12, MakeColour(255, 255, 255), 240, 262, "Orvanite 5.0 - 3-D modelling for the jeweller"},
    {"Times New Roman", 12, MakeColour(255, 255, 255), 240, 280, "Jewels and their settings, from design to manufacture"},
};

void UpdateMainWindow() {
  if (Application* app = Application::Current())
    if (MainFrame* main = app->GetMainFrame()) main->Update();
}

}  // namespace

// Painted in layers, each over the one before: bands, bitmap, lettering, text lines. If the bitmap
// cannot be read, the bands show in its place.
Canvas ComposeSplashPicture(const std::string& pictureFile) {
  Canvas canvas(kSplashPictureWidth, kSplashPictureHeight);
  for (int y = 0; y < kSplashPictureHeight; ++y) {
    uint32_t* row = canvas.Row(y);
    for (int x = 0; x < kSplashPictureWidth; ++x)
      row[x] = x < kLeftBandWidth ? MakeColour(0, 0, 100) : MakeColour(0, 100, 255);
  }
  Image24 image;
  if (ReadBmpFile(pictureFile, image) == 1) {
    // Bottom rows go to the bottom: a small picture sits in the bottom left corner, a large one is cut
    // to its bottom rows and its left columns.
    for (int r = 0; r < image.height && r < kSplashPictureHeight; ++r) {
      // Image row 0 is the bottom one and lands on canvas row 319. Rows are stepped by rowBytes,
      // not by three times the width, as they may be padded. The bytes of a pixel are blue, green,
      // red.
      const uint8_t* src = image.pixels + static_cast<size_t>(r) * static_cast<size_t>(image.rowBytes);
      uint32_t* dst = canvas.Row(kSplashPictureHeight - 1 - r);
      for (int x = 0; x < image.width && x < kPictureColumns; ++x)
        dst[x] = MakeColour(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
    FreeImage24(image);
  }
  const Canvas title = TitleLettering();
  for (int y = 0; y < title.Height(); ++y)
    for (int x = 0; x < title.Width(); ++x) canvas.SetPixel(kTitleX + x, kTitleY + y, title.Row(y)[x]);
  DeviceContext dc(&canvas);
  for (const SplashLine& line : kLines) {
    FontDescription description;
    description.faceName = line.face;
    description.height = line.height;
    // A line whose font cannot be had is left out, and the others are still drawn.
    if (Font* font = GetCachedFont(description)) dc.DrawText(line.x, line.y, line.text, *font, line.colour);
  }
  return canvas;
}

SplashWindow::SplashWindow() = default;

SplashWindow::~SplashWindow() {
  // Only its own entry is cleared, so the end of an old splash cannot hide a newer one.
  if (g_splashWindow == this) g_splashWindow = nullptr;
}

bool SplashWindow::Create(Window* parent) {
  parent_ = parent;
  picture_ = ComposeSplashPicture(GetProgramDirectory() + "splash.bmp");
  // 518 x 326 with the border. Over a parent of 1024 x 768 at the origin, the corner comes to
  // (253, 221); without a parent it is (0, 0).
  const int width = kSplashPictureWidth + 2 * kSplashBorder, height = kSplashPictureHeight + 2 * kSplashBorder;
  canvas_.Resize(width, height, MakeColour(192, 192, 192));
  // Centred over the parent, in screen pixels.
  Rect over = parent ? parent->WindowRect() : Rect{0, 0, width, height};
  int left = over.left + (over.Width() - width) / 2, top = over.top + (over.Height() - height) / 2;
  return Window::Create(nullptr, Rect{left, top, left + width, top + height}, std::string(), true);
}

bool SplashWindow::OnMessage(const Message& msg, int64_t& result) {
  switch (msg.message) {
    case kMsgCreate:
      // The time-out is read only here, so it must be set before the window is created.
      if (g_splashTimeout >= 1) SetTimer(kTimerId, g_splashTimeout);
      result = 0;
      return true;
    case kMsgTimer:
      // Close keeps the object alive, so the rest of this handler may still run.
      Close();
      UpdateMainWindow();
      result = 0;
      return true;
    default:
      return false;
  }
}

void SplashWindow::OnPaint(const Rect& clip) {
  for (int y = 0; y < canvas_.Height(); ++y) {
    uint32_t* row = canvas_.Row(y);
    for (int x = 0; x < canvas_.Width(); ++x) {
      bool edge = x < kSplashBorder || y < kSplashBorder || x >= canvas_.Width() - kSplashBorder ||
                  y >= canvas_.Height() - kSplashBorder;
      // The frame is white where x + y is below 259 and dark grey elsewhere, which makes it look
      // raised: (258, 0) is white, (259, 0) is dark.
      row[x] = edge ? (x + y < canvas_.Width() / 2 ? MakeColour(255, 255, 255) : MakeColour(64, 64, 64))
                    : picture_.Row(y - kSplashBorder)[x - kSplashBorder];
    }
  }
  Window::OnPaint(clip);
}

// The global goes first, so that anything handled during Destroy already finds no splash shown.
void SplashWindow::Close() {
  if (g_splashWindow == this) g_splashWindow = nullptr;
  Destroy();
  if (g_liveSplash.get() == this) g_closedSplash = std::move(g_liveSplash);
}

bool SplashWindow::PreTranslateAppMessage(const Message& msg) {
  // Reached with a later message, once the handler that closed the splash has returned, so the
  // object can go now.
  if (g_splashWindow == nullptr) {
    g_closedSplash.reset();
    return false;
  }
  switch (msg.message) {
    case kMsgKeyDown:
    case kMsgSysKeyDown:
    case kMsgLButtonDown:
    case kMsgRButtonDown:
    case kMsgMButtonDown:
    case kMsgNcLButtonDown:
    case kMsgNcRButtonDown:
    case kMsgNcMButtonDown:
      g_splashWindow->Close();
      UpdateMainWindow();
      return true;
    default:
      return false;
  }
}

void ShowSplash(Window* parent, int timeoutMs) {
  // Stored before the early return. A timer already running keeps its old interval.
  g_splashTimeout = timeoutMs;
  if (g_splashWindow != nullptr) return;
  g_closedSplash.reset();
  g_liveSplash = std::make_unique<SplashWindow>();
  g_splashWindow = g_liveSplash.get();
  if (!g_splashWindow->Create(parent)) {
    g_liveSplash.reset();
    g_splashWindow = nullptr;
    return;
  }
  // Paints at once, so the splash is visible even before the message loop turns.
  g_splashWindow->Invalidate();
  g_splashWindow->Update();
}
