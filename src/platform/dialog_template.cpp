// Dialog templates, dialog units and the measures of text in a control's font.
#include "platform/dialog_template.h"

#include <algorithm>
#include <map>

#include "platform/program_state.h"
#include "platform/utf8.h"

namespace {
// Built on first use, so an image can be registered while other files' namespace-scope objects are
// being initialised.
std::map<int, Canvas>& Images() {
  static std::map<int, Canvas> images;
  return images;
}
}  // namespace

ControlTemplate& DialogTemplate::Add(ControlKind kind, int id, std::string text, int x, int y, int cx, int cy,
                                     uint32_t style) {
  ControlTemplate c;
  c.kind = kind;
  c.id = id;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = style;
  controls.push_back(std::move(c));
  // The reference points into `controls`: finish the settings before the next Add, which may move
  // the elements.
  return controls.back();
}

const ControlTemplate* DialogTemplate::Find(int id) const {
  for (const ControlTemplate& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

DialogBaseUnits TemplateBaseUnits(const DialogTemplate& t) {
  // The shell font at 8 points on a 96 dpi screen averages 6 pixels a character and stands 13 high;
  // other sizes scale with the point size.
  int points = t.fontPoints > 0 ? t.fontPoints : 8;
  // The added 4 rounds to the nearest pixel: 10 points give 64 / 8 = 8 by 134 / 8 = 16.
  return DialogBaseUnits{(6 * points + 4) / 8, (13 * points + 4) / 8};
}

DialogBaseUnits DefaultDialogBaseUnits() { return DialogBaseUnits{8, 16}; }

int DialogUnitsToPixelsX(const DialogBaseUnits& units, int dlu) { return (dlu * units.x) / 4; }
int DialogUnitsToPixelsY(const DialogBaseUnits& units, int dlu) { return (dlu * units.y) / 8; }

Rect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
  int left = DialogUnitsToPixelsX(units, x);
  int top = DialogUnitsToPixelsY(units, y);
  // The size is converted apart from the position, so controls of equal size stay equal wherever
  // they stand. At base width 6, x = 1 and cx = 1 give a right edge of 1 + 1 = 2, while converting
  // 2 units at once would give 3.
  return Rect{left, top, left + DialogUnitsToPixelsX(units, cx), top + DialogUnitsToPixelsY(units, cy)};
}

const char kDialogFontFamily[] = "DejaVu Sans";

FontDescription TemplateFont(const DialogTemplate& t) {
  FontDescription f;
  f.faceName = t.fontName == "MS Shell Dlg" ? std::string(kDialogFontFamily) : t.fontName;
  int points = t.fontPoints > 0 ? t.fontPoints : 8;
  // Adding 36, half of 72, rounds the pixel height: 8 points give 804 / 72 = 11, stored as -11.
  f.height = -((points * 96 + 36) / 72);
  return f;
}

TabbedLayout LayOutTabbedText(std::string_view text, const std::vector<int>& stopPixels,
                              const std::function<int(std::string_view)>& pieceWidth) {
  std::vector<int> stops;
  for (int stop : stopPixels)
    if (stop > 0 && (stops.empty() || stop > stops.back())) stops.push_back(stop);
  if (stops.empty()) stops.push_back(DialogUnitsToPixelsX(DefaultDialogBaseUnits(), 32));
  const int last = stops.back();
  const int repeat = stops.size() == 1 ? last : std::max(1, last - stops[stops.size() - 2]);
  auto nextStop = [&](int pen) {
    for (int stop : stops)
      if (stop > pen) return stop;
    // Past the last stop the final gap repeats: with {40, 90} a pen at 140 goes to 90 + (50 / 50 +
    // 1) * 50 = 190. A pen exactly on a stop moves on to the next.
    return last + ((pen - last) / repeat + 1) * repeat;
  };
  TabbedLayout layout;
  int pen = 0;
  size_t start = 0;
  // Runs one past the end to close the last piece, so an empty text still yields one start, at 0.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\t') continue;
    layout.starts.push_back(pen);
    pen += pieceWidth(text.substr(start, i - start));
    if (i < text.size()) pen = nextStop(pen);
    start = i + 1;
  }
  layout.end = pen;
  return layout;
}

int PlainTextWidth(std::string_view text, const FontDescription& font) {
  if (Font* f = GetCachedFont(font)) return f->TextWidth(text);
  // Without a font, each decoded character counts as 6 pixels.
  return static_cast<int>(DecodeUtf8(text).size()) * 6;
}

int TabbedTextWidth(const std::string& text, int tabStopPixels, const FontDescription& font) {
  std::vector<int> stops;
  if (tabStopPixels > 0) stops.push_back(tabStopPixels);
  return LayOutTabbedText(text, stops, [&](std::string_view piece) { return PlainTextWidth(piece, font); }).end;
}

void RegisterDialogImage(int id, Canvas image) { Images()[id] = std::move(image); }

// A map keeps its elements in place, so the pointer survives later registrations and ends with
// ClearDialogImages.
const Canvas* FindDialogImage(int id) {
  auto it = Images().find(id);
  return it == Images().end() ? nullptr : &it->second;
}

void ClearDialogImages() { Images().clear(); }

namespace {
// Initialised for its side effect: the platform layer's reset then empties the image table.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kPlatform, ClearDialogImages);
}  // namespace
