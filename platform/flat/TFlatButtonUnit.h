// The flat button of the flat component pack: a windowed push button painted flat (see
// FlatButtonBase.h for its looks and glyph).
//
// A left press gives it the keyboard focus (the control that had the focus hears OnExit
// before the click); it is no tab stop. Space clicks the focused button. A click, by the
// mouse or by calling Click, first copies a non-zero ModalResult into the form's
// ModalResult and then runs OnClick.
#pragma once

#include "FlatButtonBase.h"

class TFlatButton : public TFlatButtonBase<TCustomControl> {
public:
  explicit TFlatButton(TComponent* AOwner);

  void Dispatch(TMessage& message) override;
  void Click() override;

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }

protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;

private:
  TModalResult FModalResult = mrNone;
  TSpacePress FSpace;
};
