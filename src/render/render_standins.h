// What the renderer needs of the progress window, in the small form the renderer alone can give
// until the application's progress window is in place. The declaration carries the name its owner
// will have; the renderer includes only this header for it.
#pragma once

#include <cstdint>
#include <string>

// The progress window of long operations: a bar whose caption shows the text and the percentage.
// Step() advances it and returns true when the user confirmed a cancel.
class CProgress {
 public:
  CProgress(int range, const std::string& caption, int step);
  CProgress(int range, int uiStringId, int step);
  ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;
  bool Step();

 private:
  int range_;
  int step_;
  int position_ = 0;
};

// Tests: the progress window's Step() reports a confirmed cancel at its n-th call (counted over all
// progress windows from now on; 0 never).
void SetProgressCancelAtStep(int n);
// Puts the stand-in state back to its start-up values.
void ResetRenderStandins();
