// The flat radio button of the flat component pack: a round mark and a caption. Radio
// buttons with the same parent form one group: checking one unchecks the others.
//
// OnClick runs on every click (a left click inside it, Space while it has the focus, or a
// call of Click), the one already checked included; and once more, before that, when the
// click makes it the checked option. Checking it from code (SetChecked(true) while it is not
// checked) also runs OnClick once, after the other radio buttons of its parent have been
// unchecked; unchecking runs nothing, nor does anything while the form is loading. A left
// press gives it the keyboard focus; it is no tab stop.
//
// Look: the control's background is Color (the parent's colour by default); the mark is a
// circle ringed with ColorBorder and filled with ColorFlat, ColorFocused while the mouse is
// over it and ColorDown while it is pressed; the checked mark shows a ColorCheck dot. The
// caption stands right of the mark in the control's Font.
#pragma once

#include "../vcl/Controls.h"
#include "../vcl/MouseTracking.h"
#include "FlatUtilitys.h"

class TFlatRadioButton : public TCustomControl {
public:
  explicit TFlatRadioButton(TComponent* AOwner);

  void Dispatch(TMessage& message) override;
  void Click() override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool value);

  TColor ColorFlat() const { return FColorFlat; }
  void SetColorFlat(TColor value) { SetLookColor(FColorFlat, value); }
  TColor ColorFocused() const { return FColorFocused; }
  void SetColorFocused(TColor value) { SetLookColor(FColorFocused, value); }
  TColor ColorDown() const { return FColorDown; }
  void SetColorDown(TColor value) { SetLookColor(FColorDown, value); }
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value) { SetLookColor(FColorBorder, value); }
  TColor ColorCheck() const { return FColorCheck; }
  void SetColorCheck(TColor value) { SetLookColor(FColorCheck, value); }

  // Where the round mark lies in the client area.
  TRect MarkRect() const;

protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;

private:
  void SetLookColor(TColor& field, TColor value);
  void TurnSiblingsOff();

  bool FChecked = false;
  TColor FColorFlat = clWindow;
  TColor FColorFocused = clWhite;
  TColor FColorDown = clFlatFace;
  TColor FColorBorder = clFlatBorder;
  TColor FColorCheck = clBlack;
  TMouseTracking FMouse;
  TSpacePress FSpace;
};
