/*
 * Keeps radio buttons exclusive by walking the parent's controls, with no group object. Click
 * checks the button through SetChecked, which unchecks the siblings and then runs the base's
 * Click. FMouse and FSpace hold the pressed look; Dispatch feeds the first and clears both when
 * the button is disabled or hidden.
 */
#include "TFlatRadioButtonUnit.h"

#include <algorithm>
#include <optional>

#include "FlatPaint.h"
#include "TFlatRadioButtonBinding.h"

namespace {
constexpr int kMarkSize = 13;
constexpr int kCaptionGap = 5;
}  // namespace

TFlatRadioButton::TFlatRadioButton(TComponent* AOwner) : TCustomControl(AOwner)
{
  // Every press is a click of its own, as a quick second click is not a double click here.
  SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks} + TControlStyle{csOpaque});
  SetBounds(Left(), Top(), 113, 17);
  SetTabStop(false);
}

void TFlatRadioButton::Dispatch(TMessage& m)
{
  if (m.Msg == WM_LBUTTONDOWN && !Focused() && CanFocus()) SetFocus();
  if (FMouse.Follow(m)) Invalidate();
  switch (m.Msg) {
    case WM_SETFOCUS: Invalidate(); break;
    case WM_KILLFOCUS:
      // The release of a held Space will go to another control, so the press is dropped here or
      // the mark would stay drawn as down.
      FSpace.Down = false;
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      if (!Enabled() || !Visible()) {
        FMouse.Reset();
        FSpace.Down = false;
      }
      break;
    case WM_GETDLGCODE:
      // The base goes first so that its answer is kept and the button bits are added to it.
      TCustomControl::Dispatch(m);
      m.Result |= DLGC_RADIOBUTTON | DLGC_BUTTON;
      return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}

void TFlatRadioButton::Click()
{
  if (!FChecked) SetChecked(true);
  TCustomControl::Click();
}

void TFlatRadioButton::SetChecked(bool value)
{
  if (value == FChecked) return;
  // Stored before the siblings and the event are dealt with, so a handler sees the new state and a
  // nested SetChecked(true) returns at once.
  FChecked = value;
  Invalidate();
  if (!value) return;
  TurnSiblingsOff();
  // The qualified call goes straight to the base and bypasses Click overrides, including this
  // class's own.
  if (!ComponentState().Contains(csLoading)) TCustomControl::Click();
}

void TFlatRadioButton::TurnSiblingsOff()
{
  TWinControl* parent = Parent();
  if (!parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* other = dynamic_cast<TFlatRadioButton*>(parent->Controls(i)); other && other != this)
      other->SetChecked(false);
}

void TFlatRadioButton::SetLookColor(TColor& field, TColor value)
{
  if (field == value) return;
  field = value;
  Invalidate();
}

void TFlatRadioButton::KeyDown(Word& key, TShiftState shift)
{
  TCustomControl::KeyDown(key, shift);
  // A Space pressed with a modifier never reaches FSpace. KeyUp has no such test, so a modifier
  // added during the press does not block the release.
  if (shift.Empty() && FSpace.KeyDown(key)) {
    Invalidate();
  }
}

void TFlatRadioButton::KeyUp(Word& key, TShiftState shift)
{
  TCustomControl::KeyUp(key, shift);
  if (FSpace.KeyUp(key)) {
    Invalidate();
    Click();
  }
}

TRect TFlatRadioButton::MarkRect() const
{
  // At the default height of 17 the top is (17 - 13) / 2 = 2, and the mark spans 1..14 by 2..15.
  const int top = (Height() - kMarkSize) / 2;
  return TRect(1, top, 1 + kMarkSize, top + kMarkSize);
}

void TFlatRadioButton::Paint()
{
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool enabled = Enabled();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);

  const TRect mark = MarkRect();
  const bool down = enabled && (FMouse.ShowsDown() || FSpace.Down);
  // Disabled wins over pressed, and pressed over hovered.
  const TColor fill = !enabled ? clBtnFace : down ? FColorDown : FMouse.Hot() ? FColorFocused : FColorFlat;
  PaintRadioMark(c, mark, enabled ? FColorBorder : clBtnShadow, fill,
                 FChecked ? std::optional<TColor>(enabled ? FColorCheck : clBtnShadow) : std::nullopt);

  c->SetFont(Font());
  const AnsiString& text = Caption();
  const TSize ts = text.empty() ? TSize{} : c->TextExtent(text);
  const int tx = mark.Right + kCaptionGap, ty = (r.Height() - ts.cy) / 2;
  DrawCaption(c, tx, ty, text, enabled);
  if (Focused() && !text.empty())
    DrawFocusFrame(c, TRect(tx - 2, std::max(ty - 1, 0), std::min(tx + ts.cx + 2, r.Right), std::min(ty + ts.cy + 1, r.Bottom)),
                   Font()->Color());
}
