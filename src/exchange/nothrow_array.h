// Arrays sized by what a file holds grow without throwing: a refused allocation becomes a message to
// the user, not an end of the program.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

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
