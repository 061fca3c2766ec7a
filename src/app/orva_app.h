// The application: start-up (template, main frame, menus, settings, hotkeys, splash), New and Open in
// the program's one-design-at-a-time form (they replace the contents of the active document window),
// the splash's claim on key and button presses, and writing the settings back at exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ui_catalogue.h"
#include "platform/framework.h"

class CMainFrame;

// The steps of start-up, in their order.
enum class StartupStep {
  kFrameworkInit = 1,
  kDocTemplate,
  kMainFrame,
  kAcceptDrops,
  kShellRegistration,
  kParseCommandLine,
  kFirstMenuBuild,
  kShellCommand,
  kLoadSettings,
  kSecondMenuBuild,
  kHotkeys,
  kClearSharedMenu,
  kShowMaximized,
  kSplash,
  kDone,
};

inline constexpr int kDocTemplateId = 129;
inline constexpr int kSplashStartTimeout = 1000;

class COrvaApp : public Application {
 public:
  explicit COrvaApp(Backend& backend);
  ~COrvaApp() override;

  // Start-up with the program's arguments; false ends the program before the message loop.
  bool InitInstance(const std::vector<std::string>& args);
  // The configuration file and the profile values into the settings (start-up's step 9).
  void LoadSettings();
  // Writes every setting back, then the recent-file list; returns the exit code.
  int ExitInstance();

  Document* OpenDocumentFile(const std::string& path) override;
  Document* OpenChosenFile(const std::string& path) override;
  void OnFileNew() override;
  bool PreTranslateMessage(Message& msg) override;
  void OnAppAbout();
  void OnHomePage();
  // Builds the menu bar and the string table from the built-in table and the active language file.
  void BuildMenus();

  CMainFrame* Frame() const;

  // Called before each start-up step (tests follow the order).
  std::function<void(StartupStep)> onStartupStep;
  // The main frame's place before it is maximised.
  Rect frameRect{0, 0, 1024, 768};
  // Where the desktop registration of ".ozd" goes: the desktop's data folder ($XDG_DATA_HOME, else
  // ~/.local/share) unless set; empty with `registerWithDesktop` false: nothing is registered.
  std::string desktopDataHome;
  bool registerWithDesktop = true;
  // The view the template makes (the design's view unless a test gives another).
  std::function<std::unique_ptr<View>()> viewFactory;

 private:
  void Step(StartupStep step);
  // The active document window's document, when there is one (the reuse case).
  Document* ReusableDocument() const;
  void MaximizeActiveChild();
};

// The running application, or null.
COrvaApp* TheApp();

// The home page setting: profile section "Config", value "HomePage".
inline constexpr char kHomePageValue[] = "HomePage";
inline constexpr char kDefaultHomePage[] = "https://www.tamsford.com/orvanite/";
