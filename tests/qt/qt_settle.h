// Lets the Qt backend and the framework settle: toolkit events pulled and pending messages handled,
// a number of turns over, so that shows, layouts and paints have all happened.
#pragma once

#include "platform/framework.h"

inline void Settle(Application& app) {
  for (int i = 0; i < 20; ++i) {
    app.GetBackend().WaitForInput(0);
    app.PumpPending();
  }
}
