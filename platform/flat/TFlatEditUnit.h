// The flat edit of the flat component pack: the class library's edit with a one-pixel flat
// frame that brightens while the edit is in use.
//
// The text lies on Color while the edit has the focus or the mouse is over it, and on
// ColorFlat otherwise (clNone, the default: on Color as well). The frame is ColorBorder at
// rest and ColorFocused in use. A descendant may add ES_ bits in CreateParams (a multi-line,
// right-aligned edit): the edit honours them and keeps its flat look.
#pragma once

#include "../vcl/MouseTracking.h"
#include "../vcl/StdCtrls.h"
#include "FlatUtilitys.h"

class TFlatEdit : public TCustomEdit {
public:
  explicit TFlatEdit(TComponent* AOwner);

  void Dispatch(TMessage& message) override;

  TColor ColorFlat() const { return FColorFlat; }
  void SetColorFlat(TColor value) { SetLookColor(FColorFlat, value); }
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value) { SetLookColor(FColorBorder, value); }
  TColor ColorFocused() const { return FColorFocused; }
  void SetColorFocused(TColor value) { SetLookColor(FColorFocused, value); }

  // The edit is in use: focused, or under the mouse.
  bool InUse() const;

protected:
  void PaintFrame(TCanvas* canvas, const TRect& bounds) override;
  TColor EditColor() const override;

private:
  void SetLookColor(TColor& field, TColor value);

  TColor FColorFlat = clNone;
  TColor FColorBorder = clFlatBorder;
  TColor FColorFocused = clBlack;
  TMouseTracking FMouse;  // only whether the pointer is over the edit counts
};
