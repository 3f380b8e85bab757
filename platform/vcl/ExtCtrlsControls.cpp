// Images, shapes and bevels.
#include <algorithm>

#include "ExtCtrls.h"
#include "GraphicsBinding.h"
#include "ScopeExit.h"

// ---- TImage -------------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>())
{
  // Until the first change FDrawing and FChanging are clear, so an edit to the picture made
  // through FPicture leads straight to PictureChanged.
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  FPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
  SetBounds(0, 0, 105, 105);
}

// The picture is a member and outlives this body, so its handler, which captures this, is cleared
// before anything can raise a change from the picture's own teardown.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::Dispatch(TMessage& m)
{
  if (m.Msg != WM_PAINT) {
    TGraphicControl::Dispatch(m);
    return;
  }
  // What the painting itself does to the picture (a descendant framing its bitmap first)
  // must not ask for another paint, or the image would repaint for ever.
  ScopeExit drawing([this, old = FDrawing] { FDrawing = old; });
  FDrawing = true;
  TGraphicControl::Dispatch(m);
}

void TImage::SetPicture(const TPicture* value) { FPicture->Assign(value); }

// Gives a canvas for drawing into the picture, not onto the control, and hides the inherited
// Canvas; that is why Paint calls TGraphicControl::Canvas by its full name. With no graphic yet, a
// bitmap of the control's current size is set up first. A graphic of another kind has no canvas to
// give and raises EInvalidOperation.
TCanvas* TImage::Canvas()
{
  if (!FPicture->Graphic()) FPicture->Bitmap()->SetSize(Width(), Height());
  auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bitmap->Canvas();
}

// Takes every change of the picture and of the display properties. FChanging turns away a change
// raised from inside, for instance by SetTransparent on the graphic, which would otherwise come
// back here without end. While FDrawing is set the control is neither resized nor repainted.
void TImage::PictureChanged(TObject*)
{
  if (FChanging) return;
  FChanging = true;
  ScopeExit done([this] { FChanging = false; });
  if (TGraphic* g = FPicture->Graphic()) g->SetTransparent(FTransparent);
  // An empty picture has zero width or height and leaves the control at its present size instead
  // of shrinking it to nothing.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0 && !FDrawing)
    SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  if (!FDrawing) Invalidate();
}

void TImage::SetAutoSize(bool value)
{
  if (value == FAutoSize) return;
  FAutoSize = value;
  // Goes through PictureChanged so that switching the property on resizes the control at once and
  // not at the next change of picture.
  PictureChanged(this);
}

void TImage::SetCenter(bool value)
{
  if (value == FCenter) return;
  FCenter = value;
  PictureChanged(this);
}

void TImage::SetProportional(bool value)
{
  if (value == FProportional) return;
  FProportional = value;
  PictureChanged(this);
}

void TImage::SetStretch(bool value)
{
  if (value == FStretch) return;
  FStretch = value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool value)
{
  if (value == FTransparent) return;
  FTransparent = value;
  PictureChanged(this);
}

// Works out where Paint draws the picture. FStretch scales it up or down, while FProportional
// alone only shrinks one too large for the control. With both FProportional and FCenter, a 200 by
// 100 picture in a 105 by 105 control has a ratio of 2, becomes 105 by 52, and is placed at top
// 26.
TRect TImage::DestRect() const
{
  int w = FPicture->Width(), h = FPicture->Height();
  const int cw = ClientWidth(), ch = ClientHeight();
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    // The test for positive sizes keeps the ratio below from dividing by zero.
    if (FProportional && w > 0 && h > 0) {
      // As large as fits, keeping the proportions.
      const double xy = static_cast<double>(w) / h;
      if (cw / xy <= ch) {
        w = cw;
        h = static_cast<int>(cw / xy);
      } else {
        h = ch;
        w = static_cast<int>(ch * xy);
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  if (FCenter) {
    const int dx = (cw - w) / 2, dy = (ch - h) / 2;
    r = TRect(dx, dy, dx + w, dy + h);
  }
  return r;
}

void TImage::Paint()
{
  const TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
}

// ---- TShape -------------------------------------------------------------------------------------

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  FBrush->SetColor(clWhite);
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 65, 65);
}

TShape::~TShape()
{
  // Both handlers capture this, so they are cut off before the pen and brush members are
  // destroyed.
  FPen->OnChange = nullptr;
  FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType value)
{
  if (value == FShape) return;
  FShape = value;
  Invalidate();
}

void TShape::Paint()
{
  TCanvas* c = TGraphicControl::Canvas();
  c->SetPen(FPen.get());
  c->SetBrush(FBrush.get());
  // A brush with a bitmap fills whatever its style says.
  if (BrushHasPattern(*FBrush)) c->Brush()->SetStyle(bsSolid);
  // Insets the outline by half the pen so that a thick line stays inside the control. With a width
  // of 65 and a pen of 3, x is 1 and w is 63. A clear pen counts as 1, so its width does not
  // shrink the fill.
  const int pw = FPen->Style() == psClear ? 1 : FPen->Width();
  int x = pw / 2, y = x;
  int w = Width() - pw + 1, h = Height() - pw + 1;
  const int s = std::min(w, h);
  // The equal-sided shapes use the shorter side and are centred along the longer one: 100 by 60
  // with a pen of 1 gives a side of 60 at x 20.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---- TBevel -------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
  if (value == FShape) return;
  FShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
  if (value == FStyle) return;
  FStyle = value;
  Invalidate();
}

void TBevel::Paint()
{
  TCanvas* c = TGraphicControl::Canvas();
  TColor first = clBtnHighlight, second = clBtnShadow;  // raised: light at the top and left
  // Every shape below takes its colours from this pair, so swapping it once turns raised into
  // lowered for all of them.
  if (FStyle == bsLowered) std::swap(first, second);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  const auto line = [c](TColor color, TPoint a, TPoint b) {
    c->Pen()->SetColor(color);
    c->Polyline({a, b});
  };
  // A frame: `a` along the top and left, `b` along the right and bottom.
  const auto frame = [c](TColor a, TColor b, const TRect& r) {
    c->Pen()->SetColor(a);
    c->Polyline({TPoint(r.Left, r.Bottom), TPoint(r.Left, r.Top), TPoint(r.Right, r.Top)});
    c->Pen()->SetColor(b);
    c->Polyline({TPoint(r.Right, r.Top), TPoint(r.Right, r.Bottom), TPoint(r.Left, r.Bottom)});
  };
  const int w = Width(), h = Height();
  switch (FShape) {
    case bsBox: frame(first, second, TRect(0, 0, w - 1, h - 1)); break;
    case bsFrame:
      // Two outlines one pixel apart make a groove or ridge: at a width of 50 the first spans 0 to
      // 48 and the second 1 to 49. The second is drawn last and wins where they cross.
      frame(first, first, TRect(0, 0, w - 2, h - 2));
      frame(second, second, TRect(1, 1, w - 1, h - 1));
      break;
    case bsTopLine:
      line(first, TPoint(0, 0), TPoint(w, 0));
      line(second, TPoint(0, 1), TPoint(w, 1));
      break;
    case bsBottomLine:
      line(first, TPoint(0, h - 2), TPoint(w, h - 2));
      line(second, TPoint(0, h - 1), TPoint(w, h - 1));
      break;
    case bsLeftLine:
      line(first, TPoint(0, 0), TPoint(0, h));
      line(second, TPoint(1, 0), TPoint(1, h));
      break;
    case bsRightLine:
      line(first, TPoint(w - 2, 0), TPoint(w - 2, h));
      line(second, TPoint(w - 1, 0), TPoint(w - 1, h));
      break;
    case bsSpacer: break;
  }
}
