// The program's own pictures: the 17 x 17 toolbar button images, the tool cursors and the title
// lettering of the splash window. Each picture is a table of 16-colour palette indices, drawn once
// from a short list of strokes (lines, rectangles, ellipses, curves, letters) kept in code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

inline constexpr int kButtonPictureSize = 17;

// The 16 colours of the pictures (0x00BBGGRR), in the desktop's classic order: black, maroon, green,
// olive, navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white. Index 7
// (silver) is the button face behind every picture.
extern const uint32_t kPicturePalette[16];
inline constexpr uint8_t kPictureBackground = 7;

// The palette indices of the command's picture, row by row from the top (17 x 17); empty when the
// command has none.
std::vector<uint8_t> ButtonPictureTable(int commandId);
// The same in colours; an empty canvas when the command has none.
Canvas ButtonPicture(int commandId);

// The commands that have a cursor of their own (the tool cursors): their cursor shows the tool's
// picture beside a cross-hair.
const std::vector<int>& ToolCursorIds();
// Registers every tool cursor's image under its command id.
void RegisterToolCursors();

// The title lettering ("ORVANITE"), 245 x 45 pixels.
Canvas TitleLettering();
