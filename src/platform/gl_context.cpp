#include "platform/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <bit>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <optional>
#include <unordered_set>

namespace {

struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
};

// The process-wide EGL state: one display, opened on first use and kept.
struct DisplayState {
  std::mutex lock;
  bool tried = false;
  bool disabledForTests = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  FramebufferCalls calls;
  std::string failure;
  bool reported = false;
  // The failure waits here until the lock is released: the handler shows a message box, whose pump
  // may paint a view that asks for a context again.
  bool reportDue = false;
  std::function<void(const std::string&)> handler;
  // The contexts that exist now; a saved context is only made current again while it is one of them.
  std::unordered_set<EGLContext> live;
};

DisplayState& Display() {
  static DisplayState* state = new DisplayState();  // lives to the end of the process
  return *state;
}

// Records the failure (the lock is held); the first one is reported once the lock is released.
void Fail(DisplayState& s, const std::string& reason) {
  if (s.failure.empty()) s.failure = reason;
  if (s.reported) return;
  s.reported = true;
  s.reportDue = true;
}

struct FailureReport {
  std::function<void(const std::string&)> handler;
  std::string reason;
};

// The report Fail left behind, taken while the lock is held.
std::optional<FailureReport> TakeReport(DisplayState& s) {
  if (!s.reportDue) return std::nullopt;
  s.reportDue = false;
  return FailureReport{s.handler, s.failure};
}

// Delivers a report; the lock is not held.
void Deliver(const std::optional<FailureReport>& report) {
  if (!report) return;
  if (report->handler) {
    report->handler(report->reason);
  } else {
    std::fprintf(stderr, "Orvanite: OpenGL is not available (%s); views are drawn without it.\n",
                 report->reason.c_str());
  }
}

template <typename T>
bool Load(T& target, const char* name) {
  target = reinterpret_cast<T>(eglGetProcAddress(name));
  return target != nullptr;
}

// Mesa's software rasteriser bins a frame's triangles in blocks of tens of megabytes in all, taken
// from the C heap and freed after every scene it rasterises. With glibc's sliding thresholds the freed
// top of the heap goes back to the system each time and the next scene faults every page in again:
// that doubled a 1024 x 768 frame of a few hundred thousand triangles. The heap keeps up to 256 MB
// free at its top instead; setting the trim threshold stops the sliding mmap threshold, so that one is
// set to the ceiling it would slide to (32 MB on 64-bit systems).
void KeepHeapForRasteriser() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// Opens the display once (the lock is held); false when OpenGL cannot be had.
bool OpenDisplay(DisplayState& s) {
  if (s.disabledForTests) {
    Fail(s, "disabled for this test");
    return false;
  }
  if (s.tried) return s.display != EGL_NO_DISPLAY;
  s.tried = true;
  KeepHeapForRasteriser();
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = EGL_NO_DISPLAY;
  if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    Fail(s, "no EGL display for the surfaceless platform");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    Fail(s, "eglInitialize failed");
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(display);
    Fail(s, "EGL offers no desktop OpenGL");
    return false;
  }
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) config = nullptr;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context")) {
    eglTerminate(display);
    Fail(s, "EGL cannot make a context current without a surface");
    return false;
  }
  FramebufferCalls& c = s.calls;
  if (!Load(c.genFramebuffers, "glGenFramebuffers") || !Load(c.bindFramebuffer, "glBindFramebuffer") ||
      !Load(c.deleteFramebuffers, "glDeleteFramebuffers") ||
      !Load(c.genRenderbuffers, "glGenRenderbuffers") || !Load(c.bindRenderbuffer, "glBindRenderbuffer") ||
      !Load(c.deleteRenderbuffers, "glDeleteRenderbuffers") ||
      !Load(c.renderbufferStorage, "glRenderbufferStorage") ||
      !Load(c.framebufferRenderbuffer, "glFramebufferRenderbuffer") ||
      !Load(c.checkFramebufferStatus, "glCheckFramebufferStatus")) {
    eglTerminate(display);
    Fail(s, "OpenGL framebuffer objects are missing");
    return false;
  }
  s.display = display;
  s.config = config;
  return true;
}

}  // namespace

struct OffscreenGLContext::State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
};

CurrentGLContextGuard::CurrentGLContextGuard()
    : display_(eglGetCurrentDisplay()),
      context_(eglGetCurrentContext()),
      draw_(eglGetCurrentSurface(EGL_DRAW)),
      read_(eglGetCurrentSurface(EGL_READ)) {}

CurrentGLContextGuard::~CurrentGLContextGuard() {
  DisplayState& s = Display();
  std::lock_guard<std::mutex> lock(s.lock);
  if (context_ != EGL_NO_CONTEXT && s.live.count(context_) != 0) {
    eglMakeCurrent(display_, draw_, read_, context_);
  } else if (s.display != EGL_NO_DISPLAY) {
    // The saved context is gone (or there was none): none stays current rather than a stale one.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

std::unique_ptr<OffscreenGLContext> OffscreenGLContext::Create(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  DisplayState& s = Display();
  // Saved before the new context becomes current; the context hands it back when it goes.
  auto previous = std::make_unique<CurrentGLContextGuard>();
  std::unique_ptr<OffscreenGLContext> made;
  std::optional<FailureReport> report;
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (std::unique_ptr<State> state = MakeState(width, height)) {
      s.live.insert(state->context);
      made.reset(new OffscreenGLContext(std::move(state), width, height));
    }
    report = TakeReport(s);
  }
  Deliver(report);
  if (made) made->previous_ = std::move(previous);
  return made;
}

std::unique_ptr<OffscreenGLContext::State> OffscreenGLContext::MakeState(int width, int height) {
  DisplayState& s = Display();
  if (!s.failure.empty() || !OpenDisplay(s)) return nullptr;
  eglBindAPI(EGL_OPENGL_API);  // per thread
  auto state = std::make_unique<State>();
  state->display = s.display;
  state->context = eglCreateContext(s.display, s.config ? s.config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  if (state->context == EGL_NO_CONTEXT) {
    Fail(s, "eglCreateContext failed");
    return nullptr;
  }
  if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context)) {
    eglDestroyContext(s.display, state->context);
    Fail(s, "eglMakeCurrent failed");
    return nullptr;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  const FramebufferCalls& c = s.calls;
  auto release = [&] {
    if (state->framebuffer) c.deleteFramebuffers(1, &state->framebuffer);
    if (state->colour) c.deleteRenderbuffers(1, &state->colour);
    if (state->depth) c.deleteRenderbuffers(1, &state->depth);
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, state->context);
  };
  if (width > maxSize || height > maxSize) {
    release();
    return nullptr;  // too large for this driver; the caller falls back for this frame
  }
  c.genFramebuffers(1, &state->framebuffer);
  c.bindFramebuffer(GL_FRAMEBUFFER, state->framebuffer);
  c.genRenderbuffers(1, &state->colour);
  c.bindRenderbuffer(GL_RENDERBUFFER, state->colour);
  c.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  c.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state->colour);
  c.genRenderbuffers(1, &state->depth);
  c.bindRenderbuffer(GL_RENDERBUFFER, state->depth);
  c.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  c.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, state->depth);
  c.bindRenderbuffer(GL_RENDERBUFFER, 0);
  if (c.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    release();
    return nullptr;
  }
  // As a window's fresh context: the viewport covers the whole picture.
  glViewport(0, 0, width, height);
  return state;
}

OffscreenGLContext::OffscreenGLContext(std::unique_ptr<State> state, int width, int height)
    : state_(std::move(state)), width_(width), height_(height) {}

OffscreenGLContext::~OffscreenGLContext() {
  DisplayState& s = Display();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    s.live.erase(state_->context);
  }
  if (eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state_->context)) {
    s.calls.bindFramebuffer(GL_FRAMEBUFFER, 0);
    s.calls.deleteFramebuffers(1, &state_->framebuffer);
    s.calls.deleteRenderbuffers(1, &state_->colour);
    s.calls.deleteRenderbuffers(1, &state_->depth);
  }
  eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(state_->display, state_->context);
  // The context that was current before this one comes back (previous_ goes after this body).
}

bool OffscreenGLContext::MakeCurrent() {
  if (lostForTests_) return false;
  if (!eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state_->context)) return false;
  Display().calls.bindFramebuffer(GL_FRAMEBUFFER, state_->framebuffer);
  return true;
}

namespace {
// Reads with the default pixel-store state, whatever the frame left behind.
void ReadPixels(GLuint framebuffer, int width, int height, GLenum format, GLenum type, void* out) {
  Display().calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFinish();
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, width, height, format, type, out);
  glPopClientAttrib();
}
}  // namespace

void OffscreenGLContext::ReadColour(Canvas& canvas) {
  // The buffer stays with the context: a kept context reads a frame every time without a new one.
  readBuffer_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  ReadPixels(state_->framebuffer, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
  if (canvas.Width() != width_ || canvas.Height() != height_) canvas.Resize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // Bytes red, green, blue, alpha: as a little-endian word the colour value with alpha on top.
    const uint32_t* from = readBuffer_.data() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_);
    uint32_t* to = canvas.Row(y);
    if constexpr (std::endian::native == std::endian::little) {
      for (int x = 0; x < width_; ++x) to[x] = from[x] & 0x00FFFFFFu;
    } else {
      for (int x = 0; x < width_; ++x) {
        const uint8_t* rgba = reinterpret_cast<const uint8_t*>(from + x);
        to[x] = MakeColour(rgba[0], rgba[1], rgba[2]);
      }
    }
  }
}

void OffscreenGLContext::ReadDepth(std::vector<float>& depth) {
  depth.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0.0f);
  ReadPixels(state_->framebuffer, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
}

bool OffscreenGLAvailable() {
  DisplayState& s = Display();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.failure.empty() && !s.disabledForTests;
}

std::string OffscreenGLFailure() {
  DisplayState& s = Display();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.failure;
}

void SetOffscreenGLFailureHandler(std::function<void(const std::string&)> handler) {
  DisplayState& s = Display();
  std::lock_guard<std::mutex> lock(s.lock);
  s.handler = std::move(handler);
}

void SetOffscreenGLDisabledForTests(bool disabled) {
  DisplayState& s = Display();
  std::lock_guard<std::mutex> lock(s.lock);
  s.disabledForTests = disabled;
  if (!disabled) {
    s.failure.clear();
    s.reported = false;
    s.reportDue = false;
    if (s.display == EGL_NO_DISPLAY) s.tried = false;
  }
}
