// Arrays sized by what a file holds grow without throwing: a refused allocation becomes a message to
// the user, not an end of the program.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// Moves the first `used` elements into a new array of `capacity` (at most INT32_MAX). False, with the
// old array kept, when that is refused or memory runs out.
template <typename T>
bool GrowNothrowArray(std::unique_ptr<T[]>& data, int64_t used, int64_t capacity) {
  if (capacity > INT32_MAX) return false;
  T* grown = new (std::nothrow) T[static_cast<size_t>(capacity)];
  if (!grown) return false;
  if (used > 0) std::memcpy(static_cast<void*>(grown), data.get(), static_cast<size_t>(used) * sizeof(T));
  data.reset(grown);
  return true;
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using LargeArray = std::unique_ptr<T[], FreeDeleter>;

// An uninitialised array of plain elements that is read at random over many megabytes: where the
// system offers them it lies in huge pages, which saves an address-translation miss on most reads.
// Null when refused or when memory runs out.
template <typename T>
LargeArray<T> AllocateLargeArray(int64_t count) {
  constexpr size_t kHugePage = size_t{2} << 20;
  if (count <= 0 || count > INT32_MAX) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * sizeof(T);
  if (bytes < kHugePage) return LargeArray<T>(static_cast<T*>(std::malloc(bytes)));
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: refused, the array works as well
  return LargeArray<T>(static_cast<T*>(memory));
}

// As GrowNothrowArray, for a large array.
template <typename T>
bool GrowLargeArray(LargeArray<T>& data, int64_t used, int64_t capacity) {
  LargeArray<T> grown = AllocateLargeArray<T>(capacity);
  if (!grown) return false;
  if (used > 0) std::memcpy(static_cast<void*>(grown.get()), data.get(), static_cast<size_t>(used) * sizeof(T));
  data = std::move(grown);
  return true;
}
