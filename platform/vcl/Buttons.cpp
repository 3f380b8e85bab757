// Speed buttons.
#include "Buttons.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  // The click comes from the button's own release, after OnMouseUp.
  SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks, csSetCaption});
  SetColor(clBtnFace);
  SetParentColor(false);
  // Changes made straight through Glyph() arrive here too, which is why SetGlyph does no
  // repainting itself.
  FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
  SetBounds(0, 0, 23, 22);
}

// The handler captures this, so it is taken off before the members are destroyed.
TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::GlyphChanged()
{
  // A 64x16 glyph gives 4 pictures; 80x16 would give 5, past the limit, and counts as one. A 40x16
  // or empty glyph leaves the count as it was.
  if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
    const int n = FGlyph->Width() / FGlyph->Height();
    FNumGlyphs = (n >= 1 && n <= 4) ? n : 1;
  }
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* value)
{
  if (value)
    FGlyph->Assign(value);
  else
    FGlyph->SetSize(0, 0);
}

void TSpeedButton::SetNumGlyphs(int value)
{
  // The lower bound also keeps the divisions by FNumGlyphs in DrawGlyph and Paint away from zero.
  value = std::clamp(value, 1, 4);
  if (value == FNumGlyphs) return;
  FNumGlyphs = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
  // -1 is the mark for centring, so anything lower is folded into it.
  value = std::max(value, -1);
  if (value == FMargin) return;
  FMargin = value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
  if (value == FSpacing) return;
  FSpacing = value;
  Invalidate();
}

void TSpeedButton::SetFlat(bool value)
{
  if (value == FFlat) return;
  FFlat = value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool value)
{
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  // The setting belongs to the whole group, so it is copied to the other members.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int value)
{
  if (value == FGroupIndex) return;
  FGroupIndex = value;
  // Down exists only within a group. The fields are set directly because SetDown could refuse to
  // release the button when AllowAllUp is off.
  if (value == 0 && FDown) {
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  // A button that joins while down puts up the one already down there; its AllowAllUp replaces
  // that of the new group either way.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value)
{
  if (FGroupIndex == 0) value = false;
  if (value == FDown) return;
  // The down button of a group stays down unless the group allows all up.
  if (FDown && !FAllowAllUp) return;
  FDown = value;
  FState = value ? bsExclusive : bsUp;
  Invalidate();
  if (value) UpdateExclusive();
}

// Called on the button that changed, whose FDown and FAllowAllUp win over those of its siblings.
// While it is up, no sibling is released and only AllowAllUp spreads.
void TSpeedButton::UpdateExclusive()
{
  if (FGroupIndex == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (!b || b == this || b->FGroupIndex != FGroupIndex) continue;
    if (FDown && b->FDown) {
      // SetDown(false) would be refused here without AllowAllUp, so the sibling's fields are
      // written directly.
      b->FDown = false;
      b->FState = bsUp;
      b->Invalidate();
    }
    b->FAllowAllUp = FAllowAllUp;
  }
}

void TSpeedButton::Dispatch(TMessage& m)
{
  // Only the pointer counts here; the press is followed by the mouse handlers.
  if ((m.Msg == CM_MOUSELEAVE || (m.Msg == CM_MOUSEENTER && Enabled())) && FMouse.Follow(m) && FFlat) Invalidate();
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      FState = Enabled() ? (FDown ? bsExclusive : bsUp) : bsDisabled;
      if (!Enabled()) {
        // A press under way is dropped, so its later release does not click.
        FDragging = false;
        FMouse.Reset();
      }
      break;
    default: break;
  }
  TGraphicControl::Dispatch(m);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  // A button already down keeps its bsExclusive look through the press.
  if (!FDown) {
    FState = bsDown;
    Repaint();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  const bool inside = ClientRect().Contains(TPoint(x, y));
  // Dragging off the button lifts it and dragging back pushes it in again; a down button looks the
  // same throughout.
  const TButtonState s = FDown ? bsExclusive : (inside ? bsDown : bsUp);
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  TGraphicControl::MouseUp(button, shift, x, y);
  // Without a press that began here and is still in force, the release does nothing.
  if (button != mbLeft || !FDragging) return;
  FDragging = false;
  const bool click = ClientRect().Contains(TPoint(x, y));
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (click) {
    SetDown(!FDown);
    // SetDown may have refused, as when the group's down button is clicked without AllowAllUp, so
    // the state is taken from FDown rather than assumed.
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Last, so that a click handler reads Down and State as already settled.
  if (click) Click();
}

void TSpeedButton::DrawGlyph(TCanvas* canvas, int x, int y)
{
  if (FGlyph->Empty()) return;
  const int w = FGlyph->Width() / FNumGlyphs, h = FGlyph->Height();
  int index = 0;
  switch (FState) {
    case bsDisabled: index = 1; break;
    case bsDown: index = 2; break;
    case bsExclusive: index = 3; break;
    default: break;
  }
  // A state without its own picture uses the first: with 2 pictures, bsDown asks for index 2 and
  // gets 0.
  if (index >= FNumGlyphs) index = 0;
  TBitmap part;
  part.SetSize(w, h);
  // Copies one picture out of the strip: for 16-pixel pictures, index 2 covers columns 32 to 47.
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) part.SetPixel(px, py, FGlyph->GetPixel(index * w + px, py));
  // Read from the first picture of the strip, so all pictures share one transparent colour.
  part.SetTransparentColor(FGlyph->GetPixel(0, h - 1));
  part.SetTransparent(true);
  if (FState == bsDisabled && FNumGlyphs < 2) {
    // No picture of its own for the disabled state: the glyph's shape, embossed.
    const TColor key = part.TransparentColor();
    TBitmap light, dark;
    light.SetSize(w, h);
    dark.SetSize(w, h);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const bool ink = part.GetPixel(px, py) != key;
        light.SetPixel(px, py, ink ? ColorToRGB(clBtnHighlight) : key);
        dark.SetPixel(px, py, ink ? ColorToRGB(clBtnShadow) : key);
      }
    light.SetTransparentColor(key);
    dark.SetTransparentColor(key);
    light.SetTransparent(true);
    dark.SetTransparent(true);
    // The highlight goes first, one pixel down and right, so the shadow copy covers all but its
    // edge.
    canvas->Draw(x + 1, y + 1, &light);
    canvas->Draw(x, y, &dark);
    return;
  }
  canvas->Draw(x, y, &part);
}

void TSpeedButton::Paint()
{
  TCanvas* c = Canvas();
  // FState is matched to Enabled again before anything is drawn from it.
  if (!Enabled()) {
    FState = bsDisabled;
    FDragging = false;
  } else if (FState == bsDisabled) {
    FState = FDown ? bsExclusive : bsUp;
  }
  const int w = Width(), h = Height();
  const bool pushed = FState == bsDown || FState == bsExclusive;
  const auto frame = [c](TColor topLeft, TColor bottomRight, const TRect& r) {
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(topLeft);
    // Right and Bottom lie just outside the rectangle, hence the -1. The second polyline starts on
    // the top right corner, which therefore takes the bottomRight colour.
    c->Polyline({TPoint(r.Left, r.Bottom - 1), TPoint(r.Left, r.Top), TPoint(r.Right - 1, r.Top)});
    c->Pen()->SetColor(bottomRight);
    c->Polyline({TPoint(r.Right - 1, r.Top), TPoint(r.Right - 1, r.Bottom - 1), TPoint(r.Left, r.Bottom - 1)});
  };
  const TRect all(0, 0, w, h);
  // Only a flat, transparent button leaves the parent's background showing.
  if (!FFlat || !FTransparent) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(all);
  }
  if (!FFlat) {
    if (pushed)
      frame(clBtnShadow, clBtnHighlight, all);
    else
      frame(clBtnHighlight, clBtnShadow, all);
  } else if (pushed) {
    frame(clBtnShadow, clBtnHighlight, all);
  } else if (FMouse.In && FState != bsDisabled) {
    frame(clBtnHighlight, clBtnShadow, all);
  }

  // Glyph and caption, placed by Layout, Margin and Spacing.
  const AnsiString caption = Caption();
  const int offset = pushed ? 1 : 0;
  c->SetFont(Font());
  int tw = 0, th = 0;
  if (!caption.empty()) {
    TRect calc(0, 0, w, 0);
    DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
    tw = calc.Width();
    th = calc.Height();
  }
  const int gw = FGlyph->Empty() ? 0 : FGlyph->Width() / FNumGlyphs, gh = FGlyph->Empty() ? 0 : FGlyph->Height();
  const bool across = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  // With only a glyph or only a caption there is no gap, so the one present is centred alone when
  // Margin is -1.
  int spacing = (tw == 0 || gw == 0) ? 0 : FSpacing;
  // Centred on both axes to begin with; the switch below replaces only the axis along which Layout
  // places the two.
  int gx = (w - gw + 1) / 2, gy = (h - gh + 1) / 2;
  int tx = (w - tw + 1) / 2, ty = (h - th + 1) / 2;
  int margin = FMargin;
  if (margin == -1) {
    // Spacing -1 shares the free room equally. With w 60, gw 16 and tw 20, the gap is 24 / 3 = 8
    // and the margin (60 - 44) / 2 = 8; a Spacing of 4 gives a margin of 10 instead.
    if (spacing == -1) spacing = across ? (w - gw - tw) / 3 : (h - gh - th) / 3;
    margin = across ? (w - (gw + spacing + tw)) / 2 : (h - (gh + spacing + th)) / 2;
  } else if (spacing == -1) {
    // With a fixed margin, the caption is centred in the room left beyond the glyph: for the same
    // sizes and a margin of 4, the gap is 20 / 2 = 10.
    spacing = across ? (w - margin - gw - tw) / 2 : (h - margin - gh - th) / 2;
  }
  switch (FLayout) {
    case blGlyphLeft:
      gx = margin;
      tx = gx + gw + spacing;
      break;
    case blGlyphRight:
      gx = w - margin - gw;
      tx = gx - spacing - tw;
      break;
    case blGlyphTop:
      gy = margin;
      ty = gy + gh + spacing;
      break;
    case blGlyphBottom:
      gy = h - margin - gh;
      ty = gy - spacing - th;
      break;
  }
  // A pushed button shifts its glyph and caption by one pixel, so both appear to move with the
  // face.
  DrawGlyph(c, gx + offset, gy + offset);
  if (!caption.empty()) {
    // Keeps the text from filling its rectangle over the face or the parent.
    c->Brush()->SetStyle(bsClear);
    TRect r(tx + offset, ty + offset, tx + offset + tw, ty + offset + th);
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (FState == bsDisabled) {
      // Embossed like the glyph: the highlight copy is drawn first, and the shared call below puts
      // the shadow-coloured text over it.
      TRect lr(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
      c->Font()->SetColor(clBtnHighlight);
      DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &lr, flags);
      c->Font()->SetColor(clBtnShadow);
    }
    DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r, flags);
  }
}
