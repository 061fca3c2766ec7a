// Dialogs built from a DialogTemplate: controls found by id, data exchange between the controls and the
// dialog's own fields in both directions with range checks, end codes, notifications from the
// controls, focus, modal runs and modeless dialogs that stay open while the views work.
//
// The dialog keeps the state of every control itself (texts, checks, lists, selections, positions);
// a DialogBackend shows it (Qt) or lets a script play the user (headless). What the user does arrives
// through the OnUser* entry points, which change the state and post the control's notification to the
// dialog, so handlers run from the message loop in the order the input came.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/framework.h"
#include "platform/image24.h"
#include "platform/installation.h"

class Dialog;
struct FileDialogRequest;

// What a control reports to its dialog.
enum class Notify {
  kClicked,        // a button (check boxes and radio buttons after their state changed)
  kDoubleClicked,  // a button, or an item of a list, combo list, list view or tree
  kSelChange,      // list box, combo box, list view, tree: the selection changed
  kEditChange,     // edit or combo edit: the text changed
  kSetFocus,       // the control gained the focus
  kKillFocus,      // the control lost the focus
  kRightClicked,   // list view or tree item
  kScroll,         // scroll bar or spin: `code` is the scroll code, `pos` the position
};

// Scroll codes of scroll bars and spins.
enum : int {
  kScrollLineUp = 0,  // also line left
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

struct DialogEvent {
  int id = 0;
  Notify notify = Notify::kClicked;
  int item = -1;  // list item, tree item or image index where it applies
  int code = 0;   // scroll code
  int pos = 0;    // scroll or spin position
};

// One item of a list box, combo box, list view or tree view.
struct ControlItem {
  std::string text;
  int image = -1;      // list view: index in the image list
  int parent = -1;     // tree view: the parent item's handle, -1 at the root
  uint64_t data = 0;   // the owner's value
  int handle = 0;      // tree view: stays with the item while others come and go
  bool selected = false;  // multi-selection list views
};

// The state of one control.
struct DialogControl {
  ControlTemplate tmpl;
  std::string text;
  int check = 0;  // 0 off, 1 on, 2 indeterminate
  bool enabled = true;
  bool visible = true;
  std::vector<ControlItem> items;
  int selection = -1;  // list item index (tree: item handle), -1 none
  int topIndex = 0;    // list view and list box: the item scrolled into view last
  int rangeMin = 0;    // scroll bar, spin, progress
  int rangeMax = 100;
  int pos = 0;
  int step = 10;       // progress bar step
  int page = 0;        // scroll bar page size
  uint32_t colour = 0;  // colour swatch
  bool pressed = false;
  std::vector<Canvas> images;  // list view image list
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<int> tabStops;   // list box, dialog units
  int columnWidth = 0;         // list box, pixels
  std::optional<FontDescription> font;
  int nextHandle = 1;
  void* peer = nullptr;        // the backend's widget

  ControlKind Kind() const { return tmpl.kind; }
  int Id() const { return tmpl.id; }
  bool IsButtonLike() const;
  bool HasList() const;
  bool HasEdit() const;
  // The index of the item with the handle (tree views), -1 when none.
  int IndexOfHandle(int handle) const;
};

// What changed when the dialog tells the backend about a control.
enum class ControlChange { kText, kCheck, kState, kItems, kSelection, kRange, kPosition, kColour, kImages, kFont, kScrollTo };

// The backend side of dialogs. Installed with SetDialogBackend; every call runs on the user-interface
// thread.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // The dialog's window exists (controls and their state are set, the init handler has not run yet).
  virtual void OnDialogCreated(Dialog&) {}
  // After the init handler, when the dialog shows.
  virtual void OnDialogShown(Dialog&) {}
  virtual void OnDialogDestroyed(Dialog&) {}
  virtual void OnDialogChanged(Dialog&) {}  // caption, visibility or enabled state
  virtual void OnControlChanged(Dialog&, DialogControl&, ControlChange) {}
  virtual void OnFocusChanged(Dialog&, int /*id*/) {}
  // One step of a modal run: wait for the user (at most `timeoutMs`, -1 without limit). False ends the
  // run with Cancel (nothing can ever arrive: a script ran out).
  virtual bool WaitForDialogInput(Dialog& dialog, int timeoutMs) = 0;

  // Common dialogs (common_dialogs.h). Nothing: cancelled.
  virtual std::optional<uint32_t> ChooseColour(uint32_t initial, uint32_t customColours[16]) = 0;
  virtual std::optional<FontDescription> ChooseFont(const FontDescription& initial, bool trueTypeOnly) = 0;
  virtual std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initial) = 0;
  // The open and save dialogs are the framework backend's (Backend::FileDialog).
};

// Installs the dialog backend (null: none; dialogs then fail to open). Not owned.
void SetDialogBackend(DialogBackend* backend);
DialogBackend* GetDialogBackend();
// Installs a dialog backend for as long as the object lives (installation.h).
using DialogBackendInstallation = Installation<DialogBackend, GetDialogBackend, SetDialogBackend>;

// Data exchange between a dialog's controls and its fields. Saving, a value that does not parse or is
// out of range shows the framework's message, puts the focus on the control and fails the exchange;
// later exchanges of the same pass do nothing.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}
  bool Saving() const { return saving_; }
  bool Failed() const { return failed_; }
  int FailedId() const { return failedId_; }
  Dialog& GetDialog() { return dialog_; }

  void Int(int id, int& value);
  void Int(int id, int& value, int min, int max);  // with a range check
  void Float(int id, float& value);
  void Float(int id, float& value, float min, float max);
  void Double(int id, double& value);
  void Double(int id, double& value, double min, double max);
  void Text(int id, std::string& value, int maxChars = 0);
  void Check(int id, int& value);
  // The index of the checked radio button in the group that starts at `firstId` (-1 none).
  void Radio(int firstId, int& index);
  void ComboIndex(int id, int& index);
  void ComboText(int id, std::string& text);
  void ListIndex(int id, int& index);
  void ScrollPos(int id, int& pos);

  // A number the dialog keeps as the text of its control (a combo's edit, say; the text itself is
  // exchanged by Text or ComboText): saving, the text must read whole as an integer within min..max
  // (a float; a number within min..max). A refused text gets the range message where there is a
  // range (the message says what to type), else "Please enter a number.".
  void CheckInt(int id, const std::string& text, int min, int max);
  void CheckFloat(int id, const std::string& text);
  void CheckDouble(int id, const std::string& text, double min, double max);

  // Fails the exchange with a message (for checks of the dialog's own).
  void Fail(int id, const std::string& message);

  // Puts back every field that this pass changed (after a refusal, so that a later Cancel leaves the
  // fields as they were before OK was tried).
  void RestoreFields();

 private:
  bool Live() const { return !failed_; }
  // The text read as the field's kind and held to the range where one is given; on a refusal the
  // exchange fails with the framework's message and nothing comes back.
  template <class T>
  struct Range {
    T min, max;
  };
  std::optional<int> TakeInt(int id, const std::string& text, std::optional<Range<int>> range);
  std::optional<float> TakeFloat(int id, const std::string& text, std::optional<Range<float>> range);
  std::optional<double> TakeDouble(int id, const std::string& text, std::optional<Range<double>> range);
  template <class T>
  void Store(T& field, T value) {
    undo_.push_back([&field, old = field] { field = old; });
    field = std::move(value);
  }
  std::vector<std::function<void()>> undo_;
  Dialog& dialog_;
  bool saving_;
  bool failed_ = false;
  int failedId_ = 0;
};

// Numbers typed into a dialog are read whole: blanks around them and nothing else (no trailing text,
// no hexadecimal, infinity or NaN). Nothing when the text is no such number, or an integer beyond int.
std::optional<int> ReadTypedInt(const std::string& text);
std::optional<double> ReadTypedNumber(const std::string& text);

// The framework's validation messages.
extern const char* const kMsgEnterInteger;          // "Please enter an integer."
extern const char* const kMsgEnterNumber;           // "Please enter a number."
extern const char* const kMsgEnterIntegerBetween;   // "Please enter an integer between %1 and %2."
extern const char* const kMsgEnterNumberBetween;    // "Please enter a number between %1 and %2."
extern const char* const kMsgEnterNoMoreChars;      // "Please enter no more than %1 characters."

class Dialog : public Window {
 public:
  explicit Dialog(DialogTemplate tmpl);
  ~Dialog() override;

  const DialogTemplate& Template() const { return template_; }
  int TemplateId() const { return template_.id; }

  // Runs the dialog modally over `owner` (null: the main window, which is disabled meanwhile) and
  // returns its end code; -1 when it could not be created.
  int DoModal(Window* owner = nullptr);
  // Creates the dialog modeless: it stays open while the program's messages flow, until it ends
  // (EndDialog or DestroyDialog). False when it could not be created.
  bool CreateModeless(Window* owner = nullptr);
  bool IsModal() const { return modal_; }
  bool IsOpen() const { return IsCreated(); }
  // The window the dialog was opened over (the top-level one), null when none or gone.
  Window* Owner() const { return Window::FromSerial(ownerSerial_); }
  // The modeless dialogs open now over `owner`, in the order they opened.
  static std::vector<Dialog*> OpenModelessDialogs(const Window* owner);
  // Enables or disables the whole dialog (the toolkit's window greys with it).
  void EnableDialog(bool enabled);
  // Ends the dialog with `code`: a modal run returns it; a modeless dialog is destroyed now.
  void EndDialog(int code);
  bool Ended() const { return ended_; }
  int EndCode() const { return endCode_; }
  void DestroyDialog();

  // Called when the window and its controls exist; the default fills the controls from the fields
  // (UpdateData(false)). Return false when the handler set the focus itself.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange&) {}
  // OK: UpdateData(true); when it holds, EndDialog(kIdOk).
  virtual void OnOK();
  virtual void OnCancel();
  // Every notification, before the mapped handlers (return true to take it).
  virtual bool OnNotify(const DialogEvent&) { return false; }
  // Data exchange of the whole dialog; false when a check failed (the dialog stays open).
  bool UpdateData(bool saveAndValidate = true);

  // Handlers for notifications of a control. Clicks of ids kIdOk and kIdCancel run OnOK and OnCancel
  // unless a handler for them is mapped.
  void MapNotify(int id, Notify notify, std::function<void(const DialogEvent&)> handler);
  void MapClick(int id, std::function<void()> handler);

  // Controls.
  DialogControl* Control(int id);
  const DialogControl* Control(int id) const;
  const std::vector<std::unique_ptr<DialogControl>>& Controls() const { return controls_; }
  std::string GetItemText(int id) const;
  void SetItemText(int id, const std::string& text);
  void EnableItem(int id, bool enabled);
  bool IsItemEnabled(int id) const;
  void ShowItem(int id, bool visible);
  bool IsItemVisible(int id) const;
  int IsChecked(int id) const;
  void CheckButton(int id, int check);
  // Checks `id` and clears the others of first..last.
  void CheckRadioButton(int firstId, int lastId, int id);
  // The radio buttons of the group that `id` belongs to, in template order.
  std::vector<int> RadioGroup(int id) const;
  // Puts the focus on a control; as a move of the program's, the control hears nothing of it.
  void SetFocusTo(int id);
  int FocusId() const { return focusId_; }
  void SetColour(int id, uint32_t colour);
  uint32_t GetColour(int id) const;

  // Lists (list box, combo box, list view, tree view). Indices count from 0.
  int AddString(int id, const std::string& text, int image = -1);
  int InsertString(int id, int index, const std::string& text, int image = -1);
  bool DeleteString(int id, int index);
  void ResetContent(int id);
  int GetCount(int id) const;
  std::string GetItemString(int id, int index) const;
  void SetItemData(int id, int index, uint64_t data);
  uint64_t GetItemData(int id, int index) const;
  int GetCurSel(int id) const;
  // -1 clears the selection; an index outside the list is refused (false).
  bool SetCurSel(int id, int index);
  // The index of the first line equal to the text (ignoring case), -1 when none.
  int FindStringExact(int id, const std::string& text) const;
  void SetTabStops(int id, std::vector<int> dialogUnits);
  void SetColumnWidth(int id, int pixels);
  // The font a control draws its text in from now on, also while the dialog runs; nothing: back to
  // the template's.
  void SetControlFont(int id, std::optional<FontDescription> font);
  // List view: the image list (pictures of one size), and scrolling an item into view (a list view
  // scrolls it to its top).
  void SetImageList(int id, std::vector<Canvas> images);
  int AddImage(int id, const Image24& picture);
  void EnsureVisible(int id, int index);
  // List view: the image list and every item at once (item i with text i shows image i), the
  // selection cleared; the toolkit builds the list once instead of once per item.
  void SetImageItems(int id, std::vector<Canvas> images, const std::vector<std::string>& texts);
  // Tree view: items under a parent handle (-1 the root); returns the new item's handle.
  int InsertTreeItem(int id, const std::string& text, int parentHandle = -1);
  int TreeParent(int id, int handle) const;
  std::vector<int> TreeChildren(int id, int parentHandle) const;
  std::string TreeItemText(int id, int handle) const;
  bool SelectTreeItem(int id, int handle);

  // Scroll bars, spins and progress bars.
  void SetRange(int id, int min, int max);
  void SetPos(int id, int pos);
  int GetPos(int id) const;
  void SetStep(int id, int step);
  // Progress bar: advances by the step (past the upper bound it starts again from the lower); returns
  // the position before the step.
  int StepIt(int id);

  // Pixels of the dialog's font for the template's dialog units.
  DialogBaseUnits BaseUnits() const;
  // The font a control draws its text in: its own, else the dialog's.
  FontDescription ControlFont(int id) const;

  // What the user does (backends and scripts). Each changes the state as the toolkit's control would
  // and posts the notification; nothing happens for a disabled or hidden control, or one the dialog
  // does not have.
  bool OnUserText(int id, const std::string& text);
  bool OnUserClick(int id);
  bool OnUserDoubleClick(int id, int item = -1);
  // A click on an item of a list view or list: selects it and reports kClicked with the item.
  bool OnUserItemClick(int id, int item);
  bool OnUserRightClick(int id, int item);
  bool OnUserSelect(int id, int item);
  bool OnUserCheck(int id, int check);
  bool OnUserScroll(int id, int code, int thumbPos = 0);
  // Spin arrows: `delta` steps up (positive) or down; the buddy edit shows the new position.
  bool OnUserSpin(int id, int delta);
  bool OnUserFocus(int id);
  // The toolkit put the focus on a control by itself (the window opening or coming back to the
  // front): the dialog notes where the focus is and tells no one, as no user moved it.
  bool OnToolkitFocus(int id);
  // Enter: the default button (or OK); Escape and the close box: Cancel.
  void OnUserEnter();
  void OnUserClose();

  bool OnMessage(const Message& msg, int64_t& result) override;

  // The message that carries notifications to the dialog.
  static constexpr uint32_t kMsgNotify = kMsgUser + 0x7E0;

 protected:
  // The window that a modal run disabled (null when none).
  Window* DisabledOwner() const { return disabledOwner_; }
  // Shows a validation or other message over the dialog (the framework's message box).
  int ShowDialogMessage(const std::string& text, int type = kMbOk);

 private:
  friend class DataExchange;
  bool Open(Window* owner, bool modal);
  void Changed(DialogControl& c, ControlChange what);
  void PostNotify(const DialogEvent& e);
  void Dispatch(const DialogEvent& e);
  bool Usable(const DialogControl* c) const { return c && c->enabled && c->visible && IsEnabled(); }
  DialogTemplate template_;
  std::vector<std::unique_ptr<DialogControl>> controls_;
  std::map<std::pair<int, int>, std::function<void(const DialogEvent&)>> handlers_;
  bool modal_ = false;
  bool ended_ = false;
  int endCode_ = 0;
  int focusId_ = 0;
  Window* disabledOwner_ = nullptr;
  uint64_t ownerSerial_ = 0;
};

// Replaces the text of an "%1" / "%2" form.
std::string FormatMessage(const std::string& pattern, const std::string& a1, const std::string& a2 = std::string());
