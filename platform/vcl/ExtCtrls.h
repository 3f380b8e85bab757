// Timers (and, later, the standard extra controls).
#pragma once

#include <memory>

#include "Controls.h"

struct TTimerImpl;

// Ticks every Interval milliseconds while Enabled (on by default) and Interval is not 0,
// calling Timer(), which fires OnTimer. Ticks arrive from the event loop on the window
// thread; an exception from a tick goes to Application->HandleException. SetOnTimer sets the
// handler and starts the interval afresh, as changing a timer's handler does; assigning
// OnTimer directly only changes what the next tick calls. A timer may be freed from its own
// tick.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal value);
  void SetOnTimer(TNotifyEvent handler);

  TNotifyEvent OnTimer;

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TTimerImpl* FTimer = nullptr;  // the toolkit's timer; freed later when freed from a tick
  int FInTick = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// ---- Images, shapes and bevels --------------------------------------------------------------

// Shows its Picture: at the picture's own size from the top-left corner (clipped to the
// control), centred with Center, scaled to the control with Stretch (with Proportional, only
// down and keeping the picture's proportions). A Transparent image makes its bitmap
// transparent (the colour of the bitmap's bottom-left pixel is left out, so the parent shows
// there). AutoSize takes the picture's size whenever the picture changes. Changes to the
// picture (also drawing on its bitmap) repaint the image, except those made while the image
// paints.
class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  void Dispatch(TMessage& message) override;

  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* value);
  // The canvas of the picture's bitmap, to draw into the picture: an empty picture first
  // gets a white bitmap of the control's size. EInvalidOperation "Can only modify an image if
  // it contains a bitmap" when the picture holds another kind of graphic.
  TCanvas* Canvas();

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool Center() const { return FCenter; }
  void SetCenter(bool value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

protected:
  // Draws the picture on the control's own canvas (TGraphicControl::Canvas()).
  void Paint() override;
  // Where the picture goes in the client area.
  TRect DestRect() const;
  virtual void PictureChanged(TObject* sender);

private:
  std::unique_ptr<TPicture> FPicture;
  bool FAutoSize = false;
  bool FCenter = false;
  bool FProportional = false;
  bool FStretch = false;
  bool FTransparent = false;
  bool FDrawing = false;
  bool FChanging = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A rectangle (or square, rounded rectangle, ellipse...) drawn with Pen and filled with Brush,
// inside the control's bounds (a pen of width w keeps within them). With a clear brush only
// the outline is drawn and the parent shows through; a brush with a bitmap is tiled from the
// shape's top-left corner. New shapes are 65 x 65, white with a black pen.
class TShape : public TGraphicControl {
public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;

  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* value) { FPen->Assign(value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* value) { FBrush->Assign(value); }

protected:
  void Paint() override;

private:
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TShapeType FShape = stRectangle;
};

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

// A 3D line or frame in clBtnShadow and clBtnHighlight: bsBox one frame (lowered: shadow at
// the top and left), bsFrame an etched double frame, the line shapes two lines along one
// edge, bsSpacer nothing. New bevels are 50 x 50, bsBox, bsLowered.
class TBevel : public TGraphicControl {
public:
  explicit TBevel(TComponent* AOwner);

  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle value);

protected:
  void Paint() override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};
