// What the output side's dialog templates share.
#pragma once

#include "platform/dialog.h"

// OK and Cancel side by side, OK first and the default.
inline void AddOkCancelButtons(DialogTemplate& t, int x, int y) {
  t.Add(ControlKind::kDefaultButton, kIdOk, "OK", x, y, 50, 14, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kPushButton, kIdCancel, "Cancel", x + 56, y, 50, 14, kStyleTabStop);
}
