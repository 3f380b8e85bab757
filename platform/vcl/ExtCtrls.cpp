#include "ExtCtrls.h"

#include <QTimer>

#include "ControlsQt.h"

// The toolkit's timer behind a TTimer, under a name of the layer's own.
struct TTimerImpl : QTimer {};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
  FTimer = new TTimerImpl();
  FTimer->setTimerType(Qt::PreciseTimer);
  std::shared_ptr<bool> alive = FAlive;
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this, alive] {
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
  FTimer->stop();
  if (FInTick > 0)
    FTimer->deleteLater();  // freed from its own tick: the toolkit is still inside it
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
  FTimer->stop();
  if (FEnabled && FInterval > 0) FTimer->start(static_cast<int>(std::min<Cardinal>(FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer()
{
  if (OnTimer) OnTimer(this);
}
