#include "AlphaLabel.h"

#include <cmath>

#include "Windows.h"

namespace {

// Rounds to the nearest integer, an exact half going to the even neighbour.
double RoundHalfEven(double v)
{
  const double f = std::floor(v);
  const double d = v - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

// One 24-bit colour without its unused top byte.
constexpr TColor Rgb(TColor c) { return c & 0x00FFFFFF; }

}  // namespace

TAlphaLabel::TAlphaLabel(TComponent* AOwner) : TCustomLabel(AOwner)
{
  FFadeTimer = new TTimer(this);
  FFadeTimer->SetEnabled(false);
  FFadeTimer->SetInterval(10);
  for (TBitmap* b : {FTextBitmap.get(), FBackBitmap.get()}) {
    b->SetPixelFormat(pf24bit);
    b->SetSize(100, 100);
  }
  SetShowTime(1000);
  SetTransparent(true);
}

void TAlphaLabel::Loaded()
{
  TCustomLabel::Loaded();
  FTextBitmap->SetSize(Width(), Height());
  FBackBitmap->SetSize(Width(), Height());
  FSavedLeft = Left();
  FSavedTop = Top();
  SetBounds(0, 0, Width(), Height());
}

void TAlphaLabel::Dispatch(TMessage& message)
{
  if (message.Msg == WM_PAINT)
    WMPaint(message);
  else
    TCustomLabel::Dispatch(message);
}

void TAlphaLabel::SetAlpha(Byte Value)
{
  FAlpha = Value;
  // As the class library repaints, a hidden label, or one whose parent has no window yet,
  // is not painted: the first paint takes the background, and that must be what the shown
  // window holds.
  if (Visible() && Parent() && Parent()->HandleAllocated()) Repaint();
}

void TAlphaLabel::SetShowTime(Word Value)
{
  FShowTime = Value;
  // Times the step would not fit a byte for (0 and below 10 ms: too large; from about 5.1 s
  // with the full range: 0, a fade that never ends) are kept to the nearest usable step.
  double step = 255;
  if (Value != 0) step = RoundHalfEven((FMaxAlpha - FMinAlpha) / (Value / 10.0));
  if (step > 255) step = 255;
  if (step < 1) step = 1;
  FFadeStep = static_cast<Byte>(step);
}

void TAlphaLabel::SetMinAlpha(Byte Value)
{
  if (Value < FMaxAlpha) FMinAlpha = Value;
}

void TAlphaLabel::SetMaxAlpha(Byte Value)
{
  if (Value > FMinAlpha) FMaxAlpha = Value;
}

void TAlphaLabel::FadeIn()
{
  FFadeTimer->SetOnTimer([this](TObject* s) { FadeInTick(s); });
  FFadeTimer->SetEnabled(true);
}

void TAlphaLabel::FadeOut()
{
  FFadeTimer->SetOnTimer([this](TObject* s) { FadeOutTick(s); });
  FFadeTimer->SetEnabled(true);
}

void TAlphaLabel::FadeInTick(TObject* Sender)
{
  if (FAlpha + FFadeStep >= 255) {
    SetAlpha(255);
    if (auto* timer = dynamic_cast<TTimer*>(Sender)) timer->SetEnabled(false);
  } else {
    SetAlpha(static_cast<Byte>(FAlpha + FFadeStep));
  }
}

void TAlphaLabel::FadeOutTick(TObject* Sender)
{
  if (FAlpha - FFadeStep > 0) {
    SetAlpha(static_cast<Byte>(FAlpha - FFadeStep));
  } else {
    SetAlpha(0);
    if (auto* timer = dynamic_cast<TTimer*>(Sender)) timer->SetEnabled(false);
  }
}

void TAlphaLabel::Blend(TBitmap* Back, TBitmap* Text, Byte Alpha)
{
  const TColor key = Rgb(Text->GetPixel(0, 0));
  const double a = Alpha, na = 255 - Alpha;
  for (int y = 0; y < Text->Height(); ++y) {
    for (int x = 0; x < Text->Width(); ++x) {
      const TColor t = Rgb(Text->GetPixel(x, y));
      // A background pixel outside the background bitmap reads as clNone; it blends as black.
      TColor b = Back->GetPixel(x, y);
      b = b == clNone ? 0 : Rgb(b);
      if (t == key) {
        Text->SetPixel(x, y, b);
        continue;
      }
      TColor out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int tc = (t >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
        // Never exactly halfway between two integers, so plain rounding is exact.
        const int v = static_cast<int>(std::lround(a * tc / 255.0 + na * bc / 255.0));
        out |= v << shift;
      }
      Text->SetPixel(x, y, out);
    }
  }
}

void TAlphaLabel::WMPaint(TMessage& Message)
{
  if (!Parent()) return;
  // The context that comes with the message is not used: the caption is painted into the
  // text bitmap and reaches the screen through the parent's window.
  Canvas()->SetHandle(FTextBitmap->Canvas()->Handle());
  if (FFirstPaint) {
    HWND wnd = Parent()->Handle();
    HDC dc = GetDC(wnd);
    BitBlt(FBackBitmap->Canvas()->Handle(), 0, 0, FBackBitmap->Width(), FBackBitmap->Height(), dc, FSavedLeft,
           FSavedTop, SRCCOPY);
    ReleaseDC(wnd, dc);
    FFirstPaint = false;
  }
  // The caption goes onto the background it is blended with, so that the smoothed edges of
  // its letters mix with that background: over white they would leave a light halo round
  // every letter, and over the last blended picture they would darken paint by paint.
  FTextBitmap->Canvas()->Draw(0, 0, FBackBitmap.get());
  auto show = [this] {
    Blend(FBackBitmap.get(), FTextBitmap.get(), FAlpha);
    HWND wnd = Parent()->Handle();
    HDC dc = GetDC(wnd);
    BitBlt(dc, FSavedLeft, FSavedTop, Width(), Height(), FTextBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    ReleaseDC(wnd, dc);
  };
  try {
    Paint();
  } catch (...) {
    // Even when the painting failed, the blended picture goes onto the parent.
    Canvas()->SetHandle(nullptr);
    show();
    throw;
  }
  Canvas()->SetHandle(nullptr);
  show();
  Message.Result = 0;
}
