// The large button of the button pack: a windowed push button with rounded corners and a
// soft vertical shading, in the control's Color.
//
// Looks: the face is Color's hue and saturation at a light lightness, shading from a paler
// top to a richer bottom, inside a frame of the same hue at a dark lightness, so that a dark
// caption reads on any Color (clNavy gives a light blue button, 0xC4EDFD a golden one).
// Under the mouse (hot) the bottom deepens; pressed (the left button held over it, or Space
// held while focused) the shading turns over and the contents move one pixel down and to
// the right. A focused button shows a second, inner frame. Disabled, it is a flat pale grey
// with a grey caption and a greyed glyph. The corners show the parent's background (its
// brush bitmap or its colour). With Quality bqHigh the shapes are antialiased.
//
// The caption is centred in the control's Font, with the glyph (drawn without the pixels of
// its bottom-left pixel's colour) Spacing pixels to its left. The cursor is crHandPoint.
//
// A left press gives it the keyboard focus; it is a tab stop. Enter clicks the focused
// button when the key reaches it (after the form's key preview and OnKeyDown, unless they
// cleared the key); Space clicks it on release. OnMouseEnter and OnMouseLeave run as the
// pointer comes over and leaves it.
#pragma once

#include <memory>

#include "../vcl/Controls.h"
#include "../vcl/MouseTracking.h"
#include "dxCore.h"

class TdxButton : public TCustomControl {
public:
  explicit TdxButton(TComponent* AOwner);
  ~TdxButton() override;

  void Dispatch(TMessage& message) override;

  TdxButtonQuality Quality() const { return FQuality; }
  void SetQuality(TdxButtonQuality value);
  // The glyph belongs to the button; SetGlyph copies (null empties it). Changing the bitmap
  // Glyph() answers repaints the button.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* glyph);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);

  // The mouse is over the button.
  bool MouseInControl() const { return FMouse.In; }

protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;

private:
  void PaintParentBackground();

  TdxButtonQuality FQuality = bqLow;
  std::unique_ptr<TBitmap> FGlyph;
  int FSpacing = 4;
  TMouseTracking FMouse;
  TSpacePress FSpace;
};
