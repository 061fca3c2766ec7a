// Misc > Text (9040): a line of text in a TrueType font turned into closed outline curves in the plane
// of the current view, or into one block per character. One device unit of the font is 0.05 model
// units; the text starts at the origin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "platform/dialog.h"
#include "platform/fonts.h"

struct ViewFrame;

enum : int {
  kTextDialogId = 249,
  kTextEditId = 1301,
  kTextBlockCheckId = 1101,
  kTextSetFontButtonId = 1001,
  kTextMaxChars = 256,
};

// The font last chosen; an empty face name: none chosen yet.
extern FontDescription g_textLogFont;
// The font opened from g_textLogFont; null while none is chosen.
extern std::unique_ptr<Font> g_textFont;

class CTextDialog : public Dialog {
 public:
  CTextDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  // The edit shows the text in the chosen font.
  void ShowTextFont();
  std::string text;
  int blockText = 1;
};

// The contours of one glyph as closed point lists in model units, the pen at penX device units: the
// quadratic pieces resampled as cubic B-splines at level 4, consecutive duplicates (within 0.0001)
// and the closing point dropped, each contour reversed. Contours of fewer than 2 points are left out.
std::vector<std::vector<Vec3>> GlyphContourPoints(const GlyphOutline& outline, double penX,
                                                  const ViewFrame& frame);
// A closed curve through the points, shown as its control polygon (level 0) with hidden points.
void MakeOutlineCurve(const std::vector<Vec3>& points);
// One block of the glyph's kept contours, with the Block dialog's values.
void MakeGlyphBlock(const std::vector<std::vector<Vec3>>& contours, const ViewFrame& frame);
// The font dialog (TrueType fonts only); true when a font is open afterwards.
bool ChooseTextFont();
// The text's curves, or blocks with blockText, in the frame's horizontal and vertical world axes
// (unsigned; the depth axis across the block).
void TextToCurves(const std::string& text, int blockText, const ViewFrame& frame);
void TextCommand();
