// The splash window, which is also the About box: a pop-up without caption showing a picture composed
// once from two background bands, the program folder's "splash.bmp", the title lettering and the
// product's lines of text. At start-up it closes itself after a time-out; as the About box it stays.
// In both roles the first key or button press anywhere in the program closes it and does nothing else.
#pragma once

#include <memory>
#include <string>

#include "platform/framework.h"

inline constexpr int kSplashPictureWidth = 512;
inline constexpr int kSplashPictureHeight = 320;
// The frame around the picture.
inline constexpr int kSplashBorder = 3;

class SplashWindow : public Window {
 public:
  SplashWindow();
  ~SplashWindow() override;
  WindowKind Kind() const override { return WindowKind::kPopup; }
  Canvas* GetCanvas() override { return &canvas_; }

  // Composes the picture and creates the window centred over `parent`; false when it cannot be made.
  bool Create(Window* parent);
  // The composed picture (512 x 320).
  const Canvas& Picture() const { return picture_; }

  // Offered every message the application's loop takes, before anything else: a key or button press
  // for any window closes the splash and is consumed.
  static bool PreTranslateAppMessage(const Message& msg);
  // Closes the window; the object goes at the next turn of the loop.
  void Close();

  bool OnMessage(const Message& msg, int64_t& result) override;
  void OnPaint(const Rect& clip) override;

 private:
  Canvas picture_;
  Canvas canvas_;
  Window* parent_ = nullptr;
};

// The one splash window, or null.
extern SplashWindow* g_splashWindow;
// Milliseconds until the splash closes itself; below 1 no time-out.
extern int g_splashTimeout;

// Shows the splash over `parent` with the time-out (-1: none, the About box). While one is shown,
// only the time-out is stored.
void ShowSplash(Window* parent, int timeoutMs);

// The picture as the splash shows it, composed from the program folder's "splash.bmp" (tests).
Canvas ComposeSplashPicture(const std::string& pictureFile);
