// The toolkit's side of the timers: the timer behind a TTimer. Their rules are in ExtCtrls.cpp;
// the image controls (ExtCtrlsControls.cpp) need nothing of the toolkit of their own.
#include <QTimer>

#include "ExtCtrlsBinding.h"

namespace {

struct TQtTimer final : QTimer, TTimerImpl {
  explicit TQtTimer(std::function<void()> tick)
  {
    setTimerType(Qt::PreciseTimer);
    QObject::connect(this, &QTimer::timeout, this, std::move(tick));
  }

  void Start(int interval) override { start(interval); }
  void Stop() override { stop(); }
  void FreeLater() override { deleteLater(); }
};

}  // namespace

TTimerImpl* TTimerImpl::Make(std::function<void()> tick) { return new TQtTimer(std::move(tick)); }
