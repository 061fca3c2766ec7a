// The NC milling program generator: a z-map of the visible solids over the user's box, turned into a
// mould in Negative mode, offset by the chosen cutter and milled as raster rows along X (roughing
// levels, the allowance pass and the fine pass) through one dialect writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "manufacturing/nc_writers.h"

class CNcWriter;

struct ZMap {
  CNcWriter* writer = nullptr;
  std::vector<float> heights;
  int32_t rowStride = 0, rows = 0, cols = 0;
  // Rows the sampling filled (all of them unless it was cancelled); only these are milled.
  int32_t rowsSampled = 0;
  float xStep = 0.0f, yStep = 0.0f;
  float xOrigin = 0.0f, yOrigin = 0.0f;
  float boxZ1 = 0.0f, boxZ2 = 0.0f;
  bool toAndFro = false, rough = false, fine = false;
  float rounding = 0.001f;
  float allowance = 0.0f;
  float roughZStep = 1.0f;
  int32_t roughRowInterval = 1;
};
extern ZMap g_zMap;

enum NcCutter : int32_t { kCutterBallPoint = 0, kCutterFlatEnd = 1, kCutterConical = 2 };

struct NcParameters {
  float x1 = -10, y1 = -10, z1 = -10, x2 = 10, y2 = 10, z2 = 10;
  float xStep = 0.1f, yStep = 0.1f;
  int32_t roughRowInterval = 10;
  float roughZStep = 1.0f;
  float allowance = 0.1f;
  int32_t cutter = kCutterBallPoint;
  float cutterRadius = 0.5f;
  float tipRadius = 0.5f;
  float tipAngle = 30.0f;
  float offsetRadius = 0.0f;
  bool rough = true, fine = true, negative = false, toAndFro = false;
  float objectScale = 1.0f;
  float rounding = 0.001f;
  int32_t dialect = 0;
  // The feed rate of the cutting moves, in output units per minute (G-code writes it as its F word).
  float feedRate = kNcDefaultFeedRate;
};

enum class NcResult { kWritten, kNoMemory, kBadParameters, kWriteFailed };

// The grid counts of a box: 1 + the whole steps that fit the extent per axis (up to rounding), worked in 64 bits; false when a
// count is not a positive number that fits the grid's 32-bit indexes with the generator's three
// working grids below the memory bound.
bool NcGridCounts(const NcParameters& p, int32_t& cols, int32_t& rows);

// Writes the whole program into the open file. Nothing is written when the steps, rounding, row
// interval, scale or feed rate are not above 0 (kBadParameters) or the grid is too large (kNoMemory).
// A ball cutter in positive mode is offset from heights sampled under its whole footprint at a finer
// grid, and each point of a row is raised where the straight move to its neighbour would pass nearer
// the part than the radius; the other cutters and Negative mode take the heights at the path's points.
NcResult GenerateNcProgram(const NcParameters& p, std::FILE* file);
// The same with the parameters in the order of the command's call.
NcResult GenerateNcProgram(float x1, float y1, float z1, float x2, float y2, float z2, float xStep, float yStep,
                           int32_t roughRowInterval, float roughZStep, float allowance, int32_t cutter,
                           float cutterRadius, float tipRadius, float tipAngle, float offsetRadius, bool rough,
                           bool fine, bool negative, bool toAndFro, float objectScale, float rounding,
                           std::FILE* file, int32_t dialect, float feedRate = kNcDefaultFeedRate);

// The passes over g_zMap, exposed for tests that fill the grid themselves.
void InvertZMapNegative();
void OffsetZMapBySphere(float radius, float subtract, std::vector<float>& out);
void OffsetZMapForTool(int32_t kind, float cutterRadius, float offsetRadius, float tipRadius, float tipAngle);
void MachineZMap(float top);
void MachineZMapLevel(int32_t rowInterval, float level, float top, bool toAndFro);
