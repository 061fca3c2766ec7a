// Dialogs on the headless backend: data exchange with range checks, end codes, notifications,
// modeless dialogs, the progress window base, the common dialogs and the file dialog's questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell.h"
#include "app/shell_host.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/progress_window.h"
#include "support/headless_app.h"
#include "support/test_paths.h"

namespace {

// The numbers matter outside this table: the scripts are matched on 900, and the expected log
// lines spell out 900 and 1301, so renumbering means changing those strings too. The three radio
// ids run on from each other, and the exchange names just the first of them.
constexpr int kSampleId = 900;
constexpr int kEditValue = 1301;
constexpr int kEditCount = 1302;
constexpr int kCombo = 1201;
constexpr int kCheck = 1101;
constexpr int kRadio0 = 1501;
constexpr int kRadio1 = 1502;
constexpr int kRadio2 = 1503;
constexpr int kSpin = 1701;
constexpr int kScroll = 1601;
constexpr int kLabel = 1801;

// Some links between controls rest on how they are laid down here. Nothing names the edit the spin
// drives, yet the spin test expects kEditCount, added just before it, to change. The value edit is
// the first tab stop, and the focus test counts on it having the focus from the start.
DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.id = kSampleId;
  t.caption = "Sample";
  t.cx = 200;
  t.cy = 120;
  t.Add(ControlKind::kStatic, kLabel, "Size", 7, 7, 40, 8);
  t.Add(ControlKind::kEdit, kEditValue, "", 50, 7, 50, 12, kStyleTabStop | kStyleGroup);
  // Five characters are just enough for 10000, the top of the range that DoDataExchange and the
  // spin both use; raising that range means raising this limit as well.
  t.Add(ControlKind::kEdit, kEditCount, "", 50, 22, 30, 12, kStyleTabStop | kStyleNumber).maxLength = 5;
  t.Add(ControlKind::kSpin, kSpin, "", 80, 22, 10, 12);
  t.Add(ControlKind::kComboSimple, kCombo, "", 7, 40, 80, 50, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kCheckBox, kCheck, "Keep", 100, 40, 40, 10, kStyleTabStop);
  // The group flag stands on the first radio button and next on the scroll bar, so A, B and C form
  // one group. The exchange treats them as a single number from 0 to 2, so a button put between
  // them would shift the meaning of saved values.
  t.Add(ControlKind::kRadioButton, kRadio0, "A", 100, 55, 30, 10, kStyleGroup | kStyleTabStop);
  t.Add(ControlKind::kRadioButton, kRadio1, "B", 100, 65, 30, 10);
  t.Add(ControlKind::kRadioButton, kRadio2, "C", 100, 75, 30, 10);
  t.Add(ControlKind::kScrollBar, kScroll, "", 7, 95, 100, 8, kStyleGroup);
  t.Add(ControlKind::kDefaultButton, kIdOk, "OK", 145, 7, 50, 14, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kPushButton, kIdCancel, "Cancel", 145, 24, 50, 14, kStyleTabStop);
  return t;
}

class SampleDialog : public Dialog {
 public:
  float value = 1.0f;
  int count = 2;
  int choice = 0;
  int keep = 0;
  int radio = 0;
  bool doubleClickIsOk = true;
  std::vector<std::string> seen;

  // The handlers capture this object and append to `seen`, so a test can tell that a notification
  // arrived even when it changed nothing else. The double click goes through OnOK rather than
  // EndDialog, so the fields are checked and saved before the dialog closes.
  SampleDialog() : Dialog(SampleTemplate()) {
    MapNotify(kCombo, Notify::kDoubleClicked, [this](const DialogEvent&) {
      seen.push_back("combo double click");
      if (doubleClickIsOk) OnOK();
    });
    MapNotify(kEditValue, Notify::kSetFocus, [this](const DialogEvent&) { seen.push_back("value focus"); });
    // The scroll bar does not move by itself: the handler reads the position, works out the new
    // one and sets it. It does no range check, because SetPos holds the result inside the range
    // given in OnInitDialog; a page down from 14 asks for 24 and ends at 20.
    MapNotify(kScroll, Notify::kScroll, [this](const DialogEvent& e) {
      int pos = GetPos(kScroll);
      if (e.code == kScrollLineDown) pos += 1;
      else if (e.code == kScrollPageDown) pos += 10;
      else if (e.code == kScrollThumbTrack) pos = e.pos;
      SetPos(kScroll, pos);
    });
  }
  // The combo is filled before the base class runs, so its entries exist when an index is
  // selected. The template gives the combo no sort flag, so the indices follow the order of these
  // calls: Round is 0, Pear 1 and Heart 2. The spin likewise gets its range before its position.
  bool OnInitDialog() override {
    AddString(kCombo, "Round");
    AddString(kCombo, "Pear");
    AddString(kCombo, "Heart");
    SetRange(kSpin, 2, 10000);
    SetPos(kSpin, count);
    SetRange(kScroll, 0, 20);
    return Dialog::OnInitDialog();
  }
  // One routine serves both directions, loading the controls and saving them, with the members
  // bound by reference. When a save is refused at a later field, the members named earlier must
  // keep their old values as well; the cancel test checks this with a good value followed by a bad
  // count.
  void DoDataExchange(DataExchange& dx) override {
    dx.Float(kEditValue, value, 0.01f, 100.0f);
    dx.Int(kEditCount, count, 2, 10000);
    dx.ComboIndex(kCombo, choice);
    dx.Check(kCheck, keep);
    dx.Radio(kRadio0, radio);
  }
};

class DialogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the scripts, queued answers and
  // recorded texts held in `h` do not carry over from one test to the next. Within a test they do,
  // which is why several tests clear them between runs.
  HeadlessApp h;
};

TEST_F(DialogTest, RangeCheckRefusesOutOfRangeValueKeepsTheDialogOpenThenAccepts) {
  SampleDialog d;
  bool stayedOpen = false;
  int focusAfterRefusal = 0;
  std::string textAfterRefusal;
  // The script has to be queued before DoModal, which returns only once the dialog has ended.
  // State during the run can therefore be seen only from a Call step, which copies what it needs
  // into locals for checking afterwards.
  h.dialogs.Expect(kSampleId)
      .SetText(kEditValue, "200")
      .Ok()
      .Call([&](Dialog& dlg) {
        stayedOpen = dlg.IsOpen() && !dlg.Ended();
        focusAfterRefusal = dlg.FocusId();
        textAfterRefusal = dlg.GetItemText(kEditValue);
      })
      .SetText(kEditValue, "5")
      .Ok();
  // One answer is queued for the one refusal: 200 lies above the limit of 100 and brings up the
  // message, while 5 passes without one.
  h.backend.messageBoxAnswers = {kIdOk};
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(focusAfterRefusal, kEditValue);
  EXPECT_EQ(textAfterRefusal, "200");
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  // The lower bound is the float 0.01f, which is really about 0.0099999998, so this also checks
  // that the message prints the bound in its short form.
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Please enter a number between 0.01 and 100.");
  EXPECT_FLOAT_EQ(d.value, 5.0f);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_TRUE(h.frame()->IsEnabled());
}

TEST_F(DialogTest, CancelLeavesTheBoundValuesAlone) {
  SampleDialog d;
  d.value = 3.5f;
  // All three entries would be valid on OK, so it is the cancel alone that keeps them out of the
  // members.
  h.dialogs.Expect(kSampleId).SetText(kEditValue, "7").Check(kCheck, 1).Select(kCombo, 2).Cancel();
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_FLOAT_EQ(d.value, 3.5f);
  EXPECT_EQ(d.keep, 0);
  EXPECT_EQ(d.choice, 0);
  // Escape and the close box are Cancel too.
  h.dialogs.Expect(kSampleId).SetText(kEditValue, "8").Close();
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_FLOAT_EQ(d.value, 3.5f);
  // An OK refused by a later field, then Cancel: the fields before it keep their values too.
  h.dialogs.Expect(kSampleId).SetText(kEditValue, "9").SetText(kEditCount, "1").Ok().Cancel();
  h.backend.messageBoxAnswers = {kIdOk};
  EXPECT_EQ(d.DoModal(), kIdCancel);
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Please enter an integer between 2 and 10000.");
  EXPECT_FLOAT_EQ(d.value, 3.5f);
  EXPECT_EQ(d.count, 2);
}

TEST_F(DialogTest, MainWindowIsDisabledOnlyWhileTheModalRunLasts) {
  SampleDialog d;
  bool disabledDuring = false;
  h.dialogs.Expect(kSampleId).Call([&](Dialog&) { disabledDuring = !h.frame()->IsEnabled(); }).Enter();
  EXPECT_EQ(d.DoModal(), kIdOk);  // Enter presses the default button
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(h.frame()->IsEnabled());
}

TEST_F(DialogTest, ComboDoubleClickActsAsOkWhereTheOwnerSaysSo) {
  SampleDialog d;
  // The script has no closing step: the double click must end the dialog through the handler, or
  // the script would run out. The second dialog below refuses that, so its script needs a Cancel,
  // and its choice stays 0 although entry 2 was double-clicked.
  h.dialogs.Expect(kSampleId).DoubleClick(kCombo, 1);
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(d.choice, 1);

  SampleDialog other;
  other.doubleClickIsOk = false;
  bool open = false;
  h.dialogs.Expect(kSampleId).DoubleClick(kCombo, 2).Call([&](Dialog& dlg) { open = dlg.IsOpen(); }).Cancel();
  EXPECT_EQ(other.DoModal(), kIdCancel);
  EXPECT_TRUE(open);
  EXPECT_EQ(other.seen.back(), "combo double click");
  EXPECT_EQ(other.choice, 0);
}

TEST_F(DialogTest, ExchangeLoadsTheFieldsAndSavesEveryKind) {
  SampleDialog d;
  d.value = 0.25f;
  d.count = 12;
  d.choice = 2;
  d.keep = 1;
  d.radio = 1;
  std::string loaded;
  // The start values are ones the dialog cannot report, so a Call step that never ran shows up as
  // a failure. For the combo -1 would not do, since GetCurSel returns it when nothing is selected.
  int loadedChoice = -5, loadedRadio1 = -1, loadedCheck = -1;
  h.dialogs.Expect(kSampleId)
      .Call([&](Dialog& dlg) {
        loaded = dlg.GetItemText(kEditValue) + "," + dlg.GetItemText(kEditCount);
        loadedChoice = dlg.GetCurSel(kCombo);
        loadedRadio1 = dlg.IsChecked(kRadio1);
        loadedCheck = dlg.IsChecked(kCheck);
      })
      .SetText(kEditValue, " 42.5 ")
      .SetText(kEditCount, "300")
      .Select(kCombo, 0)
      .Click(kCheck)
      .Click(kRadio2)
      .Ok();
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(loaded, "0.25,12");
  EXPECT_EQ(loadedChoice, 2);
  EXPECT_EQ(loadedRadio1, 1);
  EXPECT_EQ(loadedCheck, 1);
  // The text was entered with a space on each side, so blanks around a number are accepted. Keep
  // ends at 0 because the click toggles a box that was loaded as checked.
  EXPECT_FLOAT_EQ(d.value, 42.5f);
  EXPECT_EQ(d.count, 300);
  EXPECT_EQ(d.choice, 0);
  EXPECT_EQ(d.keep, 0);
  EXPECT_EQ(d.radio, 2);
}

struct RefusalCase {
  int id;
  const char* text;
  const char* message;
};

TEST_F(DialogTest, RefusedTextsGiveTheFrameworkMessagesAndFocusTheEdit) {
  // The cases separate text that is no number from a number out of range. The C library's strtod
  // would take both "inf" and "0x10", yet both must be refused as text here. "1e3" does count as a
  // number, 1000, so it gets the range message instead.
  const RefusalCase cases[] = {
      {kEditValue, "abc", "Please enter a number."},
      {kEditValue, "", "Please enter a number."},
      {kEditValue, "inf", "Please enter a number."},
      {kEditValue, "0x10", "Please enter a number."},
      {kEditValue, "1e3", "Please enter a number between 0.01 and 100."},
      {kEditValue, "0.001", "Please enter a number between 0.01 and 100."},
      {kEditCount, "1", "Please enter an integer between 2 and 10000."},
      {kEditCount, "", "Please enter an integer."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.text);
    SampleDialog d;
    d.value = 9.0f;
    int focus = 0;
    // The loop shares one backend across its cases, so the texts are cleared and a new answer
    // queued each time; otherwise the count of one message would fail from the second case on.
    h.backend.messageBoxTexts.clear();
    h.backend.messageBoxAnswers = {kIdOk};
    h.dialogs.Expect(kSampleId)
        .SetText(c.id, c.text)
        .Ok()
        .Call([&](Dialog& dlg) { focus = dlg.FocusId(); })
        .Cancel();
    EXPECT_EQ(d.DoModal(), kIdCancel);
    ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(h.backend.messageBoxTexts[0], c.message);
    EXPECT_EQ(focus, c.id);
    EXPECT_FLOAT_EQ(d.value, 9.0f);
  }
  // An integer edit refuses a fraction with its own message (the number-only edit takes no '.').
  SampleDialog d;
  h.backend.messageBoxTexts.clear();
  h.backend.messageBoxAnswers = {kIdOk};
  bool refused = false;
  // Typing and setting text are two separate ways in. The edit's number-only style turns away the
  // typed "2.5", so the program puts it there directly to reach the second barrier, the integer
  // check made when OK saves the fields.
  h.dialogs.Expect(kSampleId)
      .Call([&](Dialog& dlg) {
        refused = !dlg.OnUserText(kEditCount, "2.5");
        dlg.SetItemText(kEditCount, "2.5");  // the program may still put it there
      })
      .Ok()
      .Cancel();
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_TRUE(refused);
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Please enter an integer.");
}

// A single run covers several effects, so the order of the steps matters. The disabled check box
// and the hidden radio button must both refuse clicks, item id 0 stands for the dialog itself and
// sets its caption, and the spin adds 3 to the starting count of 2.
TEST_F(DialogTest, ControlsEnableShowRetextSpinScrollAndFocusNotifications) {
  SampleDialog d;
  std::string spinBuddy;
  int scrollPos = -1;
  bool disabledClickRefused = false;
  h.dialogs.Expect(kSampleId)
      .Call([&](Dialog& dlg) {
        dlg.SetItemText(kLabel, "Height");
        dlg.SetItemText(0, "Renamed");
        dlg.EnableItem(kCheck, false);
        dlg.ShowItem(kRadio2, false);
        disabledClickRefused = !dlg.OnUserClick(kCheck) && !dlg.OnUserClick(kRadio2);
      })
      .Spin(kSpin, 3)
      .Call([&](Dialog& dlg) { spinBuddy = dlg.GetItemText(kEditCount); })
      .Scroll(kScroll, kScrollLineDown)
      .Scroll(kScroll, kScrollPageDown)
      .Scroll(kScroll, kScrollThumbTrack, 4)
      .Scroll(kScroll, kScrollPageDown)
      .Scroll(kScroll, kScrollPageDown)
      .Call([&](Dialog& dlg) { scrollPos = dlg.GetPos(kScroll); })
      .Focus(kEditValue)  // it has the focus from the start: no notification
      .Focus(kEditCount)
      .Focus(kEditValue)
      .Ok();
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_TRUE(disabledClickRefused);
  EXPECT_EQ(d.Caption(), "Renamed");
  EXPECT_EQ(d.GetItemText(kLabel), "Height");
  EXPECT_EQ(spinBuddy, "5");
  EXPECT_EQ(d.count, 5);
  EXPECT_EQ(scrollPos, 20);  // 1, 11, 4, 14, then clamped to the range
  EXPECT_EQ(d.keep, 0);
  // Of the three focus steps only the last is a move into the value edit: the first finds it
  // focused already and the second goes to the count edit.
  EXPECT_EQ(std::count(d.seen.begin(), d.seen.end(), "value focus"), 1);
}

TEST_F(DialogTest, DialogOpenedFromAModalDialogBelongsToIt) {
  SampleDialog outer;
  SampleDialog inner;
  bool outerDisabled = false, frameDisabled = false, outerBack = false;
  int innerResult = 0;
  outer.MapClick(kCheck, [&] { innerResult = inner.DoModal(); });
  // Both dialogs have the id 900, so the scripts are told apart only by their order: the outer
  // dialog opens first and takes this one. Its click step does not finish until the inner DoModal
  // returns, so the next step sees whether the outer dialog was enabled again.
  h.dialogs.Expect(kSampleId).Click(kCheck).Call([&](Dialog& d) { outerBack = d.IsEnabled(); }).Ok();
  h.dialogs.Expect(kSampleId)
      .Call([&](Dialog&) {
        outerDisabled = !outer.IsEnabled();
        frameDisabled = !h.frame()->IsEnabled();
      })
      .SetText(kEditValue, "4")
      .Ok();
  EXPECT_EQ(outer.DoModal(), kIdOk);
  EXPECT_EQ(innerResult, kIdOk);
  EXPECT_TRUE(outerDisabled);
  EXPECT_TRUE(frameDisabled);
  EXPECT_TRUE(outerBack);
  EXPECT_FLOAT_EQ(inner.value, 4.0f);
  EXPECT_TRUE(h.frame()->IsEnabled());
}

TEST_F(DialogTest, CustomEndCodesAndEndingDuringInitialisation) {
  SampleDialog d;
  // The fields are saved first, and the dialog ends with its own code only if they were accepted.
  // The 6 is therefore in `value` by the time 1003 is returned, while a refused field would leave
  // the dialog open.
  d.MapClick(kCheck, [&] {
    if (d.UpdateData(true)) d.EndDialog(1003);
  });
  h.dialogs.Expect(kSampleId).SetText(kEditValue, "6").Click(kCheck);
  EXPECT_EQ(d.DoModal(), 1003);
  EXPECT_FLOAT_EQ(d.value, 6.0f);

  struct AtOnce : SampleDialog {
    bool OnInitDialog() override {
      SampleDialog::OnInitDialog();
      EndDialog(kIdCancel);
      return true;
    }
  } quick;
  // The script is empty on purpose: the dialog ends inside its own initialisation, so it must
  // close without asking for a single step.
  h.dialogs.Expect(kSampleId);
  EXPECT_EQ(quick.DoModal(), kIdCancel);
  EXPECT_FALSE(quick.IsOpen());
  EXPECT_TRUE(h.frame()->IsEnabled());
}

TEST_F(DialogTest, UnexpectedDialogFailsAndIsCancelled) {
  std::vector<std::string> reports;
  // The handler collects the reports so that the test can examine them. In each case the dialog
  // still returns as cancelled, so a missing or short script cannot leave DoModal waiting for
  // ever.
  h.dialogs.onUnexpected = [&](const std::string& what) { reports.push_back(what); };
  SampleDialog d;
  EXPECT_EQ(d.DoModal(), kIdCancel);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("unexpected dialog 900"), std::string::npos);
  // A script that runs out before the dialog ends is reported too.
  reports.clear();
  h.dialogs.Expect(kSampleId).SetText(kEditValue, "3");
  EXPECT_EQ(d.DoModal(), kIdCancel);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("script ran out"), std::string::npos);
  // Common dialogs without an answer as well.
  reports.clear();
  uint32_t custom[16] = {};
  EXPECT_FALSE(ChooseColour(0x123456, custom).has_value());
  EXPECT_FALSE(ChooseFont(FontDescription{}).has_value());
  EXPECT_FALSE(BrowseForFolder().has_value());
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(DialogTest, ModelessDialogStaysOpenWhileMessagesFlow) {
  SampleDialog d;
  ASSERT_TRUE(d.CreateModeless());
  EXPECT_TRUE(h.frame()->IsEnabled());  // a tool dialog leaves the main window working
  int commands = 0;
  h.frame()->MapCommand(5105, [&] { ++commands; });
  int ticks = 0;
  // The window handles timer messages alone and returns false for the rest, which leaves those to
  // the default handling. Its counter is a pointer to a local, so it has to be set before the
  // timer is started.
  struct Ticker : Window {
    int* ticks;
    bool OnMessage(const Message& m, int64_t& r) override {
      if (m.message != kMsgTimer) return false;
      ++*ticks;
      r = 0;
      return true;
    }
  } ticker;
  ticker.ticks = &ticks;
  ASSERT_TRUE(ticker.Create(h.frame(), Rect{0, 0, 10, 10}, "", false));
  ticker.SetTimer(1, 50);
  for (int i = 0; i < 3; ++i) h.app->PostCommand(5105);
  // With a 50 ms timer, 200 ms leaves room for four ticks. The check below asks for at least
  // three, so the exact number delivered does not matter, whereas each of the three posted
  // commands must arrive.
  h.AdvanceTime(200);
  EXPECT_EQ(commands, 3);
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(d.IsOpen());
  // The user works in it meanwhile; its handlers run from the same loop.
  EXPECT_TRUE(d.OnUserText(kEditValue, "12"));
  EXPECT_TRUE(d.OnUserClick(kIdOk));
  EXPECT_TRUE(d.IsOpen());  // nothing happens before the loop hands the click over
  h.RunUntilIdle();
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(d.EndCode(), kIdOk);
  EXPECT_FLOAT_EQ(d.value, 12.0f);
  ticker.Destroy();
}

TEST_F(DialogTest, ListsTreesAndImageLists) {
  DialogTemplate t;
  t.id = 215;
  t.cx = 200;
  t.cy = 150;
  t.Add(ControlKind::kListView, 1401, "", 0, 0, 150, 150);
  t.Add(ControlKind::kTreeView, 1831, "", 150, 0, 50, 150);
  t.Add(ControlKind::kListBox, 1402, "", 0, 0, 10, 10, kStyleSort);
  Dialog d(t);
  ASSERT_TRUE(d.CreateModeless());
  Image24 picture;
  picture.width = 2;
  picture.height = 2;
  // Two pixels take 6 bytes, padded to 8 per row, and the rows run from the bottom up in blue,
  // green, red order. Index 0 is thus the blue of the bottom-left pixel, and 8 + 5 = 13 is the red
  // of the second pixel in the top row.
  picture.rowBytes = Image24RowBytes(2);
  std::vector<uint8_t> bytes(static_cast<size_t>(picture.rowBytes) * 2, 0);
  bytes[0] = 255;  // bottom-left blue
  bytes[static_cast<size_t>(picture.rowBytes) + 5] = 255;  // top-right red
  picture.pixels = bytes.data();
  EXPECT_EQ(d.AddImage(1401, picture), 0);
  // This refers to an entry of the control's own image list, which SetImageItems replaces further
  // down, so it must not be used after that call.
  const Canvas& image = d.Control(1401)->images[0];
  EXPECT_EQ(image.Pixel(0, 1), MakeColour(0, 0, 255));
  EXPECT_EQ(image.Pixel(1, 0), MakeColour(255, 0, 0));
  for (const char* name : {"Round", "Marquise", "Pear"}) d.AddString(1401, name, 0);
  // Scrolling to item 2 here and right-clicking item 1 below leave a top index and a selection
  // behind, which gives the later checks for 0 and -1 after SetImageItems something to reset.
  d.EnsureVisible(1401, 2);
  EXPECT_EQ(d.Control(1401)->topIndex, 2);
  std::vector<int> clicks;
  d.MapNotify(1401, Notify::kRightClicked, [&](const DialogEvent& e) { clicks.push_back(e.item); });
  EXPECT_TRUE(d.OnUserRightClick(1401, 1));
  h.RunUntilIdle();
  EXPECT_EQ(clicks, std::vector<int>{1});
  EXPECT_EQ(d.GetCurSel(1401), 1);
  // The whole image list with its items at once: item i shows image i, nothing selected.
  d.SetImageItems(1401, {Canvas(4, 3, 1), Canvas(4, 3, 2)}, {"Oval", "Heart"});
  EXPECT_EQ(d.GetCount(1401), 2);
  EXPECT_EQ(d.GetItemString(1401, 1), "Heart");
  EXPECT_EQ(d.Control(1401)->items[1].image, 1);
  EXPECT_EQ(d.Control(1401)->imageWidth, 4);
  EXPECT_EQ(d.Control(1401)->images[1].Pixel(0, 0), 2u);
  EXPECT_EQ(d.GetCurSel(1401), -1);
  EXPECT_EQ(d.Control(1401)->topIndex, 0);
  // Control 1402 is a plain list box, so the call must leave it empty; the sorting checks below
  // rely on that, as they expect their own first string at index 0.
  d.SetImageItems(1402, {Canvas(1, 1)}, {"not a list view"});
  EXPECT_EQ(d.GetCount(1402), 0);

  int root = d.InsertTreeItem(1831, "materials");
  int gold = d.InsertTreeItem(1831, "gold", root);
  int silver = d.InsertTreeItem(1831, "silver", root);
  EXPECT_EQ(d.TreeChildren(1831, root), (std::vector<int>{gold, silver}));
  EXPECT_EQ(d.TreeParent(1831, silver), root);
  EXPECT_EQ(d.InsertTreeItem(1831, "orphan", 999), -1);
  EXPECT_TRUE(d.OnUserSelect(1831, silver));
  EXPECT_EQ(d.TreeItemText(1831, d.GetCurSel(1831)), "silver");

  // The list box has the sort flag, so the strings end up as heart, pear, round whatever the order
  // of adding. The exact search ignores case and finds "ROUND" at 2, and selecting the missing
  // index 7 fails and leaves nothing selected.
  d.AddString(1402, "pear");
  d.AddString(1402, "heart");
  d.AddString(1402, "round");
  EXPECT_EQ(d.GetItemString(1402, 0), "heart");
  EXPECT_EQ(d.FindStringExact(1402, "ROUND"), 2);
  EXPECT_FALSE(d.SetCurSel(1402, 7));
  EXPECT_EQ(d.GetCurSel(1402), -1);
  d.DestroyDialog();
}

// Where the pieces of a tabbed line start: one stop repeats; several are the tabs' places in turn, then
// the distance of the last two; none is a stop every 32 base units.
TEST(DialogUnitsTest, TabbedLinesLayOutPiecesAtTheStops) {
  // Every character counts as 5 pixels wide, so the expected places can be worked out by hand.
  // "ab" ends at 10 and the tab goes on to 20; there "c" starts, and the line ends at 25.
  auto five = [](std::string_view piece) { return static_cast<int>(piece.size()) * 5; };
  struct Case {
    const char* line;
    std::vector<int> stops;
    // There is one start for each piece, empty ones included: two leading tabs give empty pieces
    // at 0 and 20 before the text at 40. With no stops given, the step is 32 x 8 / 4 = 64 pixels.
    std::vector<int> starts;
    int end;
  } cases[] = {
      {"ab\tc", {20}, {0, 20}, 25},
      {"abcd\tc", {20}, {0, 40}, 45},  // a piece ending on a stop goes on to the next
      {"\t\tx", {20}, {0, 20, 40}, 45},
      {"a\tb\tc\td", {10, 30, 40}, {0, 10, 30, 40}, 45},
      {"a\tb\tc\td\te", {10, 30, 40}, {0, 10, 30, 40, 50}, 55},  // beyond the last: every 10
      {"a\tb", {}, {0, 64}, 69},
  };
  for (const Case& c : cases) {
    const TabbedLayout layout = LayOutTabbedText(c.line, c.stops, five);
    EXPECT_EQ(layout.starts, c.starts) << c.line;
    EXPECT_EQ(layout.end, c.end) << c.line;
  }
}

TEST(DialogUnitsTest, BaseUnitsAndTabbedTextWidth) {
  DialogTemplate t;
  DialogBaseUnits u = TemplateBaseUnits(t);
  EXPECT_EQ(u.x, 6);
  EXPECT_EQ(u.y, 13);
  // Widths scale by a quarter of the x unit and heights by an eighth of the y unit: 40 x 6 / 4 =
  // 60 and 16 x 13 / 8 = 26. Added to the corner at (6, 13), they give the right and bottom edges
  // 66 and 39.
  EXPECT_EQ(DialogUnitsToPixels(u, 4, 8, 40, 16), (Rect{6, 13, 66, 39}));
  EXPECT_EQ(DefaultDialogBaseUnits().x, 8);
  // The hotkey list's tab stop: (8 x 10) / 4 = 20 pixels; tabs go to the next stop after the pen.
  FontDescription f = TemplateFont(t);
  int stop = (DefaultDialogBaseUnits().x * 10) / 4;
  EXPECT_EQ(TabbedTextWidth("\t\t", stop, f), 40);
  int word = TabbedTextWidth("Edit", stop, f);
  EXPECT_GT(word, 0);
  // The division rounds down and one stop is added, so a word that ends exactly on a stop still
  // moves on: a width of 20 with stops every 20 gives 40, not 20.
  EXPECT_EQ(TabbedTextWidth("Edit\t", stop, f), (word / stop + 1) * stop);
  EXPECT_EQ(TabbedTextWidth("\tEdit", stop, f), stop + word);
  // A control's own font is the one its text is measured in.
  t.Add(ControlKind::kEdit, 1300, "", 0, 0, 10, 10).font = FontDescription{"Liberation Serif", -40, 700, false};
  t.Add(ControlKind::kListBox, 1401, "", 0, 0, 10, 10);
  Dialog d(t);
  EXPECT_EQ(d.ControlFont(1300).height, -40);
  EXPECT_EQ(d.ControlFont(1401).height, f.height);
  EXPECT_GT(TabbedTextWidth("Edit", stop, d.ControlFont(1300)), word);
}

// A control's font changes while the dialog runs: the measure follows, the backend hears of it, and
// nothing puts it back to the template's.
TEST_F(DialogTest, AControlsFontChangesWhileTheDialogRuns) {
  SampleDialog d;
  const FontDescription serif{"Liberation Serif", -40, 700, false};
  int before = 0, after = 0, back = 0;
  h.dialogs.Expect(kSampleId)
      .Call([&](Dialog& dlg) {
        before = TabbedTextWidth("Ring", 0, dlg.ControlFont(kEditValue));
        dlg.SetControlFont(kEditValue, serif);
        after = TabbedTextWidth("Ring", 0, dlg.ControlFont(kEditValue));
        // An empty value removes the control's own font, and its text is measured in the
        // template's font again. "Ring" has no tab in it, so the stop of 0 passed to the measuring
        // calls plays no part.
        dlg.SetControlFont(kEditValue, std::nullopt);
        back = TabbedTextWidth("Ring", 0, dlg.ControlFont(kEditValue));
      })
      .Cancel();
  d.DoModal();
  EXPECT_GT(after, before);
  EXPECT_EQ(back, before);
  const FontDescription shell = TemplateFont(d.Template());
  std::vector<std::string> fonts;
  // The log records other events as well, so only the font lines are kept. There must be exactly
  // two, in order: the change to the serif font, then the return to the template's font by its
  // name and height.
  for (const std::string& line : h.dialogs.log)
    if (line.find(" font ") != std::string::npos) fonts.push_back(line);
  EXPECT_EQ(fonts, (std::vector<std::string>{"control 1301 font Liberation Serif -40",
                                             "control 1301 font " + shell.faceName + " " + std::to_string(shell.height)}));
}

// The dialog of the run: made once with what its first use gives, kept between uses, new after the
// program's state reset of its layer (and only of its layer).
struct Counted {
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
  int value;
  static inline int alive = 0;
};

TEST(RunDialogTest, MadeOnceKeptAndFreedByItsLayersReset) {
  // The holder is static and outlives the test, so it is emptied first in case the test is
  // repeated in the same process.
  static RunDialog<Counted, StateLayer::kTools> holder;
  holder.Reset();
  EXPECT_FALSE(holder);
  Counted& first = holder.Get(3);
  // The second call returns the same object and ignores its argument, which is why the value stays
  // 3.
  EXPECT_EQ(&holder.Get(4), &first);
  EXPECT_EQ(holder->value, 3);
  EXPECT_EQ(Counted::alive, 1);
  ResetStateLayer(StateLayer::kApp);
  EXPECT_EQ(holder.get(), &first);
  // Remake replaces the object, so `first` must not be used from here on. The count stays at 1
  // because the old object is gone once the new one is in place.
  EXPECT_EQ(holder.Remake(5).value, 5);
  EXPECT_EQ(Counted::alive, 1);
  ResetProgramState();
  EXPECT_FALSE(holder);
  EXPECT_EQ(Counted::alive, 0);
}

// ---------------------------------------------------------------------------------------------------
// The progress window base.

class ProgressTest : public ::testing::Test {
 protected:
  HeadlessApp h;
};

TEST_F(ProgressTest, DisablesTheMainWindowPumpsAndReportsCancel) {
  int accelerated = 0;
  h.frame()->MapCommand(4242, [&] { ++accelerated; });
  h.frame()->SetAccelerators(AcceleratorTable({AccelEntry{kAccelVirtualKey | kAccelControl, 'K', 4242}}));
  {
    // The inner block sets the window's lifetime: leaving it destroys the window, and that is what
    // enables the main window again for the last check.
    ProgressWindow p;
    ASSERT_TRUE(p.Open());
    EXPECT_FALSE(h.frame()->IsEnabled());
    EXPECT_TRUE(p.OwnerDisabled());
    p.SetBarRange(0, 10);
    p.SetBarStep(1);
    // Keys meant for the main window reach no command while the window is up.
    h.PostKeyDown(h.frame(), 'K', kModControl);
    h.PostKeyDown(&p, kVkEscape);
    h.PostKeyDown(&p, kVkEscape);
    h.PostKeyDown(&p, kVkReturn);  // Enter does nothing
    p.PumpMessages();
    p.PumpMessages();
    EXPECT_TRUE(p.IsOpen());
    // Escape only sets a flag, and the window stays open for the running operation to notice it.
    // Taking the request clears it, so two presses give one cancel and the second read finds
    // nothing.
    EXPECT_TRUE(p.TakeCancelRequest());
    EXPECT_FALSE(p.TakeCancelRequest());  // read once, whatever the number of presses
    EXPECT_EQ(accelerated, 0);
    // The bar starts again from its beginning past its end.
    for (int i = 0; i < 12; ++i) p.StepBar();
    // Twelve steps of 1 over a range of 0 to 10 come out at 12 - 10 = 2.
    EXPECT_EQ(p.BarPos(), 2);
    EXPECT_TRUE(p.SetCaptionIfChanged("Cutting into slices... 10%"));
    EXPECT_FALSE(p.SetCaptionIfChanged("Cutting into slices... 10%"));
  }
  EXPECT_TRUE(h.frame()->IsEnabled());
}

TEST_F(ProgressTest, AnOwnerThatWasAlreadyDisabledStaysDisabled) {
  h.frame()->Enable(false);
  {
    ProgressWindow p;
    ASSERT_TRUE(p.Open());
    // This tells whether the window itself did the disabling, not whether the owner is disabled.
    // Only in the first case may closing enable the owner, or a nested operation would free the
    // main window too early.
    EXPECT_FALSE(p.OwnerDisabled());
  }
  EXPECT_FALSE(h.frame()->IsEnabled());
  h.frame()->Enable(true);
  // Without a dialog backend the window cannot be made and the owner is left enabled.
  SetDialogBackend(nullptr);
  ProgressWindow p;
  EXPECT_FALSE(p.Open());
  EXPECT_TRUE(h.frame()->IsEnabled());
  SetDialogBackend(&h.dialogs);
}

// A tool dialog left open must not start a second operation from inside a running one's pumps (a scan
// in the middle of a render): it is disabled with the main window and comes back with it.
TEST_F(ProgressTest, ModelessDialogsOverTheOwnerAreDisabledWhileItRuns) {
  SampleDialog tool;
  ASSERT_TRUE(tool.CreateModeless());
  SampleDialog resting;
  ASSERT_TRUE(resting.CreateModeless());
  // This dialog is disabled before the operation starts, so the window must remember which dialogs
  // it disabled itself rather than enable every one when it closes.
  resting.EnableDialog(false);
  {
    ProgressWindow p;
    ASSERT_TRUE(p.Open());
    EXPECT_FALSE(tool.IsEnabled());
    EXPECT_FALSE(tool.OnUserText(kEditValue, "12"));
    EXPECT_FALSE(tool.OnUserClick(kIdOk));
    // Besides the direct calls above, a key is sent through the message queue, since the pump
    // inside a running operation is the other way to reach the default button.
    h.PostKeyDown(&tool, kVkReturn);
    p.PumpMessages();
    EXPECT_TRUE(tool.IsOpen());
    EXPECT_TRUE(p.IsEnabled());
  }
  EXPECT_TRUE(tool.IsEnabled());
  EXPECT_FALSE(resting.IsEnabled());  // disabled before, and so it stays
  EXPECT_TRUE(tool.OnUserClick(kIdOk));
  h.RunUntilIdle();
  EXPECT_FALSE(tool.IsOpen());
}

// ---------------------------------------------------------------------------------------------------
// Common dialogs.

TEST_F(DialogTest, ColourDialogShowsAndKeepsTheCustomColours) {
  uint32_t custom[16];
  for (int i = 0; i < 16; ++i) custom[i] = MakeColour(static_cast<uint32_t>(i), 0, 0);
  std::array<uint32_t, 16> edited{};
  edited.fill(MakeColour(1, 2, 3));
  // An answer has two parts: the colour chosen and the sixteen custom colours as the user left
  // them. The second part is written back into the caller's array, while the recorded request
  // still shows the colours from before.
  h.dialogs.colourAnswers.push_back({MakeColour(10, 20, 30), edited});
  EXPECT_EQ(ChooseColour(MakeColour(200, 200, 200), custom), MakeColour(10, 20, 30));
  ASSERT_EQ(h.dialogs.colourRequests.size(), 1u);
  EXPECT_EQ(h.dialogs.colourRequests[0].initial, MakeColour(200, 200, 200));
  EXPECT_EQ(h.dialogs.colourRequests[0].customColours[15], MakeColour(15, 0, 0));
  EXPECT_EQ(custom[7], MakeColour(1, 2, 3));
  // Cancel: nothing chosen; the panel's colours stay as the user left them.
  h.dialogs.colourAnswers.push_back({std::nullopt, std::nullopt});
  EXPECT_FALSE(ChooseColour(0, custom).has_value());
  EXPECT_EQ(custom[7], MakeColour(1, 2, 3));
}

TEST_F(DialogTest, FontChooserStartsFromTheLastFontChosen) {
  FontChooser chooser;
  FontDescription chosen;
  chosen.faceName = "Liberation Serif";
  chosen.height = -24;
  chosen.weight = 700;
  chosen.italic = true;
  h.dialogs.fontAnswers = {chosen, std::nullopt};
  EXPECT_TRUE(chooser.Choose());
  // The second call is cancelled, but its request is still recorded, and that is how the test sees
  // that the chooser offered the earlier font as its start.
  EXPECT_FALSE(chooser.Choose());
  ASSERT_EQ(h.dialogs.fontRequests.size(), 2u);
  EXPECT_TRUE(h.dialogs.fontRequests[0].trueTypeOnly);
  EXPECT_EQ(h.dialogs.fontRequests[1].initial.faceName, "Liberation Serif");
  EXPECT_EQ(h.dialogs.fontRequests[1].initial.weight, 700);
  EXPECT_EQ(chooser.Font().height, -24);  // a cancel keeps the last choice
}

TEST_F(DialogTest, FolderBrowserTakesOnlyFoldersOfTheFileSystem) {
  std::string dir = testing_support::ScratchDirectory();
  // The answers are used in order: a folder that exists, a path that does not, and a cancel. The
  // last two look the same to the caller, as no folder is returned.
  h.dialogs.folderAnswers = {dir, dir + "/missing", std::nullopt};
  EXPECT_EQ(BrowseForFolder("", "/"), dir);
  EXPECT_FALSE(BrowseForFolder().has_value());
  EXPECT_FALSE(BrowseForFolder().has_value());
}

TEST(FileFilterTest, FilterStringsBecomeToolkitFiltersAndTheChosenIndexComesBack) {
  const std::string filter = "Orvanite Files (*.ozd)|*.ozd|All Files (*.*)|*.*|";
  EXPECT_EQ(ToolkitNameFilters(filter), (std::vector<std::string>{"Orvanite Files (*.ozd)", "All Files (*)"}));
  // The index counts from 1, so the second filter gives 2. A filter that is not in the list gives
  // back the index passed in as the last argument.
  EXPECT_EQ(FilterIndexOfToolkitFilter(filter, "All Files (*)", 1), 2);
  EXPECT_EQ(FilterIndexOfToolkitFilter(filter, "Nothing (*.x)", 1), 1);
  EXPECT_EQ(ToolkitNameFilters("Pictures|*.bmp;*.jpg|"), std::vector<std::string>{"Pictures (*.bmp *.jpg)"});
  // A list without its last '|' still ends its last pattern; an entry without patterns is left out.
  std::vector<FileFilterEntry> entries = ParseFileFilter("STL Files (*.stl)|*.stl|Empty||Text|*.txt");
  // The entry named Empty has no pattern between its bars and is dropped, so Text moves up to
  // place 1.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].patterns, std::vector<std::string>{"*.txt"});
  EXPECT_TRUE(ParseFileFilter("").empty());
}

// The save dialog asks about the name that is really written: "ring" with the STL filter is
// "ring.stl", so an existing ring.stl is not replaced without a question.
TEST_F(DialogTest, SaveAsksAboutTheFinalNameAfterTheDefaultExtension) {
  FrameworkShellHost host(*h.app);
  // The host is a local object registered by address, so it is taken out again at the end of the
  // test, before it goes out of scope.
  SetShellHost(&host);
  std::string dir = testing_support::ScratchDirectory();
  std::ofstream(dir + "/ring.stl") << "solid ring\n";
  const std::string filter = "STL Files (*.stl)|*.stl|All Files (*.*)|*.*|";
  int index = 1;
  // No to the question shows the dialog again; the second name is new.
  h.backend.fileDialogAnswers = {dir + "/ring", dir + "/band"};
  h.backend.messageBoxAnswers = {kIdNo};
  const char* chosen = PromptFileName(false, index, filter, nullptr, nullptr, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(std::string(chosen), dir + "/band.stl");
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], dir + "/ring.stl already exists.\nDo you want to replace it?");
  ASSERT_EQ(h.backend.fileDialogs.size(), 2u);
  EXPECT_FALSE(h.backend.fileDialogs[0].confirmOverwrite);  // the toolkit asks nothing itself
  EXPECT_EQ(h.backend.fileDialogs[1].initialName, "ring");

  // Yes replaces; a name that does not exist, or an open dialog, asks nothing.
  h.backend.messageBoxTexts.clear();
  // The three names serve three calls: a save over the existing file, an open of it, and a save
  // under a new name. Only the first may ask, so one Yes is queued and the text count must stay at
  // 1.
  h.backend.fileDialogAnswers = {dir + "/ring", dir + "/ring", dir + "/new"};
  h.backend.messageBoxAnswers = {kIdYes};
  chosen = PromptFileName(false, index, filter, nullptr, nullptr, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(std::string(chosen), dir + "/ring.stl");
  chosen = PromptFileName(true, index, filter, nullptr, nullptr, nullptr);
  ASSERT_NE(chosen, nullptr);
  chosen = PromptFileName(false, index, filter, nullptr, nullptr, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(h.backend.messageBoxTexts.size(), 1u);
  SetShellHost(nullptr);
}

// Save As appends the document's extension; the question is about that file.
TEST_F(DialogTest, SaveAsAsksAboutTheDocumentFileWithItsExtension) {
  DocStrings strings;
  strings.filterName = "Orvanite Files (*.ozd)";
  strings.filterExt = ".ozd";
  int saves = 0;
  struct CountingDocument : Document {
    int* saves;
    explicit CountingDocument(int* s) : saves(s) {}
    // Saving is only counted and nothing is written, so the test can tell whether the save was
    // reached without touching the file on disk.
    bool OnSaveDocument(const std::string&) override {
      ++*saves;
      return true;
    }
  };
  DocTemplate* t = h.app->AddDocTemplate(std::make_unique<DocTemplate>(
      129, strings, [&] { return std::make_unique<CountingDocument>(&saves); },
      [] { return std::make_unique<ChildFrame>(); }, [] { return std::make_unique<View>(); }));
  Document* doc = t->OpenDocumentFile(std::nullopt);
  ASSERT_NE(doc, nullptr);
  std::string dir = testing_support::ScratchDirectory();
  std::ofstream(dir + "/model.ozd") << "kept";
  // After the No the file dialog comes up a second time, and the empty answer cancels it. That
  // ends the save as failed, with the document's save routine never called.
  h.backend.fileDialogAnswers = {dir + "/model", std::nullopt};
  h.backend.messageBoxAnswers = {kIdNo};
  EXPECT_FALSE(doc->DoSave(std::string()));
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], dir + "/model.ozd already exists.\nDo you want to replace it?");
  EXPECT_EQ(saves, 0);
  h.backend.fileDialogAnswers = {dir + "/model"};
  h.backend.messageBoxAnswers = {kIdYes};
  EXPECT_TRUE(doc->DoSave(std::string()));
  EXPECT_EQ(saves, 1);
  // The document takes on the path with the extension added, the same name the question was about,
  // not the one that was typed.
  EXPECT_EQ(doc->GetPathName(), dir + "/model.ozd");
}

}  // namespace
