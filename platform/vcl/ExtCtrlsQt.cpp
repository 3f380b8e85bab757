// The toolkit's side of the timers and the image controls: the timer behind a TTimer and the
// brush's bitmap pattern. Their rules are in ExtCtrls.cpp and ExtCtrlsControls.cpp.
#include <QTimer>

#include "ExtCtrlsBinding.h"
#include "GraphicsQt.h"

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

bool BrushHasPattern(const TBrush& brush) { return !brush.Handle()->Pattern.isNull(); }
