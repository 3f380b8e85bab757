// FatScrollBar: a windowless, owner-drawn scroll bar with large parts (an arrow button at
// each end, the track, and the scroller that slides along it), each drawn cold, hot (under
// the pointer) or down (pressed) in the looks of four style objects. Holding the left button
// on an arrow button or a track piece steps Position from a timer; the scroller is dragged.
//
// The problem text view uses one, vertical, beside its text and scrolls by its OnChange.
#pragma once

#include <array>
#include <memory>

#include "Classes.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"

class TFatScrollBar;

// The orientation of a scroll bar, as the class library numbers it.
enum TScrollBarKind : Byte { sbHorizontal = 0, sbVertical = 1 };

// ---- Style properties --------------------------------------------------------------------

// The look of one layer of a part (its one-pixel border or its fill) in the three states:
// a colour, a brush style and a pattern per state. A pattern that is not empty wins over the
// colour and brush style of its state. Every effective change is reported through OnChange.
class TStateStyleProperty : public TPersistent {
public:
  TStateStyleProperty() = default;
  TStateStyleProperty(const TStateStyleProperty&) = delete;
  TStateStyleProperty& operator=(const TStateStyleProperty&) = delete;

  // Set by the owning style; called with this object as sender.
  TNotifyEvent OnChange;

  TColor ColorCold() const { return FColorCold; }
  TColor ColorHot() const { return FColorHot; }
  TColor ColorDown() const { return FColorDown; }
  TBrushStyle StyleCold() const { return FStyleCold; }
  TBrushStyle StyleHot() const { return FStyleHot; }
  TBrushStyle StyleDown() const { return FStyleDown; }
  TBitmap* PatternCold() const { return FPatternCold.get(); }
  TBitmap* PatternHot() const { return FPatternHot.get(); }
  TBitmap* PatternDown() const { return FPatternDown.get(); }

  // An equal value changes nothing and reports nothing.
  void SetColorCold(TColor value);
  void SetColorHot(TColor value);
  void SetColorDown(TColor value);
  void SetStyleCold(TBrushStyle value);
  void SetStyleHot(TBrushStyle value);
  void SetStyleDown(TBrushStyle value);
  // Copies the picture into the state's own pattern (null empties it); always reports.
  void SetPatternCold(const TBitmap* value);
  void SetPatternHot(const TBitmap* value);
  void SetPatternDown(const TBitmap* value);

protected:
  void Changed();

private:
  void SetColor(TColor& field, TColor value);
  void SetStyle(TBrushStyle& field, TBrushStyle value);
  void SetPattern(TBitmap* pattern, const TBitmap* value);

  TColor FColorCold = 0;
  TColor FColorHot = 0;
  TColor FColorDown = 0;
  TBrushStyle FStyleCold = bsSolid;
  TBrushStyle FStyleHot = bsSolid;
  TBrushStyle FStyleDown = bsSolid;
  std::unique_ptr<TBitmap> FPatternCold = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> FPatternHot = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> FPatternDown = std::make_unique<TBitmap>();
};

// The look of one kind of part: its Border and its Fill. The two objects live exactly as
// long as the style; only their properties change. A change of either is reported through
// OnChange with the style as sender.
class TStyleProperty : public TPersistent {
public:
  explicit TStyleProperty(TFatScrollBar* AOwner);
  TStyleProperty(const TStyleProperty&) = delete;
  TStyleProperty& operator=(const TStyleProperty&) = delete;

  // Set by the owning bar.
  TNotifyEvent OnChange;

  TStateStyleProperty* Border() const { return FBorder.get(); }
  TStateStyleProperty* Fill() const { return FFill.get(); }
  TFatScrollBar* Bar() const { return FOwner; }

protected:
  void StateChanged(TObject* Sender);
  void Changed();

private:
  TFatScrollBar* FOwner;
  std::unique_ptr<TStateStyleProperty> FBorder = std::make_unique<TStateStyleProperty>();
  std::unique_ptr<TStateStyleProperty> FFill = std::make_unique<TStateStyleProperty>();
};

// ---- The bar ----------------------------------------------------------------------------------

// The parts, in the order the mouse handlers test them and a full repaint draws them.
enum TScrollPart : Byte {
  spBackArrow = 0,     // left or top arrow button: Position down by SmallChange per tick
  spForwardArrow = 1,  // right or bottom arrow button: up by SmallChange
  spBackTrack = 2,     // track before the scroller: down by LargeChange
  spForwardTrack = 3,  // track after the scroller: up by LargeChange
  spScroller = 4,      // dragged
  spNone = 5
};

enum TPartState : Byte { psCold = 0, psHot = 1, psDown = 2 };

// (Value / 100) * Percent, rounded to the nearest integer, an exact half to the even one.
int PercentOf(int Value, int Percent);

class TFatScrollBar : public TGraphicControl {
public:
  explicit TFatScrollBar(TComponent* AOwner);
  ~TFatScrollBar() override;

  void Dispatch(TMessage& message) override;
  // Always resizes the buffer and recomputes the parts, also when nothing moved.
  void SetBounds(int left, int top, int width, int height) override;

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind value);
  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int value);
  int ArrowStretch() const { return FArrowStretch; }
  void SetArrowStretch(int value);
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Min() const { return FMin; }
  void SetMin(int value);
  int Position() const { return FPosition; }
  void SetPosition(int value);
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int value);
  int ScrollInterval() const;
  void SetScrollInterval(int value);
  int ScrollerWidth() const { return FScrollerWidth; }
  void SetScrollerWidth(int value);

  TStyleProperty* StyleArrow() const { return FStyleArrow.get(); }
  TStyleProperty* StyleArrowButton() const { return FStyleArrowButton.get(); }
  TStyleProperty* StyleScroller() const { return FStyleScroller.get(); }
  TStyleProperty* StyleTrack() const { return FStyleTrack.get(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnMouseIn;
  TNotifyEvent OnMouseOut;

  // What the bar shows and does now (client coordinates; the entry of spNone is unused).
  const TRect& PartRect(TScrollPart part) const { return FPartRects[part]; }
  TPartState PartState(TScrollPart part) const { return FPartStates[part]; }
  // The arrow triangle of spBackArrow or spForwardArrow, tip first.
  const std::array<TPoint, 3>& ArrowPoints(TScrollPart arrow) const { return FArrowPoints[arrow == spForwardArrow]; }
  TScrollPart PressedPart() const { return FPressedPart; }
  // The auto-repeat timer.
  TTimer* RepeatTimer() const { return FTimer; }

protected:
  // The colour, brush style and pattern of one layer of a style in one state.
  struct TStateStyle {
    TColor Color = 0;
    TBrushStyle Style = bsSolid;
    TBitmap* Pattern = nullptr;
  };

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  virtual void Change();

  void StyleArrowChanged(TObject* Sender);
  void StyleArrowButtonChanged(TObject* Sender);
  void StyleTrackChanged(TObject* Sender);
  void StyleScrollerChanged(TObject* Sender);

  int ClampArrowWidth(int value) const;
  int ClampScrollerWidth(int value) const;
  void UpdateArrows();
  TRect ScrollerBounds() const;
  void UpdateScroller();
  void UpdateParts();
  void GetStateStyle(const TStyleProperty* style, TPartState state, TStateStyle& border, TStateStyle& fill) const;
  void PaintPart(TScrollPart part);
  void StartAction(TScrollPart part);
  void StopAction();
  void TimerTick(TObject* Sender);
  void DragScroller(int x, int y);

private:
  int Length() const { return FKind == sbHorizontal ? Width() : Height(); }
  // Gives a part its new state; a part whose state changes is painted.
  void SetPartState(TScrollPart part, TPartState state);
  void CMMouseEnterMsg(TMessage& m);
  void CMMouseLeaveMsg(TMessage& m);

  // ArrowWidth and ArrowStretch get their first values through their setters, which clamp
  // them to the bar's size; ScrollerWidth then takes ArrowWidth.
  int FArrowWidth = 0;
  int FScrollerWidth = 0;
  int FMax = 100;
  int FMin = 0;
  int FArrowStretch = 0;
  int FLargeChange = 5;
  int FSmallChange = 1;
  int FPosition = 0;
  TScrollBarKind FKind = sbHorizontal;
  std::unique_ptr<TStyleProperty> FStyleArrow = std::make_unique<TStyleProperty>(this);
  std::unique_ptr<TStyleProperty> FStyleArrowButton = std::make_unique<TStyleProperty>(this);
  std::unique_ptr<TStyleProperty> FStyleScroller = std::make_unique<TStyleProperty>(this);
  std::unique_ptr<TStyleProperty> FStyleTrack = std::make_unique<TStyleProperty>(this);
  std::array<std::array<TPoint, 3>, 2> FArrowPoints{};
  std::array<TRect, spNone + 1> FPartRects{};
  std::array<TPartState, spNone + 1> FPartStates{};
  TScrollPart FPressedPart = spNone;
  TPoint FGrabOffset;
  TTimer* FTimer = nullptr;
  TScrollPart FTimerPart = spNone;
  TPoint FLastPoint;
  TShiftState FLastShift;
  std::unique_ptr<TBitmap> FBuffer = std::make_unique<TBitmap>();
};
