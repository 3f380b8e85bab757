/*
 * Renders a text off screen to find the box its pixels really cover, and uses that box to shrink
 * and centre a button's caption. Paint draws face and frame first, then measures, fits and places
 * the text. Both steps share the canvas font, so the size that was measured last is the size
 * drawn.
 */
#include "InkCaption.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One colour `percent` of the way from `a` to `b`, channel by channel.
TColor Between(TColor a, TColor b, int percent)
{
  a = ColorToRGB(a);
  b = ColorToRGB(b);
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    // Integer division drops the fraction: from 255 to 0 at 50 percent gives 255 - 127 = 128.
    out |= static_cast<TColor>(x + (y - x) * percent / 100) << shift;
  }
  return out;
}

}  // namespace

TRect InkBounds(const TFont* font, const AnsiString& text)
{
  if (text.empty()) return TRect();
  TBitmap probe;
  TCanvas* c = probe.Canvas();
  c->SetFont(font);
  const TSize cell = c->TextExtent(text);
  // Room on every side for ink that leaves the cell (overhangs, italics).
  const int pad = std::max(cell.cy, 4);
  probe.SetSize(cell.cx + 2 * pad, cell.cy + 2 * pad);  // white
  // Black on the white probe, so a pale font colour still leaves pixels that differ from clWhite.
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(pad, pad, text);
  // Starts inside out, so the first inked pixel sets all four sides; Right still -1 afterwards
  // means no ink.
  TRect ink(probe.Width(), probe.Height(), -1, -1);
  for (int y = 0; y < probe.Height(); ++y)
    for (int x = 0; x < probe.Width(); ++x)
      if (probe.GetPixel(x, y) != clWhite) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
  if (ink.Right < 0) return TRect();
  // Taking pad off makes the box relative to the TextOut point: with pad 20, ink from column 22
  // gives Left 2.
  return TRect(ink.Left - pad, ink.Top - pad, ink.Right - pad, ink.Bottom - pad);
}

template <class TButton>
void TInkCaptionButton<TButton>::Paint()
{
  TCanvas* c = this->Canvas();
  const TRect r = this->ClientRect();
  const bool enabled = this->Enabled();
  const bool down = enabled && this->ShowsDown();
  const bool hot = enabled && this->MouseInControl() && !down;
  const TColor face = down ? this->ColorDown() : hot ? this->ColorFocused() : this->Color();

  // The pack's face and frame.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(face);
  c->FillRect(r);
  const TColor topLeft = down ? this->ColorShadow() : hot ? this->ColorHighLight() : this->ColorBorder();
  const TColor bottomRight = down ? this->ColorHighLight() : hot ? this->ColorShadow() : this->ColorBorder();
  c->Brush()->SetColor(topLeft);
  c->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
  c->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
  // Painted second, so this colour takes the top right and bottom left corners.
  c->Brush()->SetColor(bottomRight);
  c->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  c->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));

  const AnsiString& text = this->Caption();
  if (text.empty()) return;
  // Inside the frame, one pixel clear of it.
  const TRect room(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  c->SetFont(this->Font());
  TRect ink = InkBounds(c->Font(), text);
  // Smaller sizes of the same face until the ink fits.
  while ((ink.Width() > room.Width() || ink.Height() > room.Height()) && std::abs(c->Font()->Height()) > 1) {
    const int h = c->Font()->Height();
    // Height may be negative or positive; both move towards zero (-16 to -15, 16 to 15), and the
    // loop stops at size 1.
    c->Font()->SetHeight(h < 0 ? h + 1 : h - 1);
    ink = InkBounds(c->Font(), text);
  }
  if (ink.Width() <= 0) return;
  // Subtracting ink.Left cancels the ink's offset from the text origin: room 2..23 and ink 5..12
  // give x = 2 + 7 - 5 = 4, so the ink covers 9..16.
  int x = room.Left + (room.Width() - ink.Width()) / 2 - ink.Left;
  int y = room.Top + (room.Height() - ink.Height()) / 2 - ink.Top;
  if (down) {
    ++x;
    ++y;
  }
  if (!enabled) c->Font()->SetColor(Between(this->Font()->Color(), face, 50));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(x, y, text);
}

// The header declares these two as extern, so a further button base needs a line in both places.
template class TInkCaptionButton<TFlatButton>;
template class TInkCaptionButton<TFlatSpeedButton>;
