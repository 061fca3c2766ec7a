// What the renderer needs of the background picture and of the progress window, in the small form
// the renderer alone can give until those parts are in place. Each declaration carries the name its
// owner will have; the renderer includes only this header for them.
#pragma once

#include <cstdint>
#include <string>

// The progress window of long operations and its test hook SetProgressCancelAtStep.
#include "app/progress.h"

// The render background: a colour (three bytes blue, green, red) that the renderer's rows start with.
void GetRenderBackgroundColour(uint8_t out[3]);
void SetRenderBackgroundColour(int red, int green, int blue);
// From the display background colour setting.
void ResetRenderBackgroundColour();
// Background pictures on or off (the material sample switches them off).
void SetBackgroundDrawing(bool on);
// The renderer's pixel grid relative to the view (offset and step).
void PrepareBackgroundSampling(float ax, float ay, float bx, float by);
// The background at renderer pixel (x, y), three bytes blue, green, red.
void SampleBackgroundColour(int x, int y, uint8_t* out);

// Puts the stand-in state back to its start-up values.
void ResetRenderStandins();
