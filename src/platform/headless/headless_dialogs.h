// Dialogs without a screen: a modal dialog plays the script that the test wrote for it (control values
// by id, clicks, selections, button presses), and a dialog or common dialog that no script expects
// calls `onUnexpected` (tests make it a failure) and is cancelled.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"

// One step of what the user does in a dialog.
struct DialogAction {
  enum Kind { kText, kClick, kItemClick, kDoubleClick, kRightClick, kSelect, kCheck, kScroll, kSpin, kFocus, kEnter, kClose, kCall };
  Kind kind = kClick;
  int id = 0;
  std::string text;
  int value = 0;  // item, check state, scroll code or spin delta
  int pos = 0;    // scroll thumb position
  std::function<void(Dialog&)> call;
};

// The script of one modal dialog, played in order, one step per turn of its modal loop.
struct DialogScript {
  int templateId = 0;
  std::vector<DialogAction> actions;

  DialogScript& SetText(int id, std::string text);
  DialogScript& Click(int id);
  DialogScript& ItemClick(int id, int item);
  DialogScript& DoubleClick(int id, int item = -1);
  DialogScript& RightClick(int id, int item);
  DialogScript& Select(int id, int item);
  DialogScript& Check(int id, int state);
  DialogScript& Scroll(int id, int code, int pos = 0);
  DialogScript& Spin(int id, int delta);
  DialogScript& Focus(int id);
  DialogScript& Enter();
  DialogScript& Close();
  // Runs `fn` with the dialog at this point (to look at its controls mid-run).
  DialogScript& Call(std::function<void(Dialog&)> fn);
  DialogScript& Ok() { return Click(kIdOk); }
  DialogScript& Cancel() { return Click(kIdCancel); }
};

class HeadlessDialogs : public DialogBackend {
 public:
  struct ColourAnswer {
    std::optional<uint32_t> colour;  // nothing: cancelled
    std::optional<std::array<uint32_t, 16>> customColours;  // what the user leaves in the panel
  };
  struct ColourRequest {
    uint32_t initial = 0;
    std::array<uint32_t, 16> customColours{};
  };
  struct FontRequest {
    FontDescription initial;
    bool trueTypeOnly = false;
  };

  // Scripts of the modal dialogs in the order they are expected to open.
  std::deque<DialogScript> scripts;
  DialogScript& Expect(int templateId);
  std::deque<ColourAnswer> colourAnswers;
  std::deque<std::optional<FontDescription>> fontAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::function<void(const std::string&)> onUnexpected;

  // What was shown: "dialog 257 opened", "dialog 257 ended 1", "colour dialog", "control 1300 font
  // Liberation Serif -40", ...
  std::vector<std::string> log;
  std::vector<ColourRequest> colourRequests;
  std::vector<FontRequest> fontRequests;
  std::vector<std::string> folderRequests;
  // The dialogs open now, modeless ones included, in the order they opened.
  std::vector<Dialog*> openDialogs;
  Dialog* FindOpen(int templateId) const;

  void OnDialogCreated(Dialog& d) override;
  void OnDialogShown(Dialog& d) override;
  void OnDialogDestroyed(Dialog& d) override;
  void OnControlChanged(Dialog& d, DialogControl& c, ControlChange what) override;
  bool WaitForDialogInput(Dialog& d, int timeoutMs) override;
  std::optional<uint32_t> ChooseColour(uint32_t initial, uint32_t customColours[16]) override;
  std::optional<FontDescription> ChooseFont(const FontDescription& initial, bool trueTypeOnly) override;
  std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initial) override;

  // Plays one action on a dialog now (modeless dialogs in tests); false when the control refused it.
  static bool Play(Dialog& d, const DialogAction& action);

 private:
  void Unexpected(const std::string& what);
  struct Running {
    DialogScript script;
    size_t next = 0;
  };
  std::map<Dialog*, Running> running_;
};
