// AlphaLabel: a label whose caption is shown at any opacity, 0 (invisible) to 255 (opaque),
// and fades in or out on a timer of its own.
//
// The label blends its caption over a copy of the background taken at its first paint and
// draws the result straight onto its parent window at its design position. After loading,
// the control itself sits in the parent's top-left corner (keeping its size), so its own
// picture, which it leaves empty, never covers the caption; hit tests and mouse events
// belong to that corner.
//
// The start screen explains each of its big buttons with one of these: invisible at first,
// fading in while the pointer is over the button and out when it leaves.
#pragma once

#include <memory>

#include "ExtCtrls.h"
#include "Graphics.h"
#include "StdCtrls.h"

class TAlphaLabel : public TCustomLabel {
public:
  explicit TAlphaLabel(TComponent* AOwner);

  void Loaded() override;
  void Dispatch(TMessage& message) override;

  // The current opacity. Setting it repaints the label, even with the value it has.
  Byte Alpha() const { return FAlpha; }
  void SetAlpha(Byte Value);
  // The fade duration in milliseconds; setting it computes the step per 10 ms tick from
  // the bounds as they are now, kept within 1..255 so that a fade always ends.
  Word ShowTime() const { return FShowTime; }
  void SetShowTime(Word Value);
  // The bounds the step is computed from (a fade itself always runs to 255 or to 0). A
  // bound that would not leave MinAlpha below MaxAlpha is ignored.
  Byte MinAlpha() const { return FMinAlpha; }
  void SetMinAlpha(Byte Value);
  Byte MaxAlpha() const { return FMaxAlpha; }
  void SetMaxAlpha(Byte Value);

  // Start fading towards 255 (or 0) from the current Alpha; a fade under way turns round.
  void FadeIn();
  void FadeOut();
  // The fade timer's handlers; Sender is the timer, stopped when the fade ends.
  void FadeInTick(TObject* Sender);
  void FadeOutTick(TObject* Sender);

  // Blends Text over Back in place in Text: pixels of Text's top-left colour take Back's
  // value; the others become Alpha * text + (255 - Alpha) * back, over 255, rounded.
  void Blend(TBitmap* Back, TBitmap* Text, Byte Alpha);

  // The timer that drives the fades (owned by the label).
  TTimer* FadeTimer() const { return FFadeTimer; }

protected:
  // Paints the caption over a copy of the background in the text bitmap, blends it over the
  // background and copies the result onto the parent at the design position.
  void WMPaint(TMessage& Message);

private:
  bool FFirstPaint = true;
  Byte FAlpha = 255;
  Byte FMaxAlpha = 255;
  Byte FMinAlpha = 0;
  std::unique_ptr<TBitmap> FTextBitmap = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> FBackBitmap = std::make_unique<TBitmap>();
  TTimer* FFadeTimer = nullptr;
  Word FShowTime = 0;
  Byte FFadeStep = 0;
  int FSavedLeft = 0;
  int FSavedTop = 0;
};
