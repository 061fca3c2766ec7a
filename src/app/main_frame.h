// The program's main window: the menu bar built from the UI table, a status bar with one message
// pane, and nine dockable toolbars whose buttons carry the menus' commands. The View toolbar repeats
// its navigation buttons while they are held, with a step that grows the longer they are held.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/framework.h"

// The navigation step the view's pan, zoom, flip and roll commands multiply their step by (defined
// with the views, view/orva_view.h): 1 normally; while a repeat button of the View toolbar is held,
// it grows with every repetition.
extern float g_navigationStep;

// One toolbar of the table: its resource id, its buttons (0 a separator), its title's UI id, the
// command that shows or hides it and where it docks.
struct ToolBarRow {
  int resourceId;
  std::vector<int> buttons;
  int titleId;
  int toggleCommand;
  DockSide side;
};
// The nine toolbars in the order they are created: View, General, File, Copy, Transform, Deform,
// Curve, Surface, Boolean.
const std::vector<ToolBarRow>& ToolBarTable();
// The twelve buttons of the View toolbar that repeat while held.
std::span<const int> RepeatButtonIds();

inline constexpr int kCmdResetToolBars = 3500;
inline constexpr int kCmdToolBarFirst = 3501;  // File; then View, General, Copy, ... Boolean (3509)
inline constexpr int kCmdToolBarLast = 3509;
inline constexpr int kCmdSaveViews = 1001;
inline constexpr int kCmdHomePage = 1200;
inline constexpr char kHelpFileName[] = "Orvanite.chm";

// The View toolbar: a press on a repeat button posts its command again and again while the button is
// held, first after 500 ms, then every 50 ms, with a navigation step that grows with each repetition.
class CRepeatToolBar : public ToolBar {
 public:
  void SetRepeatIds(std::span<const int> ids);
  void OnLButtonDown(uint32_t flags, Point point) override;
  void OnLButtonUp(uint32_t flags, Point point) override;
  bool OnMessage(const Message& msg, int64_t& result) override;
  // 0 while no repetition is under way.
  uint32_t LastRepeatTime() const { return lastTime_; }
  int RepeatCount() const { return repeats_; }

 private:
  std::vector<int> repeatIds_;
  uint32_t lastTime_ = 0;
  int repeats_ = 0;
};

class CMainFrame : public MainFrame {
 public:
  CMainFrame();
  // Creates the frame, its status bar and the nine toolbars (docked as Reset Tool Bars does); false
  // when any of them cannot be made.
  bool Create(const Rect& rect, const std::string& caption);

  CRepeatToolBar* ViewToolBar() const { return viewBar_; }
  // The toolbar that the show/hide command 3501 to 3509 names, or null.
  ToolBar* ToolBarOfCommand(int command) const;
  void OnResetToolBars();
  void OnViewToolBar(int command);
  // Sets the toolbars' titles from the UI texts (after every rebuild of the string table).
  void SetToolBarTitles();

  // The status text of an id: the idle id shows the last status text; others their UI text, else the
  // framework's, up to the first line break and at most 255 characters.
  std::string GetMessageString(int id) override;
  // The same rule, cut at 79 characters; empty when neither text exists.
  std::string GetToolTipText(int id) override;
  // The help file for the command chosen in context-help mode.
  void OnContextHelpFor(int id) override;
  void OnHelpContents();

  // A file another start of the program hands over, as the shell's open request: a text of 520
  // characters or more is ignored, and nothing opens while the frame is disabled (an operation or a
  // modal dialog runs). True when it was handed to the application's open.
  bool OnShellOpenRequest(const std::string& path);
  // The same request from outside the message flow: it is handled in turn as a posted message.
  void QueueShellOpenRequest(const std::string& path);
  bool OnMessage(const Message& msg, int64_t& result) override;

 private:
  CRepeatToolBar* viewBar_ = nullptr;
  std::vector<std::string> shellRequests_;
};

// Opens the help file of the program folder with the desktop's viewer, or says which file is missing.
void OpenHelpFile();
