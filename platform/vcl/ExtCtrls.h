// Timers (and, later, the standard extra controls).
#pragma once

#include <memory>

#include "Controls.h"

class QTimer;

// Ticks every Interval milliseconds while Enabled (on by default) and Interval is not 0,
// calling Timer(), which fires OnTimer. Ticks arrive from the event loop on the window
// thread; an exception from a tick goes to Application->HandleException. SetOnTimer sets the
// handler and starts the interval afresh, as changing a timer's handler does; assigning
// OnTimer directly only changes what the next tick calls. A timer may be freed from its own
// tick.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal value);
  void SetOnTimer(TNotifyEvent handler);

  TNotifyEvent OnTimer;

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  QTimer* FTimer = nullptr;
  int FInTick = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
