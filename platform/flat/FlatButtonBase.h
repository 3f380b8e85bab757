// What the flat button and the flat speed button share: the colours of their three looks,
// the glyph, and the tracking of the mouse that chooses the look.
//
// Looks: at rest the face is Color inside a one-pixel ColorBorder frame; under the mouse
// (hot) it is ColorFocused with ColorHighLight along the top and left edges and ColorShadow
// along the bottom and right; pressed (the left button held down over it) it is ColorDown
// with the two edge colours swapped and the contents one pixel down and to the right. A
// disabled button shows its rest look with an embossed grey caption and a greyed glyph.
//
// The glyph is a bitmap drawn without the pixels of its bottom-left pixel's colour. With
// NumGlyphs 2 to 4 it is a strip of pictures side by side: up, disabled, down, exclusive.
// Layout puts the glyph left of, right of, above or below the caption, Spacing pixels apart;
// the two are centred together, or start Margin pixels from the edge when Margin >= 0.
#pragma once

#include <memory>

#include "../vcl/Buttons.h"  // TButtonLayout, shared with the class library's speed button
#include "../vcl/Controls.h"
#include "../vcl/MouseTracking.h"
#include "FlatUtilitys.h"

using TNumGlyphs = int;  // 1..4

template <class TBase>
class TFlatButtonBase : public TBase {
public:
  explicit TFlatButtonBase(TComponent* AOwner);
  ~TFlatButtonBase() override;

  void Dispatch(TMessage& message) override;

  TColor ColorFocused() const { return FColorFocused; }
  void SetColorFocused(TColor value) { SetLookColor(FColorFocused, value); }
  TColor ColorDown() const { return FColorDown; }
  void SetColorDown(TColor value) { SetLookColor(FColorDown, value); }
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value) { SetLookColor(FColorBorder, value); }
  TColor ColorHighLight() const { return FColorHighLight; }
  void SetColorHighLight(TColor value) { SetLookColor(FColorHighLight, value); }
  TColor ColorShadow() const { return FColorShadow; }
  void SetColorShadow(TColor value) { SetLookColor(FColorShadow, value); }

  // The glyph belongs to the button; SetGlyph copies (null empties it). Changing the bitmap
  // Glyph() answers repaints the button.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* glyph);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);

  // The mouse is over the button (hot, or pressed while over it).
  bool MouseInControl() const { return FMouse.In; }

protected:
  void Paint() override;
  // The pressed look: while the left button is held with the pointer over the button, or
  // while a key holds it down (SetKeyPressed).
  bool ShowsDown() const { return FMouse.ShowsDown() || FKeyPressed; }
  void SetKeyPressed(bool value);

private:
  void SetLookColor(TColor& field, TColor value);

  TColor FColorFocused = clWhite;
  TColor FColorDown = 0xC8D4D6;
  TColor FColorBorder = clFlatBorder;
  TColor FColorHighLight = clWhite;
  TColor FColorShadow = clBlack;
  std::unique_ptr<TBitmap> FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
  TMouseTracking FMouse;
  bool FKeyPressed = false;
};

extern template class TFlatButtonBase<TCustomControl>;
extern template class TFlatButtonBase<TGraphicControl>;
