/*
 * Turns focus changes, keys and clicks into the button's pressed look and its action. KeyDown and
 * KeyUp share FSpace: the first shows the press, and the second runs Click once FSpace accepts the
 * release. Losing the focus in between resets both the Space state and the look. Click sets the
 * form's result before the base class handles the click.
 */
#include "TFlatButtonUnit.h"

#include "../vcl/Forms.h"

TFlatButton::TFlatButton(TComponent* AOwner) : TFlatButtonBase<TCustomControl>(AOwner)
{
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(false);
}

void TFlatButton::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      // The focus moves first, so the control that had it finishes (OnExit) before the press.
      if (!Focused() && CanFocus()) SetFocus();
      break;
    case WM_GETDLGCODE:
      TFlatButtonBase<TCustomControl>::Dispatch(m);
      // The base call assigns Result first, so the flag is added afterwards.
      m.Result |= DLGC_BUTTON;
      return;
    case WM_KILLFOCUS:
      FSpace.Down = false;
      SetKeyPressed(false);
      break;
    default: break;
  }
  TFlatButtonBase<TCustomControl>::Dispatch(m);
}

void TFlatButton::Click()
{
  if (FModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TFlatButtonBase<TCustomControl>::Click();
}

void TFlatButton::KeyDown(Word& key, TShiftState shift)
{
  TFlatButtonBase<TCustomControl>::KeyDown(key, shift);
  if (shift.Empty() && FSpace.KeyDown(key)) {
    SetKeyPressed(true);
  }
}

void TFlatButton::KeyUp(Word& key, TShiftState shift)
{
  TFlatButtonBase<TCustomControl>::KeyUp(key, shift);
  if (FSpace.KeyUp(key)) {
    SetKeyPressed(false);
    Click();
  }
}
