// The software renderer: the design through the span-CSG engine into the current view (flat colours
// or full shading), into a 24-bit BMP file of any size with anti-aliasing (shaded or as an outline
// drawing), and into a small material sample. Boolean objects, jewels and super subtractors are
// rendered as solids, never computed.
//
// Files are written beside their path and moved into place when the render is done or cancelled,
// so a failed render keeps the picture that was there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CCsgNode;
class CSceneObject;

// How a file render ended. Cancelled renders keep the rows written so far.
enum class RenderOutcome { kDone, kCancelled, kFailed };

// The current camera's view into its window; nothing while a scene is alive.
void RenderToWindow(bool fullShading);
// The window render's row loop over the inclusive pixel rectangle; stops before a row when the user
// presses a key or a button.
void RenderRows(CCsgNode* scene, int x1, int x2, int y1, int y2);

// The current camera's view into a BMP file of width x height pixels, anti-aliased by antiAlias (1 to
// 3). 0 done, -1 failed or cancelled; `outcome` tells the two apart.
int RenderToFile(const std::string& path, int width, int height, int antiAlias, bool outline, int edgeParameter,
                 RenderOutcome* outcome = nullptr);
// W x H supersampled pixels into the open BMP file as W/a x H/a pixels.
int RenderImage(std::FILE* file, CCsgNode* scene, int W, int H, int a, RenderOutcome* outcome = nullptr);
// The outline drawing over a raster of W' x H' (the picture's W x H plus a margin of 3).
int OutlineRender(std::FILE* file, CCsgNode* scene, int Wp, int Hp, int a, float threshold,
                  RenderOutcome* outcome = nullptr);
// One object alone into a BMP (model units -1..1 fill the picture's height).
int RenderMaterialImage(CSceneObject* object, const std::string& path, int width, int height, int a,
                        RenderOutcome* outcome = nullptr);

// The bend of two slopes: one minus the cosine of the angle between (1, s) and (1, t).
double SlopeBend(double s, double t);
// The largest depth raster the outline drawing allocates, in bytes.
constexpr int64_t kMaxOutlineRasterBytes = int64_t{1} << 30;
// The pixels-per-metre label of a render: zoom x height x 20, rounded, kept within 32 bits.
int32_t RenderPixelsPerMetre(float zoomScale, int height);
