// Timers: when they tick and what a tick calls. The toolkit's timer behind each is behind
// ExtCtrlsBinding.h; ExtCtrlsQt.cpp is that binding.
#include "ExtCtrls.h"

#include <algorithm>

#include "ControlsBinding.h"
#include "ExtCtrlsBinding.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
  std::shared_ptr<bool> alive = FAlive;
  FTimer = TTimerImpl::Make([this, alive] {
    if (!*alive) return;
    ++FInTick;
    SafeCall([this] { Timer(); });
    if (*alive) --FInTick;
  });
  UpdateTimer();
}

TTimer::~TTimer()
{
  *FAlive = false;
  FTimer->Stop();
  if (FInTick > 0)
    FTimer->FreeLater();  // freed from its own tick: the toolkit is still inside it
  else
    delete FTimer;
}

void TTimer::SetEnabled(bool value)
{
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value)
{
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
  OnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer()
{
  FTimer->Stop();
  if (FEnabled && FInterval > 0) FTimer->Start(static_cast<int>(std::min<Cardinal>(FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer()
{
  if (OnTimer) OnTimer(this);
}
