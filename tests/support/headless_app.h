// The headless test application: a main frame of known size with its document area, a backend that
// answers dialogs from scripts (an unexpected one fails the test), the framework's shell host (so a
// message box that model or tool code shows goes through the same scripts), and input helpers that
// go through the real message path.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/shell.h"
#include "platform/framework.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "app/shell_host.h"

class HeadlessApp {
 public:
  // Main frame `width` x `height` pixels; the application is named `appName`.
  explicit HeadlessApp(int width = 800, int height = 600, const std::string& appName = "Orvanite Test");
  // The application `makeApp` makes, without a main frame (its own start-up makes one).
  explicit HeadlessApp(const std::function<std::unique_ptr<Application>(HeadlessBackend&)>& makeApp);
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  HeadlessBackend backend;
  // Scripted dialogs (installed as the dialog backend while the application lives).
  HeadlessDialogs dialogs;
  std::unique_ptr<Application> app;
  MainFrame* frame() const { return app->GetMainFrame(); }

  // Handles everything pending (messages, paints, due timers) without moving the clock.
  void RunUntilIdle();
  // Moves the clock and handles what becomes due.
  void AdvanceTime(uint32_t ms);

  // Input, queued as the toolkit would deliver it (client pixels of `w`).
  void PostMouse(Window* w, uint32_t message, int x, int y, uint32_t flags = 0, uint32_t modifiers = 0);
  // `flags` as PostMouse's: the buttons and keys held (kMk*), in the low word of the wheel's wParam.
  void PostWheel(Window* w, int delta, int x, int y, uint32_t flags = 0, uint32_t modifiers = 0);
  void PostKeyDown(Window* w, int vk, uint32_t modifiers = 0, bool repeat = false);
  void PostKeyUp(Window* w, int vk, uint32_t modifiers = 0);
  void PostChar(Window* w, int code, uint32_t modifiers = 0);

 private:
  void InstallSeams(std::unique_ptr<Application> made);
  // The seams, installed while the application lives.
  std::unique_ptr<DialogBackendInstallation> dialogsInstalled_;
  std::unique_ptr<FrameworkShellHost> shellHost_;
  std::unique_ptr<ShellHostInstallation> shellHostInstalled_;
};
