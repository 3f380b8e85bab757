/*
 * Draws a self-painted scroll bar and turns mouse input into position changes. The geometry code
 * lays out five part rectangles, which both painting and hit testing read, so a change of size,
 * range or position has to recompute them before anything is drawn. Mouse handlers mark parts
 * cold, hot or down and note the pressed part; a timer then repeats the step for an arrow or
 * track, while the scroller follows the pointer directly. Both routes end in SetPosition, which
 * lays out, paints and then notifies. Style objects report their changes upwards until the bar
 * repaints.
 */
#include "FatScrollBar.h"

#include <algorithm>
#include <cmath>

namespace {

// The order counts: Paint goes through it front to back, so the scroller is drawn last, over the
// tracks. On a vertical bar neighbouring parts share a row of pixels, and a press there goes to
// the part listed later.
constexpr TScrollPart Parts[] = {spBackArrow, spForwardArrow, spBackTrack, spForwardTrack, spScroller};

// Offsets beyond this are far off any screen; saturating there keeps the arithmetic on
// part rectangles inside int when Position lies far outside a lowered range.
constexpr double OffsetLimit = 1 << 24;

// Rounds to the nearest integer, an exact half to the even one (the default rounding mode).
double RoundEven(double v) { return std::nearbyint(v); }

int SaturatedInt(double v, double limit)
{
  // Converting a NaN or an out-of-range double to int is undefined, and clamp lets a NaN through,
  // so it is caught first. The limit itself has to fit an int.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -limit, limit));
}

void ApplyBrush(TBrush* brush, TBitmap* pattern, TColor color, TBrushStyle style)
{
  // A pattern that holds an image wins over colour and style; an empty bitmap counts as no
  // pattern.
  if (pattern && !pattern->Empty()) {
    brush->SetBitmap(pattern);
    return;
  }
  // One canvas brush serves fills and borders in turn, so the pattern of the previous use has to
  // be dropped before a plain colour can show.
  brush->SetBitmap(nullptr);
  brush->SetColor(color);
  brush->SetStyle(style);  // after the colour: a colour makes a clear brush solid
}

}  // namespace

int PercentOf(int Value, int Percent)
{
  // 65 percent of 18 is 11.7 and gives 12; 50 percent of 5 is 2.5 and gives 2, the even neighbour.
  return SaturatedInt(RoundEven(Value / 100.0 * Percent), 2147483647.0);
}

// ---- TStateStyleProperty ---------------------------------------------------------------------

void TStateStyleProperty::SetColor(TColor& field, TColor value)
{
  if (value == field) return;
  field = value;
  Changed();
}

void TStateStyleProperty::SetStyle(TBrushStyle& field, TBrushStyle value)
{
  if (value == field) return;
  field = value;
  Changed();
}

// Copies the image into the style's own bitmap, so the caller keeps its own. Null empties that
// bitmap, which makes ApplyBrush fall back to colour and style. Unlike the colour and style
// setters this one does not compare first, so it notifies on each call.
void TStateStyleProperty::SetPattern(TBitmap* pattern, const TBitmap* value)
{
  if (value) {
    pattern->Assign(value);
  } else {
    const TBitmap empty;
    pattern->Assign(&empty);
  }
  Changed();
}

void TStateStyleProperty::SetColorCold(TColor value) { SetColor(FColorCold, value); }
void TStateStyleProperty::SetColorHot(TColor value) { SetColor(FColorHot, value); }
void TStateStyleProperty::SetColorDown(TColor value) { SetColor(FColorDown, value); }
void TStateStyleProperty::SetStyleCold(TBrushStyle value) { SetStyle(FStyleCold, value); }
void TStateStyleProperty::SetStyleHot(TBrushStyle value) { SetStyle(FStyleHot, value); }
void TStateStyleProperty::SetStyleDown(TBrushStyle value) { SetStyle(FStyleDown, value); }
void TStateStyleProperty::SetPatternCold(const TBitmap* value) { SetPattern(FPatternCold.get(), value); }
void TStateStyleProperty::SetPatternHot(const TBitmap* value) { SetPattern(FPatternHot.get(), value); }
void TStateStyleProperty::SetPatternDown(const TBitmap* value) { SetPattern(FPatternDown.get(), value); }

void TStateStyleProperty::Changed()
{
  if (OnChange) OnChange(this);
}

// ---- TStyleProperty --------------------------------------------------------------------------

TStyleProperty::TStyleProperty(TFatScrollBar* AOwner) : FOwner(AOwner)
{
  FBorder->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  FFill->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
}

void TStyleProperty::StateChanged(TObject*) { Changed(); }

void TStyleProperty::Changed()
{
  if (OnChange) OnChange(this);
}

// ---- TFatScrollBar: creation -----------------------------------------------------------------

namespace {

// Border cold, border hot, border down, fill cold, fill hot, fill down.
struct TStyleColours {
  TColor Border[3];
  TColor Fill[3];
};

// Expects the cold, hot and down colours at the indexes psCold, psHot and psDown. It goes through
// the setters, so each colour that differs raises a change notification.
void SetStyleColours(TStyleProperty* style, const TStyleColours& c)
{
  style->Border()->SetColorCold(c.Border[psCold]);
  style->Fill()->SetColorCold(c.Fill[psCold]);
  style->Border()->SetColorHot(c.Border[psHot]);
  style->Fill()->SetColorHot(c.Fill[psHot]);
  style->Border()->SetColorDown(c.Border[psDown]);
  style->Fill()->SetColorDown(c.Fill[psDown]);
}

}  // namespace

TFatScrollBar::TFatScrollBar(TComponent* AOwner) : TGraphicControl(AOwner)
{
  FTimer = new TTimer(this);
  // A new TTimer starts enabled with a one-second interval; it has to stay off until a part is
  // pressed.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(50);
  FTimer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };

  FStyleArrow->OnChange = [this](TObject* Sender) { StyleArrowChanged(Sender); };
  SetStyleColours(FStyleArrow.get(), {{clWindowText, clWindow, clWindow}, {clWindowText, clWindow, clWindow}});
  FStyleArrowButton->OnChange = [this](TObject* Sender) { StyleArrowButtonChanged(Sender); };
  SetStyleColours(FStyleArrowButton.get(), {{clBtnShadow, clBtnShadow, clWindow}, {clBtnFace, clBtnShadow, clWindowText}});
  FStyleTrack->OnChange = [this](TObject* Sender) { StyleTrackChanged(Sender); };
  SetStyleColours(FStyleTrack.get(), {{clBtnShadow, clBtnShadow, clWindow}, {clWindow, clBtnShadow, clWindowText}});
  FStyleScroller->OnChange = [this](TObject* Sender) { StyleScrollerChanged(Sender); };
  SetStyleColours(FStyleScroller.get(), {{clBtnShadow, clBtnShadow, clWindow}, {clBtnFace, clBtnShadow, clWindowText}});

  // The width comes before the arrow width, because ClampArrowWidth caps the arrows at half the
  // bar's length: 18 needs a length of at least 36. The height then follows the arrow width, which
  // makes the arrow buttons square.
  SetWidth(150);
  SetArrowWidth(18);
  SetArrowStretch(35);
  SetHeight(FArrowWidth);
  FScrollerWidth = FArrowWidth;
  // The height was set before the scroller had its length: place it again, so that a bar
  // shown as created has its scroller.
  UpdateScroller();
}

TFatScrollBar::~TFatScrollBar()
{
  // The timer goes first, before anything its handler reads.
  FreeAndNil(FTimer);
}

// ---- Properties ------------------------------------------------------------------------------

void TFatScrollBar::SetKind(TScrollBarKind value)
{
  if (value == FKind) return;
  FKind = value;
  UpdateParts();
  Repaint();
}

void TFatScrollBar::SetArrowWidth(int value)
{
  const int v = ClampArrowWidth(value);
  if (v == FArrowWidth) return;
  FArrowWidth = v;
  UpdateParts();
  Repaint();
}

void TFatScrollBar::SetArrowStretch(int value)
{
  // The comparison uses the raw value, before clamping to 1..100. The stretch is the margin around
  // the arrow in percent: at 50 its three points fall together, and above 50 it points the other
  // way.
  if (value == FArrowStretch) return;
  FArrowStretch = std::clamp(value, 1, 100);
  UpdateParts();
  Repaint();
}

void TFatScrollBar::SetLargeChange(int value)
{
  // The large change may equal the small one but not be less, and a refused value is dropped
  // silently. To raise both beyond the current large change set the large one first; to lower both
  // below the current small change set the small one first.
  if (value == FLargeChange || value < FSmallChange || value <= 0) return;
  FLargeChange = value;
}

void TFatScrollBar::SetSmallChange(int value)
{
  if (value == FSmallChange || value <= 0 || value >= FLargeChange) return;
  FSmallChange = value;
}

void TFatScrollBar::SetMax(int value)
{
  // Keeps 0 <= Min <= Max by ignoring a value that breaks it. To move the range upwards past the
  // old Max, set Max before Min; to move it below the old Min, set Min first. Position is left
  // alone and OnChange does not fire.
  if (value == FMax || value < 0 || value < FMin) return;
  FMax = value;
  UpdateScroller();
  Repaint();
}

void TFatScrollBar::SetMin(int value)
{
  if (value == FMin || value < 0 || value > FMax) return;
  FMin = value;
  UpdateScroller();
  Repaint();
}

void TFatScrollBar::SetPosition(int value)
{
  // A value outside the range is refused, not clamped, so callers that step past an end have to
  // clamp first, as TimerTick does. Setting the current value again fires no OnChange.
  if (value == FPosition || value < FMin || value > FMax) return;
  FPosition = value;
  // The rectangles must be new before the parts are painted from them. The arrows do not move with
  // the position, so they are not redrawn. Change comes last, so that a handler finds the bar
  // already up to date.
  UpdateScroller();
  PaintPart(spBackTrack);
  PaintPart(spScroller);
  PaintPart(spForwardTrack);
  Change();
}

int TFatScrollBar::ScrollInterval() const { return static_cast<int>(FTimer->Interval()); }

void TFatScrollBar::SetScrollInterval(int value)
{
  if (value < 1 || value > 9999) return;
  FTimer->SetInterval(static_cast<Cardinal>(value));
}

void TFatScrollBar::SetScrollerWidth(int value)
{
  const int v = ClampScrollerWidth(value);
  if (v == FScrollerWidth) return;
  FScrollerWidth = v;
  UpdateScroller();
  Repaint();
}

void TFatScrollBar::Change()
{
  if (OnChange) OnChange(this);
}

void TFatScrollBar::StyleArrowChanged(TObject*) { Repaint(); }
void TFatScrollBar::StyleArrowButtonChanged(TObject*) { Repaint(); }
void TFatScrollBar::StyleTrackChanged(TObject*) { Repaint(); }
void TFatScrollBar::StyleScrollerChanged(TObject*) { Repaint(); }

// ---- Geometry --------------------------------------------------------------------------------

int TFatScrollBar::ClampArrowWidth(int value) const
{
  if (value < 2) return 2;
  return std::min(value, Length() / 2);
}

int TFatScrollBar::ClampScrollerWidth(int value) const
{
  if (value < 2) return 2;
  // Leaves at least one pixel of travel at the time of setting: a length of 150 with arrows of 18
  // allows 113. A later resize does not apply this limit again, which is why ScrollerBounds checks
  // the travel itself.
  return std::min(value, Length() - 2 * FArrowWidth - 1);
}

void TFatScrollBar::UpdateArrows()
{
  // Each triangle is stored tip first, back arrow at index 0 and forward arrow at index 1. For a
  // horizontal bar 150 by 18 with arrows of 18 and a stretch of 35, the back arrow is (6,9),
  // (12,6), (12,12) and the forward one (144,9), (138,6), (138,12).
  const int W = Width(), H = Height(), A = FArrowWidth, S = FArrowStretch;
  const auto P = PercentOf;
  if (FKind == sbHorizontal) {
    FPartRects[spBackArrow] = TRect(0, 0, A, H);
    FArrowPoints[0] = {TPoint(P(A, S), P(H, 50)), TPoint(P(A, 100 - S), P(H, S)),
                       TPoint(P(A, 100 - S), P(H, 100 - S))};
    FPartRects[spForwardArrow] = TRect(W - A, 0, W, H);
    FArrowPoints[1] = {TPoint(W - A + P(A, 100 - S), P(H, 50)), TPoint(W - A + P(A, S), P(H, S)),
                       TPoint(W - A + P(A, S), P(H, 100 - S))};
  } else {
    FPartRects[spBackArrow] = TRect(0, 0, W, A);
    FArrowPoints[0] = {TPoint(P(W, 50), P(A, S)), TPoint(P(W, S), P(A, 100 - S)),
                       TPoint(P(W, 100 - S), P(A, 100 - S))};
    FPartRects[spForwardArrow] = TRect(0, H - A, W, H);
    FArrowPoints[1] = {TPoint(P(W, 50), H - A + P(A, 100 - S)), TPoint(P(W, S), H - A + P(A, S)),
                       TPoint(P(W, 100 - S), H - A + P(A, S))};
  }
}

TRect TFatScrollBar::ScrollerBounds() const
{
  const int A = FArrowWidth, Z = FScrollerWidth;
  const int travel = Length() - 2 * A - Z;
  // A range of Max = 0 has nowhere to go, and a scroller that fills the track (or more)
  // cannot move: both keep the scroller at the start of the track.
  int d = 0;
  if (FMax > 0 && travel > 0) {
    // The offset is Position's share of Max, not of Max minus Min, and DragScroller inverts the
    // same formula, so the two have to change together. With length 150 and arrows and scroller of
    // 18 the travel is 96; position 50 of 100 gives offset 48 and a left edge of 66.
    const double q = static_cast<double>(FPosition) / FMax * 100;
    d = SaturatedInt(RoundEven(travel * q / 100), OffsetLimit);
  }
  if (FKind == sbHorizontal) {
    const int X = A + d;
    // Reaching one pixel past the top and bottom puts those two frame lines outside the buffer, so
    // only the left and right edges of the frame show.
    return TRect(X, -1, X + Z, Height() + 1);
  }
  const int Y = A + d;
  return TRect(0, Y - 1, Width(), Y + Z + 1);
}

void TFatScrollBar::UpdateScroller()
{
  const int W = Width(), H = Height(), A = FArrowWidth, Z = FScrollerWidth;
  const TRect s = ScrollerBounds();
  FPartRects[spScroller] = s;
  if (FKind == sbHorizontal) {
    const int X = s.Left;
    FPartRects[spBackTrack] = TRect(A, 0, X, H);
    FPartRects[spForwardTrack] = TRect(X + Z, 0, W - A, H);
  } else {
    // ScrollerBounds starts a vertical scroller one pixel early; adding it back gives the true
    // start, from which both tracks are measured.
    const int Y = s.Top + 1;
    FPartRects[spBackTrack] = TRect(0, A - 1, W, Y);
    FPartRects[spForwardTrack] = TRect(0, Y + Z, W, H - A + 1);
  }
}

void TFatScrollBar::UpdateParts()
{
  UpdateArrows();
  UpdateScroller();
}

void TFatScrollBar::SetBounds(int left, int top, int width, int height)
{
  TGraphicControl::SetBounds(left, top, width, height);
  Resize();
}

void TFatScrollBar::Resize()
{
  // Parts are drawn in the buffer and copied from there, so it has to match the control's size
  // before the next paint.
  FBuffer->SetSize(Width(), Height());
  UpdateParts();
  TGraphicControl::Resize();
}

// ---- Painting --------------------------------------------------------------------------------

void TFatScrollBar::GetStateStyle(const TStyleProperty* style, TPartState state, TStateStyle& border,
                                  TStateStyle& fill) const
{
  // The patterns handed out are the style's own bitmaps, borrowed for the length of one paint. A
  // state other than hot or down gets the cold look.
  const auto pick = [state](const TStateStyleProperty* p, TStateStyle& out) {
    switch (state) {
      case psHot: out = {p->ColorHot(), p->StyleHot(), p->PatternHot()}; break;
      case psDown: out = {p->ColorDown(), p->StyleDown(), p->PatternDown()}; break;
      default: out = {p->ColorCold(), p->StyleCold(), p->PatternCold()}; break;
    }
  };
  pick(style->Border(), border);
  pick(style->Fill(), fill);
}

// Draws one part in the buffer and copies just its rectangle to the screen, so the fill never
// shows without its border. The check against spNone relies on that value following the drawable
// parts.
void TFatScrollBar::PaintPart(TScrollPart part)
{
  if (part >= spNone) return;
  const TRect R = FPartRects[part];
  // A part squeezed to nothing (an odd geometry) has nothing to show.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  const TPartState s = FPartStates[part];
  const bool arrow = part == spBackArrow || part == spForwardArrow;
  const TStyleProperty* body = arrow ? StyleArrowButton() : part == spScroller ? StyleScroller() : StyleTrack();

  TStateStyle border, fill;
  GetStateStyle(body, s, border, fill);
  TCanvas* c = FBuffer->Canvas();
  ApplyBrush(c->Brush(), fill.Pattern, fill.Color, fill.Style);
  c->FillRect(R);
  // FrameRect draws with the brush, not the pen, so the border's look has to be loaded into the
  // brush after the fill. The pen is used for the arrow's outline alone, which takes only the
  // border colour.
  ApplyBrush(c->Brush(), border.Pattern, border.Color, border.Style);
  c->FrameRect(R);
  if (arrow) {
    TStateStyle arrowBorder, arrowFill;
    GetStateStyle(StyleArrow(), s, arrowBorder, arrowFill);
    ApplyBrush(c->Brush(), arrowFill.Pattern, arrowFill.Color, arrowFill.Style);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(arrowBorder.Color);
    c->Polygon(FArrowPoints[part == spForwardArrow]);
  }
  Canvas()->CopyRect(R, c, R);
}

void TFatScrollBar::Paint()
{
  for (TScrollPart part : Parts) PaintPart(part);
}

void TFatScrollBar::SetPartState(TScrollPart part, TPartState state)
{
  // Mouse moves call this for part after part, so an unchanged state must cost no painting.
  if (FPartStates[part] == state) return;
  FPartStates[part] = state;
  PaintPart(part);
}

// ---- Mouse and timer -------------------------------------------------------------------------

void TFatScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  TGraphicControl::MouseDown(button, shift, x, y);
  SetCursor(crHandPoint);
  FLastShift = shift;
  FLastPoint = TPoint(x, y);
  // The loop goes on after a hit, because the remaining parts still have to turn cold. A press on
  // an arrow or track takes no step by itself: it starts the timer, and the first step comes with
  // the first tick.
  for (TScrollPart part : Parts) {
    if (!FPartRects[part].Contains(FLastPoint)) {
      SetPartState(part, psCold);
      continue;
    }
    if (shift.Contains(ssLeft)) {
      FPressedPart = part;
      StartAction(part);
      SetPartState(part, psDown);
    } else {
      SetPartState(part, psHot);
    }
  }
}

void TFatScrollBar::MouseMove(TShiftState shift, int x, int y)
{
  TGraphicControl::MouseMove(shift, x, y);
  FLastShift = shift;
  FLastPoint = TPoint(x, y);
  const bool left = shift.Contains(ssLeft);
  // A drag goes on wherever the pointer is, even off the scroller, and leaves the part states
  // alone, so the scroller keeps its pressed look.
  if (left && FPressedPart == spScroller) {
    DragScroller(x, y);
    return;
  }
  for (TScrollPart part : Parts) {
    if (!FPartRects[part].Contains(FLastPoint)) {
      SetPartState(part, psCold);
    } else if (left && part == FPressedPart) {
      StartAction(part);
      SetPartState(part, psDown);
    } else {
      SetPartState(part, psHot);
    }
  }
}

void TFatScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  TGraphicControl::MouseUp(button, shift, x, y);
  SetCursor(crArrow);
  FLastShift = shift;
  FLastPoint = TPoint(x, y);
  // Stops the repeat even if the pointer has left the pressed part, a case in which the loop below
  // finds no match.
  if (button == mbLeft) FTimer->SetEnabled(false);
  for (TScrollPart part : Parts) {
    if (!FPartRects[part].Contains(FLastPoint)) {
      SetPartState(part, psCold);
      continue;
    }
    if (part == FPressedPart) {
      StopAction();
      FPressedPart = spNone;
    }
    SetPartState(part, psHot);
  }
}

void TFatScrollBar::StartAction(TScrollPart part)
{
  if (part == spScroller) {
    // Remembers where inside the scroller it was grabbed, so that it does not jump to put its edge
    // under the pointer. MouseMove does not come here for the scroller, so the offset stays fixed
    // for the whole drag.
    const TRect& r = FPartRects[spScroller];
    FGrabOffset = TPoint(FLastPoint.x - r.Left, FLastPoint.y - r.Top);
    return;
  }
  FTimerPart = part;
  FTimer->SetEnabled(true);  // a running timer goes on with its interval
}

void TFatScrollBar::StopAction() { FTimer->SetEnabled(false); }

void TFatScrollBar::TimerTick(TObject*)
{
  // A track shrinks as the scroller nears, so paging ends once the scroller covers the pointer.
  // With travel 96, Max 100, arrows and scroller of 18, a large change of 10 and the pointer at
  // 70, the forward track starts at 65 for position 30 and at 74 for 40; the next tick then stops.
  if (FTimerPart < spNone && FTimerPart == FPressedPart && FPartRects[FTimerPart].Contains(FLastPoint)) {
    switch (FTimerPart) {
      case spBackArrow: SetPosition(std::max(FPosition - FSmallChange, FMin)); break;
      case spForwardArrow: SetPosition(std::min(FPosition + FSmallChange, FMax)); break;
      case spBackTrack: SetPosition(std::max(FPosition - FLargeChange, FMin)); break;
      case spForwardTrack: SetPosition(std::min(FPosition + FLargeChange, FMax)); break;
      default: break;
    }
    return;
  }
  // The timer is turned off before the last mouse state is replayed, because MouseMove may turn it
  // on again if another part is now the pressed one. The replay also refreshes the looks of parts
  // that moved under a resting pointer.
  FTimer->SetEnabled(false);
  MouseMove(FLastShift, FLastPoint.x, FLastPoint.y);
}

void TFatScrollBar::DragScroller(int x, int y)
{
  const bool horizontal = FKind == sbHorizontal;
  const int travel = (horizontal ? Width() : Height()) - 2 * FArrowWidth - FScrollerWidth;
  // A scroller that fills the track has nowhere to be dragged.
  if (travel <= 0) return;
  // Inverts ScrollerBounds: with travel 96, arrows of 18 and Max 100, a scroller grabbed 5 pixels
  // in and dragged to x = 71 lies 48 along, which gives position 50.
  const int along = horizontal ? x - FArrowWidth - FGrabOffset.x : y - FArrowWidth - FGrabOffset.y;
  const double q = static_cast<double>(along) / travel * 100;
  const double value = RoundEven(static_cast<double>(FMax) * q / 100);
  // Beyond either end of the track the value lies outside the range and is refused.
  if (value < FMin || value > FMax) return;
  SetPosition(static_cast<int>(value));
}

// ---- Messages --------------------------------------------------------------------------------

void TFatScrollBar::CMMouseEnterMsg(TMessage& m)
{
  // The qualified call goes straight to the base class; a plain Dispatch would come back here
  // without end.
  TGraphicControl::Dispatch(m);
  if (OnMouseIn) OnMouseIn(this);
}

void TFatScrollBar::CMMouseLeaveMsg(TMessage& m)
{
  TGraphicControl::Dispatch(m);
  // A point outside the parts and an empty shift state turn the parts cold and bypass the drag
  // branch. The point is remembered too, so a running repeat stops at its next tick.
  MouseMove(TShiftState(), -1, -1);
  if (OnMouseOut) OnMouseOut(this);
}

void TFatScrollBar::Dispatch(TMessage& m)
{
  // The two mouse handlers pass the message to the base class themselves, so these cases return
  // without dispatching it a second time.
  switch (m.Msg) {
    case WM_SIZE:
      TGraphicControl::Dispatch(m);
      Resize();
      return;
    case CM_MOUSEENTER: CMMouseEnterMsg(m); return;
    case CM_MOUSELEAVE: CMMouseLeaveMsg(m); return;
    default: TGraphicControl::Dispatch(m);
  }
}
