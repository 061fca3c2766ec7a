// Offscreen OpenGL: a context of a given size over EGL (Mesa's surfaceless platform, no display server
// needed) rendering into a framebuffer object with 8-bit RGBA colour and a 24-bit depth buffer.
//
// The process opens one EGL display, on first use, and keeps it. A fresh context starts from OpenGL's
// default state (default light 0, default material, depth function LESS, ...). Making one costs a few
// milliseconds with Mesa (see bench/gl_context.cpp), its shaders compiled again on first use, so the
// Fast Shading frames keep theirs from frame to frame (view/opengl_shading.cpp).
//
// When no context can be made (no EGL, no GL driver), the reason is reported once through the failure
// handler and Create answers null from then on without trying again; callers fall back to drawing
// without OpenGL.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

// Saves the calling thread's current context and makes it current again when the guard goes, so a
// frame that pumps messages (an abort poll) while another view paints with its own context carries on
// with its own. A saved context destroyed meanwhile is not brought back; then none is current.
class CurrentGLContextGuard {
 public:
  CurrentGLContextGuard();
  ~CurrentGLContextGuard();
  CurrentGLContextGuard(const CurrentGLContextGuard&) = delete;
  CurrentGLContextGuard& operator=(const CurrentGLContextGuard&) = delete;

 private:
  void* display_;
  void* context_;
  void* draw_;
  void* read_;
};

class OffscreenGLContext {
 public:
  // A context whose framebuffer is width x height (both at least 1), made current on the calling
  // thread. Null when OpenGL is not available or the size cannot be made. The context that was
  // current before is saved.
  static std::unique_ptr<OffscreenGLContext> Create(int width, int height);
  // Releases and destroys the context (and its framebuffer); the context that was current when this
  // one was made is current again.
  ~OffscreenGLContext();
  OffscreenGLContext(const OffscreenGLContext&) = delete;
  OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Makes this context current again (after another was). False when it cannot be (a lost context).
  bool MakeCurrent();
  // Tests: the context acts as lost from now on (it can no longer be made current).
  void LoseForTests() { lostForTests_ = true; }

  // Waits for the frame and copies its colour into `canvas` (resized to the frame when its size
  // differs), top row first, as colour values 0x00BBGGRR.
  void ReadColour(Canvas& canvas);
  // Waits for the frame and copies its depth values (0 to 1) into `depth`, width x height floats in
  // OpenGL's row order: row 0 is the BOTTOM row of the picture.
  void ReadDepth(std::vector<float>& depth);

 private:
  struct State;
  explicit OffscreenGLContext(std::unique_ptr<State> state, int width, int height);
  // Makes the context and its framebuffer (the display lock is held).
  static std::unique_ptr<State> MakeState(int width, int height);
  std::unique_ptr<CurrentGLContextGuard> previous_;
  std::unique_ptr<State> state_;
  int width_ = 0;
  int height_ = 0;
  bool lostForTests_ = false;
  std::vector<uint32_t> readBuffer_;  // RGBA bytes of the last colour read
};

// False once making a context has failed (the failure has then been reported); true before.
bool OffscreenGLAvailable();
// The reason of the failure (empty while none happened).
std::string OffscreenGLFailure();
// Where the failure is reported, once per process: by default a line on standard error. The
// application installs a handler that tells the user; it runs with no lock held, so it may show a
// message box whose pump paints (and asks for a context again).
void SetOffscreenGLFailureHandler(std::function<void(const std::string&)> handler);
// Tests: makes every following Create fail as if OpenGL were missing (true), or puts the start-up
// state back (false): the failure is forgotten and will be reported again.
void SetOffscreenGLDisabledForTests(bool disabled);
