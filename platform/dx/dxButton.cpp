#include "dxButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "FlatPaint.h"
#include "../flat/HSLUtils.h"
#include "GraphicsQt.h"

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
  if (m.Msg == WM_LBUTTONDOWN && !Focused() && CanFocus()) SetFocus();
  if (FMouse.Follow(m)) Invalidate();
  switch (m.Msg) {
    case WM_SETFOCUS: Invalidate(); break;
    case WM_KILLFOCUS:
      FSpace.Down = false;
      Invalidate();
      break;
    case WM_GETDLGCODE:
      TCustomControl::Dispatch(m);
      m.Result |= DLGC_BUTTON;
      return;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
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
  const int lightTop = !enabled ? 222 : down ? 182 : hot ? 218 : 228;
  const int lightBottom = !enabled ? 222 : down ? 214 : hot ? 176 : 196;
  const TColor top = HSLtoRGB(hue, sat, lightTop);
  const TColor bottom = HSLtoRGB(hue, sat, lightBottom);
  const TColor frame = HSLtoRGB(hue, sat, enabled ? 110 : 160);

  {
    TCanvasPainter cp(c, high);
    if (!cp.Active()) return;
    QPainter& p = cp.P();
    // The corners show what lies under the button: the parent's background.
    TWinControl* parent = Parent();
    HBRUSH__* pb = parent ? parent->Brush()->Handle() : nullptr;
    if (pb && !pb->Pattern.isNull()) {
      p.setBrushOrigin(-Left(), -Top());
      p.fillRect(QRect(0, 0, w, h), QBrush(pb->Pattern));
      p.setBrushOrigin(0, 0);
    } else {
      p.fillRect(QRect(0, 0, w, h), ToQColor(parent ? parent->Color() : Color()));
    }

    const qreal radius = std::clamp(h / 6.0, 2.0, 6.0);
    const qreal inset = high ? 0.5 : 0.0;
    const QRectF outer(inset, inset, w - 1, h - 1);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, ToQColor(top));
    shade.setColorAt(1, ToQColor(bottom));
    p.setPen(QPen(ToQColor(frame), 1.0));
    p.setBrush(shade);
    p.drawRoundedRect(outer, radius, radius);
    if (Focused() && w > 6 && h > 6) {
      QColor inner = ToQColor(frame);
      inner.setAlpha(150);
      p.setPen(QPen(inner, 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(outer.adjusted(2, 2, -2, -2), std::max(radius - 2, 1.0), std::max(radius - 2, 1.0));
    }
  }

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
  c->Brush()->SetStyle(bsClear);
  if (!text.empty()) c->TextOut(x + gw + spacing, y + (bh - ts.cy) / 2, text);
}
