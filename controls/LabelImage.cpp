#include "LabelImage.h"

#include "InkCaption.h"
#include "MyGameClasses.h"
#include "Windows.h"

namespace {

constexpr int LogoCount = 5;

}  // namespace

void TLabelImage::Loaded()
{
  TImage::Loaded();
  FLabelIndex = 1;
  LoadLabel(1);

  // The buttons belong to the picker's parent, which frees them with itself. Their signs
  // are placed by their ink, so that they fit the narrow buttons in any face.
  TComponent* owner = Parent() ? static_cast<TComponent*>(Parent()) : this;
  FPrevButton = new TInkCaptionButton<TFlatButton>(owner);
  FPrevButton->SetParent(Parent());
  FNextButton = new TInkCaptionButton<TFlatButton>(owner);
  FNextButton->SetParent(Parent());
  FPrevButton->OnClick = [this](TObject* s) { PrevClick(s); };
  FNextButton->OnClick = [this](TObject* s) { NextClick(s); };

  // Each button is a fifth of the picture wide and overlaps it by one pixel.
  for (TFlatButton* b : {FPrevButton, FNextButton}) {
    const bool prev = b == FPrevButton;
    b->SetWidth(Width() / 5);
    b->SetHeight(Height());
    b->SetLeft(prev ? Left() - b->Width() + 1 : Left() + Width() - 1);
    b->SetTop(Top());
    b->SetColorBorder(FBorderColor);
    b->SetColorFocused(FFocusedColor);
    b->SetColorHighLight(FBorderColor);
    b->SetColorShadow(FBorderColor);
    b->SetColorDown(FDownColor);
    b->Font()->SetName("Comic Sans MS");
    b->Font()->SetColor(FBorderColor);
    b->Font()->SetSize(14);
    b->SetCaption(prev ? "<" : ">");
    b->SetCursor(Cursor());
  }
  SetReadOnly(false);
}

void TLabelImage::Paint()
{
  if (!ComponentState().Contains(csDesigning)) {
    // The frame goes into the picture's bitmap itself, and again at every paint.
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(FBorderColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FrameRect(TRect(0, 0, Width(), Height()));
  }
  TImage::Paint();
}

void TLabelImage::SetLabelIndex(int Index)
{
  if (Index == FLabelIndex) return;
  if (Index == -1) {
    FLabelIndex = -1;
    TBitmap* bitmap = Picture()->Bitmap();
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
    FLabelCaption.clear();
    return;
  }
  if (Index > LogoCount) Index = 1;
  if (Index < 1) Index = LogoCount;
  FLabelIndex = Index;
  LoadLabel(static_cast<Byte>(Index));
}

void TLabelImage::SetReadOnly(bool Value)
{
  FReadOnly = Value;
  if (FPrevButton) FPrevButton->SetEnabled(!Value);
  if (FNextButton) FNextButton->SetEnabled(!Value);
  Repaint();
}

bool TLabelImage::LoadLabel(Byte Index)
{
  bool result = true;
  try {
    Picture()->Bitmap()->LoadFromResourceID(MediaModule, Index);
    char buffer[256] = {};
    LoadStringA(MediaModule, Index, buffer, sizeof buffer);
    FLabelCaption = buffer;
    if (OnLabelChange) OnLabelChange(this);
  } catch (...) {
    // A missing logo or a failing handler is not reported; the picker shows what it had.
    result = false;
  }
  return result;
}

void TLabelImage::PrevClick(TObject*) { SetLabelIndex(FLabelIndex - 1); }

void TLabelImage::NextClick(TObject*) { SetLabelIndex(FLabelIndex + 1); }
