// The pictures of the Rail Surface dialog's twelve extent buttons (images 168 to 179): for picture p
// the rails in their order (p / 6: 0 the first rail on the left and the second on the right, 1 the
// first on top and the second below) and the point of the section that lies on the rails: across the
// section its minimum or its centre ((p mod 6) / 3), in its height its minimum, centre or maximum
// (p mod 3).
#pragma once

#include "platform/canvas.h"

enum : int {
  kFirstRailPictureId = 168,
  kRailPictureCount = 12,
};

// Picture p (0 to 11): the section drawn as an arch, the first rail as a red square and the second
// as a black one where the section meets them.
Canvas RailPicture(int p);
// Registers the twelve pictures under 168 to 179 unless they are registered already.
void RegisterRailPictures();
