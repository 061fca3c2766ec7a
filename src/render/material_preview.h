// The sample picture of a material: a ball with a wedge cut out, rendered alone on white into the
// material's thumbnail beside its file, which the materials browser shows.
#pragma once

#include <string>

class CSurfaceObject;

// The thumbnail's size in pixels (square) and its anti-aliasing.
inline constexpr int kMaterialPreviewSize = 100;
inline constexpr int kMaterialPreviewAntiAlias = 3;

// The sample surface with the material name: a 6 x 6 net closed in u with free ends in v, a ball of
// about unit radius with a wedge open so that the inside shows. The caller deletes it.
CSurfaceObject* NewMaterialPreviewSurface(const char* materialName);

// The path of a material's thumbnail: the name (relative ones below the material folder, '\' between
// folders) with "bmp" added when it has no extension.
std::string MaterialPreviewPath(const std::string& name);

// Renders the sample of the named material into its thumbnail with a white background and no
// background picture. 0 when written, -1 when not (the old thumbnail then stays).
int MaterialPreview(const std::string& name);
