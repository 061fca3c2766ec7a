// Frames along a path polyline: the rows of a point net, given in local coordinates, are carried into
// a frame per path point whose origin is the point, whose z axis follows the path and whose x axis
// comes from the reference frame (pipes, offsets, mapping curves).
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"

// The reference frame the drivers read: row 0 (R0) and row 2 (R2, the reference plane's normal).
// Set by the callers before a run; all rows zero at start.
extern Matrix4 g_referenceFrame;

// Vertex frames: each writes rows 0 to 2 of frame; T holds the segment vectors, T[k] arriving at
// merged point k and T[k + 1] leaving it.
void FirstVertexFrame(const Vec3* T, Matrix4& frame);
void FirstCornerFrame(const Vec3* T, Matrix4& frame);
void SmoothVertexFrame(int32_t k, const Vec3* T, Matrix4& frame);
void CornerVertexFrame(int32_t k, const Vec3* T, Matrix4& frame);
void PlainOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame);
void CornerOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame);
void SmoothOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame);

// Transform the rows x cols net in place, row r by the frame of path point r (path has rows points).
// A point repeated in the path marks a sharp corner. Nothing happens for rows below 1.
void PolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path);
void PlanarPolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path);
void OffsetPolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path);

// The polyline offset by distance within the plane of frame (row 2 its normal): a new array of n
// points, or null when n is below 1. Installs frame as g_referenceFrame.
std::unique_ptr<Vec3[]> OffsetPolyline(const Vec3* points, int32_t n, int32_t closed, float distance,
                                       const Matrix4& frame);
