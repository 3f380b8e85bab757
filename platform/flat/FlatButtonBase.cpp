/*
 * Gives a windowed and a graphic control the same flat button behaviour. Messages pass through the
 * mouse tracker before the base class, the setters store a value and ask for a repaint, and Paint
 * derives the look from the tracker and the key flag each time. Members of the base are reached
 * through this-> because the base depends on the template parameter and plain names would not be
 * looked up in it.
 */
#include "FlatButtonBase.h"

#include <algorithm>

#include "FlatPaint.h"

template <class TBase>
TFlatButtonBase<TBase>::TFlatButtonBase(TComponent* AOwner) : TBase(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  // Every press is a press: a quick second click clicks again instead of double-clicking.
  this->SetControlStyle(this->ControlStyle() - TControlStyle{csDoubleClicks} + TControlStyle{csOpaque});
  this->SetColor(clFlatFace);
  this->SetBounds(this->Left(), this->Top(), 23, 22);
  FGlyph->OnChange = [this](TObject*) { this->Invalidate(); };
}

template <class TBase>
TFlatButtonBase<TBase>::~TFlatButtonBase() = default;

template <class TBase>
void TFlatButtonBase<TBase>::Dispatch(TMessage& m)
{
  // The tracker goes first, so handlers run by the base class already see the new MouseInControl.
  if (FMouse.Follow(m)) this->Invalidate();
  if ((m.Msg == CM_ENABLEDCHANGED || m.Msg == CM_VISIBLECHANGED) && (!this->Enabled() || !this->Visible())) {
    // A press held while the button goes off is forgotten, so it does not come back looking
    // pressed.
    FMouse.Reset();
    FKeyPressed = false;
  }
  TBase::Dispatch(m);
}

template <class TBase>
void TFlatButtonBase<TBase>::SetKeyPressed(bool value)
{
  if (value == FKeyPressed) return;
  FKeyPressed = value;
  this->Invalidate();
}

// Takes the field by reference so that the colour setters share one compare, store and repaint.
template <class TBase>
void TFlatButtonBase<TBase>::SetLookColor(TColor& field, TColor value)
{
  if (field == value) return;
  field = value;
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::SetGlyph(const TBitmap* glyph)
{
  if (glyph)
    FGlyph->Assign(glyph);
  else
    FGlyph->SetSize(0, 0);
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::SetNumGlyphs(TNumGlyphs value)
{
  // Clamping comes before the comparison, so asking for 9 when 4 is set changes nothing and
  // repaints nothing.
  value = std::clamp(value, 1, 4);
  if (value == FNumGlyphs) return;
  FNumGlyphs = value;
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::SetLayout(TButtonLayout value)
{
  if (value == FLayout) return;
  FLayout = value;
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::SetSpacing(int value)
{
  if (value == FSpacing) return;
  FSpacing = value;
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::SetMargin(int value)
{
  if (value == FMargin) return;
  // Every negative margin is stored as -1, which Paint reads as centred.
  FMargin = std::max(value, -1);
  this->Invalidate();
}

template <class TBase>
void TFlatButtonBase<TBase>::Paint()
{
  TCanvas* c = this->Canvas();
  const TRect r = this->ClientRect();
  const bool enabled = this->Enabled();
  const bool down = enabled && ShowsDown();
  const bool hot = enabled && FMouse.Hot() && !down;

  // DrawCaption leaves the brush clear, so the style is set again before the face is filled.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(down ? FColorDown : hot ? FColorFocused : this->Color());
  c->FillRect(r);
  if (down)
    DrawFrame(c, r, FColorShadow, FColorHighLight);
  else if (hot)
    DrawFrame(c, r, FColorHighLight, FColorShadow);
  else
    DrawFrame(c, r, FColorBorder, FColorBorder);

  // The glyph and the caption as one block.
  c->SetFont(this->Font());
  const AnsiString& text = this->Caption();
  const TSize ts = text.empty() ? TSize{} : c->TextExtent(text);
  const int gw = GlyphWidth(FGlyph.get(), FNumGlyphs);
  const int gh = gw > 0 ? FGlyph->Height() : 0;
  const int spacing = gw > 0 && !text.empty() ? FSpacing : 0;
  const bool across = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  // Sizes add up along the layout's axis and the larger one counts across it. A 16x16 glyph, a
  // 30x13 caption and spacing 4 make 50x16 side by side, or 30x33 stacked.
  const int bw = across ? gw + spacing + ts.cx : std::max(gw, ts.cx);
  const int bh = across ? std::max(gh, ts.cy) : gh + spacing + ts.cy;
  const int w = r.Width(), h = r.Height();
  int ox = (w - bw) / 2, oy = (h - bh) / 2;
  // The margin replaces the centring on the layout's axis only. With the glyph right, width 100,
  // margin 5 and a block of 50, the block starts at 45 and ends at 95.
  if (FMargin >= 0) {
    switch (FLayout) {
      case blGlyphLeft: ox = FMargin; break;
      case blGlyphRight: ox = w - FMargin - bw; break;
      case blGlyphTop: oy = FMargin; break;
      case blGlyphBottom: oy = h - FMargin - bh; break;
    }
  }
  // Moving the block's origin before it is split shifts glyph and caption together.
  if (down) {
    ++ox;
    ++oy;
  }
  // Both parts start at the block's corner and each case moves what differs. For the 50x16 block
  // above, centred in 100x22 with the glyph left, the corner is (25, 3), the glyph stays there and
  // the text goes to (45, 4).
  int gx = ox, gy = oy, tx = ox, ty = oy;
  switch (FLayout) {
    case blGlyphLeft:
      gy = oy + (bh - gh) / 2;
      tx = ox + gw + spacing;
      ty = oy + (bh - ts.cy) / 2;
      break;
    case blGlyphRight:
      gx = ox + ts.cx + spacing;
      gy = oy + (bh - gh) / 2;
      ty = oy + (bh - ts.cy) / 2;
      break;
    case blGlyphTop:
      gx = ox + (bw - gw) / 2;
      tx = ox + (bw - ts.cx) / 2;
      ty = oy + gh + spacing;
      break;
    case blGlyphBottom:
      tx = ox + (bw - ts.cx) / 2;
      gx = ox + (bw - gw) / 2;
      gy = oy + ts.cy + spacing;
      break;
  }
  if (gw > 0) DrawGlyph(c, gx, gy, FGlyph.get(), FNumGlyphs, !enabled ? gsDisabled : down ? gsDown : gsUp);
  DrawCaption(c, tx, ty, text, enabled);
}

// The member bodies are visible only in this file, so another base class needs an instantiation
// here and a matching extern line in the header.
template class TFlatButtonBase<TCustomControl>;
template class TFlatButtonBase<TGraphicControl>;
