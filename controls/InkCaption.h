// InkCaption: flat buttons whose caption is placed by the ink of its letters instead of by
// the font's cell. The text view's zoom buttons and the logo picker's step buttons each show
// one sign ("+", "-", "<", ">"): centred by the cell, a sign sits below the middle (the cell
// keeps room for accents above and descenders below, not evenly), and the picker's signs at
// their font size are wider than the picker's narrow buttons.
#pragma once

#include "Graphics.h"
#include "TFlatButtonUnit.h"
#include "TFlatSpeedButtonUnit.h"

// The box of the pixels that `text` inks in `font`, relative to the point TextOut is given;
// empty (all zero) for a text that inks nothing.
TRect InkBounds(const TFont* font, const AnsiString& text);

// A flat button (TFlatButton or TFlatSpeedButton) whose face and frame are the pack's, and
// whose caption is centred by its ink inside the frame, one pixel clear of it: drawn in the
// button's font, at a smaller size where that size would not fit. A disabled caption is
// drawn flat in the font colour half-way to the face, so it reads as greyed yet stays clear.
template <class TButton>
class TInkCaptionButton : public TButton {
public:
  using TButton::TButton;

protected:
  void Paint() override;
};

extern template class TInkCaptionButton<TFlatButton>;
extern template class TInkCaptionButton<TFlatSpeedButton>;
