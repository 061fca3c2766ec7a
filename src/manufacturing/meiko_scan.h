// SLC slices to a Meiko laser scan program: per layer the outlines of the boundaries and a zig-zag
// hatch; every p-th layer is hatched whole, the layers between only where they are not covered by
// material both below and above, and consecutive layers are hatched across each other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct MeikoScanConverter {
  std::FILE* out = nullptr;
  float g = 20.0f;  // grid units per millimetre (1 / hatch interval)
  float b = 0.8f;   // beam compensation in grid units
  int period = 4;
  float thickness = 0.1f;
  float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;  // the max values become the sizes
  int32_t rows = 0;  // N
  int swap = 0;
  int laserOn = 0;
  int firstMove = 0;
  float z = 0.0f;
};
extern MeikoScanConverter g_meikoScan;

// Grids of more rows than this are refused with "Not enough memory to perform operations!".
extern int32_t g_meikoRowLimit;

enum MeikoScanResult : int {
  kScanDone = 0,
  kScanCannotOpen = -1,   // the slice file cannot be read: nothing happens
  kScanCannotWrite = -2,  // the output cannot be created or written whole
  kScanTooLarge = -3,     // the grid does not fit in memory (reported)
};

// Sets the parameters (h, p and t are used; the further values of the dialog are not), shows the
// wait cursor and converts.
int RunSlcScan(const std::string& slcPath, const std::string& outputPath, float hatchInterval, int hatchLayers,
               float scaleX, float scaleY, float zRevision, int unit, float thickness, float resolution,
               float modelUnitFactor, float outputUnitFactor, int xyOffset, int startAtZero);
// The conversion with the parameters set; the output is written beside its path and moved into place.
int ConvertSlcToScan(const std::string& slcPath, const std::string& outputPath);
// The conversion of the file's bytes into an open output.
int ConvertSlcBytesToScan(const uint8_t* data, size_t size, std::FILE* out);

// Per row of the grid, spans as (start x, start id, end x, end id) in increasing x.
struct ScanSpan {
  float startX;
  int32_t startId;
  float endX;
  int32_t endId;
};
using ScanRow = std::vector<ScanSpan>;

void ShrinkSpans(ScanRow& row, float b);
ScanRow IntersectSpanLists(const ScanRow& a, const ScanRow& c);
ScanRow SubtractSpanLists(const ScanRow& b, const ScanRow& a);
void DropShortSpans(ScanRow& row);
