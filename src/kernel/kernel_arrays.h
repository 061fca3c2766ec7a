// Allocation of the kernel's result arrays.
//
// Counts reach the kernel from files (levels, net sizes), so every size is computed in 64 bits and a
// request that does not fit a 32-bit count or would exceed kMaxKernelArrayBytes is refused: the
// caller then gets an empty result, as for any other bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "kernel/vector_math.h"

constexpr int64_t kMaxKernelArrayBytes = int64_t{1} << 30;

// True when count elements of elementSize bytes may be allocated.
inline bool KernelArrayFits(int64_t count, int64_t elementSize) {
  return count >= 0 && count <= INT32_MAX && count <= kMaxKernelArrayBytes / elementSize;
}

// A new zeroed array of count elements, or null when the count is refused or memory runs out.
template <typename T>
std::unique_ptr<T[]> AllocateKernelArray(int64_t count) {
  if (!KernelArrayFits(count, static_cast<int64_t>(sizeof(T)))) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]());
}
