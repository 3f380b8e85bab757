/*
 * Turns mouse, focus and key messages into a shaded push button. Dispatch keeps the mouse and
 * Space trackers current and asks for a repaint when the look may have changed; Paint then reads
 * those trackers, picks the shades, has PaintDxButtonFace draw the face and lays the glyph and
 * caption over it. Enter clicks as it goes down, Space as it comes up.
 */
#include "dxButton.h"

#include <algorithm>

#include "FlatPaint.h"
#include "GraphicsBinding.h"
#include "../flat/HSLUtils.h"
#include "dxButtonBinding.h"

TdxButton::TdxButton(TComponent* AOwner) : TCustomControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  // Every press is a press: a quick second click clicks again instead of double-clicking.
  SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks} + TControlStyle{csOpaque});
  SetColor(clBtnFace);
  SetCursor(crHandPoint);
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TdxButton::~TdxButton() = default;

void TdxButton::Dispatch(TMessage& m)
{
  // The focus moves first, so the base class handles the press with the button already focused.
  if (m.Msg == WM_LBUTTONDOWN && !Focused() && CanFocus()) SetFocus();
  if (FMouse.Follow(m)) Invalidate();
  switch (m.Msg) {
    case WM_SETFOCUS: Invalidate(); break;
    case WM_KILLFOCUS:
      // The release of a held Space would go to the newly focused window, so the press is dropped
      // here without a click; otherwise the button would stay drawn down.
      FSpace.Down = false;
      Invalidate();
      break;
    case WM_GETDLGCODE:
      // The base class answers first because its result is extended, not replaced; returning here
      // keeps the message from being dispatched twice.
      TCustomControl::Dispatch(m);
      m.Result |= DLGC_BUTTON;
      return;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      // These messages also come when the button is enabled or shown again; only going off has to
      // forget a held press.
      if (!Enabled() || !Visible()) {
        FMouse.Reset();
        FSpace.Down = false;
      }
      break;
    default: break;
  }
  TCustomControl::Dispatch(m);
}

void TdxButton::SetQuality(TdxButtonQuality value)
{
  if (value == FQuality) return;
  FQuality = value;
  Invalidate();
}

void TdxButton::SetGlyph(const TBitmap* glyph)
{
  if (glyph)
    FGlyph->Assign(glyph);
  else
    FGlyph->SetSize(0, 0);
  Invalidate();
}

void TdxButton::SetSpacing(int value)
{
  if (value == FSpacing) return;
  FSpacing = value;
  Invalidate();
}

void TdxButton::KeyDown(Word& key, TShiftState shift)
{
  TCustomControl::KeyDown(key, shift);
  // KeyUp has no such test, so a modifier pressed while Space is held does not lose the click.
  if (!shift.Empty()) return;
  if (key == VK_RETURN) {
    key = 0;
    Click();
  } else if (FSpace.KeyDown(key)) {
    Invalidate();
  }
}

void TdxButton::KeyUp(Word& key, TShiftState shift)
{
  TCustomControl::KeyUp(key, shift);
  if (FSpace.KeyUp(key)) {
    Invalidate();
    Click();
  }
}

void TdxButton::Paint()
{
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  const bool enabled = Enabled();
  const bool down = enabled && (FMouse.ShowsDown() || FSpace.Down);
  const bool hot = enabled && FMouse.Hot();
  const bool high = FQuality == bqHigh;
  const TColor base = ColorToRGB(Color());

  // The face keeps the hue and saturation of Color at fixed lightnesses (0..240), so any
  // colour, dark or light, gives a light face under a dark caption.
  int hue = 0, sat = 0, lum = 0;
  RGBtoHSL(base, hue, sat, lum);
  if (!enabled) sat = 0;
  // Disabled outranks down, and down outranks hot. At rest the lightness falls from 228 to 196,
  // hot from 218 to 176; pressed it rises from 182 to 214.
  const int lightTop = !enabled ? 222 : down ? 182 : hot ? 218 : 228;
  const int lightBottom = !enabled ? 222 : down ? 214 : hot ? 176 : 196;
  const TColor top = HSLtoRGB(hue, sat, lightTop);
  const TColor bottom = HSLtoRGB(hue, sat, lightBottom);
  const TColor frame = HSLtoRGB(hue, sat, enabled ? 110 : 160);

  TdxButtonFace face;
  face.Width = w;
  face.Height = h;
  // The corners show what lies under the button: the parent's background.
  TWinControl* parent = Parent();
  if (parent && BrushHasPattern(*parent->Brush())) {
    face.Pattern = parent->Brush();
    // A button at (40, 12) in its parent passes (-40, -12), so the tiles continue the parent's own
    // without a seam.
    face.PatternOrigin = TPoint(-Left(), -Top());
  }
  face.Background = parent ? parent->Color() : Color();
  face.Top = top;
  face.Bottom = bottom;
  face.Frame = frame;
  // A height of 25 gives a radius of about 4.2; heights up to 12 give 2 and from 36 on give 6.
  face.Radius = std::clamp(h / 6.0, 2.0, 6.0);
  face.Focused = Focused();
  face.Smooth = high;
  PaintDxButtonFace(c, face);

  // The glyph and the caption, centred together.
  c->SetFont(Font());
  const AnsiString& text = Caption();
  const TSize ts = text.empty() ? TSize{} : c->TextExtent(text);
  const int gw = GlyphWidth(FGlyph.get(), 1);
  const int gh = gw > 0 ? FGlyph->Height() : 0;
  const int spacing = gw > 0 && !text.empty() ? FSpacing : 0;
  const int bw = gw + spacing + ts.cx, bh = std::max(gh, ts.cy);
  int x = (w - bw) / 2, y = (h - bh) / 2;
  if (down) {
    ++x;
    ++y;
  }
  if (gw > 0) DrawGlyph(c, x, y + (bh - gh) / 2, FGlyph.get(), 1, enabled ? gsUp : gsDisabled);
  if (!enabled) c->Font()->SetColor(clGrayText);
  // A solid brush would put a filled box behind the text and cover the shading.
  c->Brush()->SetStyle(bsClear);
  if (!text.empty()) c->TextOut(x + gw + spacing, y + (bh - ts.cy) / 2, text);
}
