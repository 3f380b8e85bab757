/*
 * Turns mouse, focus and enabled messages into repaints, and picks background and frame colours at
 * paint time from one test, InUse.
 */
#include "TFlatEditUnit.h"

TFlatEdit::TFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TFlatEdit::Dispatch(TMessage& m)
{
  // Follow stands last in the condition, so from here only enter and leave messages reach the
  // tracker.
  if ((m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) && FMouse.Follow(m)) Invalidate();
  switch (m.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The base handles the focus change before the repaint is requested; returning keeps it from
      // getting the message twice.
      TCustomEdit::Dispatch(m);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      if (!Enabled() || !Visible()) FMouse.Reset();
      break;
    default: break;
  }
  TCustomEdit::Dispatch(m);
}

bool TFlatEdit::InUse() const { return Enabled() && (FMouse.In || Focused()); }

TColor TFlatEdit::EditColor() const
{
  if (InUse() || FColorFlat == clNone) return Color();
  return FColorFlat;
}

void TFlatEdit::PaintFrame(TCanvas* canvas, const TRect& bounds)
{
  if (BorderStyle() != bsSingle) return;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(!Enabled() ? clBtnShadow : InUse() ? FColorFocused : FColorBorder);
  canvas->FrameRect(bounds);
}

void TFlatEdit::SetLookColor(TColor& field, TColor value)
{
  if (field == value) return;
  field = value;
  Invalidate();
}
