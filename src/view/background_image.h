// The background picture: one program-wide BMP image shown behind the scene of every view, fitted to
// each view by its placement mode or locked to the model, and sampled by the software renderer as
// the colour of the pixels no object covers. The renderer's plain background colour lives here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kernel/vector_math.h"
#include "platform/image24.h"

// How the picture is fitted into a view.
enum BackgroundFitMode : int32_t {
  kBackgroundActualSize = 0,
  kBackgroundFitWidth = 1,
  kBackgroundFitHeight = 2,
  kBackgroundFitBoth = 3,
  kBackgroundAutoFit = 4,
  kBackgroundLocked = 5,
};

class CBackgroundImage {
 public:
  CBackgroundImage();
  ~CBackgroundImage();
  CBackgroundImage(const CBackgroundImage&) = delete;
  CBackgroundImage& operator=(const CBackgroundImage&) = delete;

  std::optional<std::string> fileName;  // nothing: no picture wanted
  Image24 image;                        // pixels null when the file could not be read
  const int32_t* widthRef = &image.width;
  const int32_t* heightRef = &image.height;
  int32_t fitMode = kBackgroundActualSize;
  int32_t drawEnabled = 1;  // while 0 the picture is neither drawn nor sampled
};

extern CBackgroundImage g_backgroundImage;
extern Vec3 g_backgroundCentre;   // model point under the picture's centre when locked
extern float g_backgroundScale;   // model length half the picture's height covers when locked
extern uint8_t g_renderBackgroundColour[3];  // blue, green, red
extern float g_backgroundSampling[4];         // x0, y0, sx, sy of the renderer's mapping

// Takes a new picture (path) with its fit mode, reading the file and redrawing every view; null
// leaves the picture off (its pixels stay until a new file replaces them).
void SetBackgroundImage(const char* path, int fitMode);
void SetBackgroundPlacement(float x, float y, float z, float scale);
// A picture file is set.
bool HasBackgroundImage();
void SetBackgroundDrawing(int on);

// The mapping from pixels of the current view to picture pixels: picture column = x0 + sx x column,
// picture row counted from the top = y0 + sy x row. False (nothing to place) for a view or a locked
// scale that covers no pixels.
bool ComputeBackgroundPlacement(float& x0, float& y0, float& sx, float& sy);
// Draws the picture into the current view (before the scene).
void DrawBackgroundImage();

// The renderer's mapping from its pixel grid (offset a, step b per axis, in view pixels, rows top
// down) to picture pixels (rows bottom-up).
void PrepareBackgroundSampling(float ax, float ay, float bx, float by);
// The colour (blue, green, red) of renderer pixel (x, y): the picture blended bilinearly where the
// mapping falls strictly inside it, else the render background colour.
void SampleBackgroundColour(float x, float y, uint8_t out[3]);

void GetRenderBackgroundColour(uint8_t out[3]);
// From a value holding blue in its low byte, then green, then red.
void SetRenderBackgroundColour(uint32_t bgr);
void SetRenderBackgroundColour(int red, int green, int blue);
// From the display's background colour (ColorBack).
void ResetRenderBackgroundColour();

// Menu command Background Image (the dialog lives with the tools): the dialog, then the
// new picture and placement.
constexpr int kCmdBackgroundImage = 3000;
void BackgroundImageCommand();

// Start-up state: no picture, default placement and colours.
void ResetBackgroundImage();
