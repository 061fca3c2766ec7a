/*
 * Turns a line of text into model geometry, one character at a time. TextCommand gets the text, a
 * font and, for blocks, the block values; TextToCurves then moves a pen along the line and has
 * GlyphContourPoints convert each outline to point lists. These go either to MakeOutlineCurve, one
 * curve per contour, or to MakeGlyphBlock, one block per character. The font is shared state:
 * g_textFont must be open before a glyph is read, and both entry functions ask for one when it is
 * null.
 */
#include "tools/curves/text_to_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/dialog_texts.h"
#include "kernel/bspline.h"
#include "model/block_makers.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "platform/common_dialogs.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/utf8.h"
#include "tools/curves/block_dialog.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

FontDescription g_textLogFont;
std::unique_ptr<Font> g_textFont;

namespace {

constexpr double kUnitsPerDevice = 0.05;
// Tolerance per axis in model units; at 0.05 units per device unit it equals 0.002 device units.
constexpr float kSamePoint = 0.0001f;

RunDialog<CTextDialog, StateLayer::kTools> g_textDialog;
RunDialog<FontChooser, StateLayer::kTools> g_fontDialog;

// The description and the opened font go together, so that neither outlives the other and the next
// use asks for a font again.
void ResetTextFont() {
  g_textLogFont = FontDescription{};
  g_textFont.reset();
}
[[maybe_unused]] const bool kTextResetRegistered = RegisterStateReset(StateLayer::kTools, ResetTextFont);

bool Differs(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) >= kSamePoint || std::fabs(a.y - b.y) >= kSamePoint || std::fabs(a.z - b.z) >= kSamePoint;
}

}  // namespace

std::vector<std::vector<Vec3>> GlyphContourPoints(const GlyphOutline& outline, double penX, const ViewFrame& frame) {
  auto model = [&](OutlinePoint p) {
    Vec3 m(0, 0, 0);
    // The pen is added before scaling, as both are in device units: x = 10 with the pen at 20
    // gives 1.5 model units.
    PointAxis(m, frame.horizontal) = static_cast<float>((FixedToDouble(p.x) + penX) * kUnitsPerDevice);
    PointAxis(m, frame.vertical) = static_cast<float>(FixedToDouble(p.y) * kUnitsPerDevice);
    PointAxis(m, frame.depth) = 0.0f;
    return m;
  };
  std::vector<std::vector<Vec3>> kept;
  for (const OutlineContour& contour : outline.contours) {
    std::vector<Vec3> points{model(contour.start)};
    for (const OutlineRecord& record : contour.records) {
      const size_t k = record.points.size();
      if (k == 0) continue;
      if (record.type == kOutlineLine) {
        for (OutlinePoint p : record.points) points.push_back(model(p));
        continue;
      }
      // The quadratic pieces as a uniform cubic B-spline from the last point to the record's end,
      // its polygon padded at both ends by reflection.
      const Vec3 start = points.back();
      std::vector<Vec3> polygon(k + 3);
      polygon[1] = start;
      for (size_t i = 0; i < k; ++i) polygon[i + 2] = model(record.points[i]);
      const Vec3 c1 = polygon[2], ck = polygon[k + 1], before = polygon[k];
      // The reflected end makes the spline pass through the start itself: a uniform cubic B-spline
      // begins at (p0 + 4*p1 + p2) / 6. With start 0 and first control point 3, p0 is -3 and the
      // sum is 0. The far end works alike, so consecutive records meet without a gap.
      polygon[0] = Vec3(2 * start.x - c1.x, 2 * start.y - c1.y, 2 * start.z - c1.z);
      polygon[k + 2] = Vec3(2 * ck.x - before.x, 2 * ck.y - before.y, 2 * ck.z - before.z);
      std::unique_ptr<Vec3[]> curve;
      int32_t count = 0;
      ComputeCurvePoints(polygon.data(), static_cast<int32_t>(k + 3), curve, count, 4);
      for (int32_t i = 0; i < count; ++i) points.push_back(curve[static_cast<size_t>(i)]);
    }
    std::vector<Vec3> unique;
    // Each point is compared with the last one kept, not the last one read, so a run of tiny steps
    // still yields a point once it has moved far enough. This also removes the repeated point
    // where two records join.
    for (const Vec3& p : points)
      if (unique.empty() || Differs(p, unique.back())) unique.push_back(p);
    // The closed flag of the curve supplies the final edge, so a last point equal to the first
    // would add an edge of no length.
    if (unique.size() > 1 && !Differs(unique.back(), unique.front())) unique.pop_back();
    if (unique.size() < 2) continue;  // the contour is dropped
    std::reverse(unique.begin(), unique.end());
    kept.push_back(std::move(unique));
  }
  return kept;
}

void MakeOutlineCurve(const std::vector<Vec3>& points) {
  auto curve = std::make_unique<CCurveObject>();
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  curve->closed = 1;
  curve->level = 0;
  // Ownership moves into the object list here, so from now on the curve is reached through the
  // returned pointer, which may be null.
  CCurveObject* added = AddNewObject(std::move(curve));
  if (added) added->cvsHidden = 1;
}

void MakeGlyphBlock(const std::vector<std::vector<Vec3>>& contours, const ViewFrame& frame) {
  if (contours.empty()) return;
  // Only the kept contours, in order, with their count: every entry has its points.
  std::vector<int32_t> sizes, levels(contours.size(), 0);
  // These pointers borrow the storage of the contours, which must stay unchanged until
  // CreateTextBlock returns.
  std::vector<const Vec3*> arrays;
  for (const std::vector<Vec3>& c : contours) {
    sizes.push_back(static_cast<int32_t>(c.size()));
    arrays.push_back(c.data());
  }
  const BlockDialogValues values = ReadBlockDialogValues();
  CreateTextBlock(static_cast<int32_t>(contours.size()), sizes.data(), levels.data(), arrays.data(), values.frontEnd,
                  values.backEnd, values.radius, values.thickness, frame.horizontal, frame.vertical,
                  frame.depth);
}

// The result tells whether a font is open, not whether one was chosen: cancelling with a font
// already open keeps it and returns true, while a choice that cannot be opened returns false.
bool ChooseTextFont() {
  FontChooser& chooser = g_fontDialog.Get();
  chooser.SetFont(g_textLogFont);
  if (chooser.Choose()) {
    g_textLogFont = chooser.Font();
    g_textFont = g_textLogFont.faceName.empty() ? nullptr : Font::Open(g_textLogFont);
  }
  return g_textFont != nullptr;
}

void TextToCurves(const std::string& text, int blockText, const ViewFrame& frame) {
  if (text.empty()) return;
  if (!g_textFont && !ChooseTextFont()) return;
  double penX = 0.0;
  for (char32_t c : DecodeUtf8(text)) {
    GlyphOutline outline;
    // A character without an outline result is skipped and does not move the pen.
    if (!g_textFont->GetGlyphOutline(c, outline)) continue;
    const std::vector<std::vector<Vec3>> contours = GlyphContourPoints(outline, penX, frame);
    if (blockText)
      MakeGlyphBlock(contours, frame);
    else
      for (const std::vector<Vec3>& contour : contours) MakeOutlineCurve(contour);
    // The pen moves even when no contour was kept, as for a space. Advances of 12 and 10 put the
    // third character at 22 device units, or 1.1 model units.
    penX += outline.cellIncX;
  }
  RedrawAllViews();
}

CTextDialog::CTextDialog() : Dialog([] {
  DialogTemplate t;
  t.id = kTextDialogId;
  t.cx = 240;
  t.cy = 90;
  t.caption = "Text";
  t.Add(ControlKind::kEdit, kTextEditId, "", 7, 7, 226, 24, kStyleBorder | kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kCheckBox, kTextBlockCheckId, "Create Block Text", 7, 38, 100, 12, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kTextSetFontButtonId, "Set font", 150, 36, 60, 14, kStyleTabStop);
  AddOkCancelButtons(t, 45, 68);
  return t;
}()) {
  MapClick(kTextSetFontButtonId, [this] {
    ChooseTextFont();
    ShowTextFont();
  });
}

bool CTextDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 32000, {{kIdOk, 1}, {kIdCancel, 2}, {kTextBlockCheckId, 32001}, {kTextSetFontButtonId, 32002}});
  ShowTextFont();
  return true;
}

void CTextDialog::ShowTextFont() {
  if (g_textFont) SetControlFont(kTextEditId, g_textLogFont);
}

void CTextDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kTextEditId, text, kTextMaxChars);
  dx.Check(kTextBlockCheckId, blockText);
}

// Cancelling the text dialog leaves the current tool in place. After OK the pick tool returns
// first, and cancelling the block values, or having no font, then ends the command before geometry
// is made.
void TextCommand() {
  CTextDialog& dialog = g_textDialog.Get();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  if (!g_textFont && !ChooseTextFont()) return;
  if (dialog.blockText && !BlockDialogModal()) return;
  TextToCurves(dialog.text, dialog.blockText, ViewFrame::OfCurrentView());
}
