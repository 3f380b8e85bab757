// Where the mouse is, for a control whose look follows it (hot while the pointer is over
// it, down while the left button is held on it), and the space bar holding a button down.
#pragma once

#include "Messages.h"

struct TMouseTracking {
  bool In = false;       // the pointer is over the control
  bool Pressed = false;  // the left button went down on the control and is still held

  // Follows the pointer entering and leaving the control itself (CM_MOUSEENTER and
  // CM_MOUSELEAVE with LParam 0, not those of a child) and the left button going down and
  // up. True when the state changed, so the control repaints.
  bool Follow(const TMessage& m)
  {
    switch (m.Msg) {
      case CM_MOUSEENTER:
      case CM_MOUSELEAVE: return m.LParam == 0 && Set(In, m.Msg == CM_MOUSEENTER);
      case WM_LBUTTONDOWN: return Set(Pressed, true);
      // Up again before the click runs, so a window opened by the click finds it up.
      case WM_LBUTTONUP: return Set(Pressed, false);
      default: return false;
    }
  }
  // Over it and held: the pressed look.
  bool ShowsDown() const { return Pressed && In; }
  // Over it and not held: the hot look.
  bool Hot() const { return In && !Pressed; }
  // A control disabled or hidden forgets the mouse.
  void Reset() { In = Pressed = false; }

private:
  static bool Set(bool& field, bool value)
  {
    if (field == value) return false;
    field = value;
    return true;
  }
};

// The space bar holding a focused button down until its release, which clicks.
struct TSpacePress {
  bool Down = false;

  // True when the key is the space bar: it now holds the button down.
  bool KeyDown(Word key)
  {
    if (key != VK_SPACE) return false;
    Down = true;
    return true;
  }
  // True when the space bar that held the button is let go: the button clicks.
  bool KeyUp(Word key)
  {
    if (key != VK_SPACE || !Down) return false;
    Down = false;
    return true;
  }
};
