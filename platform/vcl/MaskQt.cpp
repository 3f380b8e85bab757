// The masked edits' toolkit side: the count of the user's presses per window and the warning
// sound. The rules of the masks are in Mask.cpp.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <unordered_map>

#include "MaskBinding.h"
#include "VclHooks.h"

namespace {

// Counts the user's key presses and mouse presses per window.
class TInputCounter : public QObject {
public:
  static std::uint64_t Serial(QWidget* widget)
  {
    static TInputCounter* counter = [] {
      auto* c = new TInputCounter();
      qApp->installEventFilter(c);
      return c;
    }();
    auto it = counter->FCounts.find(widget->window()->windowHandle());
    return it == counter->FCounts.end() ? 0 : it->second;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // Counted as the window receives it: a press moves the focus before the widget
        // under it hears of the press.
        if (auto* w = qobject_cast<QWindow*>(watched)) ++FCounts[w];
        break;
      default: break;
    }
    return false;
  }

private:
  std::unordered_map<QWindow*, std::uint64_t> FCounts;
};

}  // namespace

std::uint64_t InputSerial(TControl* control) { return TInputCounter::Serial(ControlWidget(control)); }

void WarningBeep() { QApplication::beep(); }
