// Dialog templates: a dialog's id, caption, size and controls, positions in dialog units, as the
// program's dialog resources describe them. A Dialog (dialog.h) is built from one; the backend makes
// the window and its controls real.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/messages.h"

enum class ControlKind {
  kStatic,          // a label
  kPicture,         // an image by id (RegisterDialogImage)
  kGroupBox,        // a frame with a caption around other controls
  kEdit,            // one line of text (max length, number-only, a font of its own)
  kPushButton,      // a command button; with kStyleBitmap it shows the image `imageId`
  kDefaultButton,   // the push button that Enter presses
  kCheckBox,        // two states; with kStylePushLike drawn as a button that stays in
  kRadioButton,     // one of a group (a group starts at a control with kStyleGroup); with
                    // kStylePushLike or kStyleBitmap drawn as a button (picture-radio groups)
  kComboSimple,     // an edit with its list always open
  kComboDropDown,   // an edit with a list that drops down
  kComboDropList,   // a list that drops down, no edit
  kListBox,         // lines of text (tab stops, multi-column with a column width)
  kListView,        // items with pictures from an image list (icon mode)
  kTreeView,        // items under items
  kSpin,            // up-down arrows bound to an edit (its buddy)
  kScrollBar,       // horizontal, or vertical with kStyleVertical
  kProgress,        // a progress bar
  kColourSwatch,    // an owner-drawn button that shows a colour
};

// Control styles (bits).
enum : uint32_t {
  kStyleGroup = 1u << 0,       // starts a group (radio buttons, tab order groups)
  kStyleTabStop = 1u << 1,
  kStyleDisabled = 1u << 2,
  kStyleHidden = 1u << 3,
  kStyleNumber = 1u << 4,      // edit: digits only
  kStylePushLike = 1u << 5,    // check box or radio button drawn as a push button
  kStyleBitmap = 1u << 6,      // button showing the image `imageId`
  kStyleMultiColumn = 1u << 7, // list box in columns of `columnWidth` dialog units
  kStyleSort = 1u << 8,        // list box or combo box keeps its lines sorted
  kStyleNotify = 1u << 9,      // list box reports double clicks and selection changes
  kStyleVertical = 1u << 10,   // scroll bar
  kStyleReadOnly = 1u << 11,   // edit
  kStyleBorder = 1u << 12,
  kStyleTreeLines = 1u << 13,  // tree view: buttons and lines
};

struct ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int id = 0;
  std::string text;
  // Position and size in dialog units.
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t style = 0;
  int maxLength = 0;                     // edit: 0 without limit
  int imageId = 0;                       // picture and bitmap buttons
  int buddyId = 0;                       // spin: the edit it drives (0: the control before it)
  int columnWidth = 0;                   // multi-column list box, dialog units
  std::vector<int> tabStops;             // list box, dialog units
  std::optional<FontDescription> font;   // edit with a font of its own
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::string fontName = "MS Shell Dlg";
  int fontPoints = 8;
  std::vector<ControlTemplate> controls;  // in tab order

  // Appends a control and returns it for further settings.
  ControlTemplate& Add(ControlKind kind, int id, std::string text, int x, int y, int cx, int cy, uint32_t style = 0);
  const ControlTemplate* Find(int id) const;
};

// The dialog base units: the average character width and the height of the dialog's font in pixels.
// A dialog unit is a quarter of the base width horizontally and an eighth of the base height
// vertically.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};
// The base units of the template's font (the 8-point shell font gives 6 x 13).
DialogBaseUnits TemplateBaseUnits(const DialogTemplate& t);
// The desktop's default base units (those of the system font, 8 x 16), which the hotkey list measures
// its tab stops with.
DialogBaseUnits DefaultDialogBaseUnits();
// A rectangle in dialog units to pixels of the dialog's client area.
Rect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);
int DialogUnitsToPixelsX(const DialogBaseUnits& units, int dlu);
int DialogUnitsToPixelsY(const DialogBaseUnits& units, int dlu);

// A line of text laid out at tab stops: where each tab-separated piece starts, in pixels from the
// line's start, and the pen after the last piece. A tab moves the pen to the next stop after it. One
// stop repeats at its distance; more are the places of the tabs in turn, then the distance of the
// last two repeated; none: a stop every 32 of the desktop's base units.
struct TabbedLayout {
  std::vector<int> starts;
  int end = 0;
};
TabbedLayout LayOutTabbedText(std::string_view text, const std::vector<int>& stopPixels,
                              const std::function<int(std::string_view)>& pieceWidth);
// The width in pixels of a line drawn with tab stops every `tabStopPixels` pixels in the font (0 or
// less: the default stops above). The list boxes draw their lines by this same measure.
int TabbedTextWidth(const std::string& text, int tabStopPixels, const FontDescription& font);
// The width of a piece of text (no tabs) in the font, by the measure above.
int PlainTextWidth(std::string_view text, const FontDescription& font);
// The family the program's dialogs (and the toolkit's) draw in, whatever sans the desktop prefers:
// their layout and the tab stops of their lists are those of this one font on every machine. The
// set-up installs it.
extern const char kDialogFontFamily[];
// The font of the controls of a template (its face name at its point size on a 96 dpi screen; the
// shell's dialog font is the dialog font family).
FontDescription TemplateFont(const DialogTemplate& t);

// Pictures that templates name by id (pictures, bitmap buttons, image lists of the program's cuts).
void RegisterDialogImage(int id, Canvas image);
const Canvas* FindDialogImage(int id);
void ClearDialogImages();
