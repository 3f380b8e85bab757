// Speed buttons: windowless buttons with a glyph and a caption, which never take the focus.
#pragma once

#include <memory>

#include "Controls.h"
#include "MouseTracking.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A press shows the button pushed in while the pointer stays over it; the release over it
// clicks (OnMouseUp first, then OnClick). A flat button draws no face: only its glyph and
// caption over its parent (with Transparent, the default), a thin raised frame while the
// pointer is over it and a sunken one while pushed. Buttons of one parent with the same
// GroupIndex (not 0) act as radio buttons: a click puts the button Down and the others up;
// AllowAllUp lets a click put the down button up again.
// The glyph is a bitmap of NumGlyphs pictures side by side (up, disabled, down, stuck down);
// the colour of its bottom-left pixel is left out. A glyph whose width is a multiple (up to 4)
// of its height sets NumGlyphs when it is loaded. Layout places it beside the caption:
// Margin -1 centres both, Spacing is the room between them.
class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  void Dispatch(TMessage& message) override;

  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  bool Down() const { return FDown; }
  void SetDown(bool value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TButtonState State() const { return FState; }
  bool MouseInControl() const { return FMouse.In; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  void GlyphChanged();
  void UpdateExclusive();
  void DrawGlyph(TCanvas* canvas, int x, int y);

  std::unique_ptr<TBitmap> FGlyph;
  int FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  bool FAllowAllUp = false;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FFlat = false;
  bool FTransparent = true;
  TButtonState FState = bsUp;
  bool FDragging = false;
  TMouseTracking FMouse;
};
