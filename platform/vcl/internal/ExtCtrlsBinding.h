// Layer-internal: what the timers (ExtCtrls.cpp) ask of the toolkit, in the layer's own types. ExtCtrlsQt.cpp is the binding behind it.
#pragma once

#include <functional>

#include "ExtCtrls.h"

// The toolkit's timer behind a TTimer: a precise timer whose ticks come from the event loop.
struct TTimerImpl {
  virtual ~TTimerImpl() = default;

  // A stopped timer that calls `tick` on each tick; the TTimer owns it.
  static TTimerImpl* Make(std::function<void()> tick);

  // Starts the interval afresh (milliseconds).
  virtual void Start(int interval) = 0;
  virtual void Stop() = 0;
  // Frees the timer once the toolkit is out of its tick (a timer freed from its own tick).
  virtual void FreeLater() = 0;
};
