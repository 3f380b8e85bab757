// LabelImage: the player logo picker. It shows one of the five player logos of the media
// module (bitmap N, named by string N, for N = 1..5) framed in BorderColor, with a "<" and
// a ">" flat button beside it that step through the logos in a ring. It can also be blank
// (index -1: a white picture, no name) and read-only (both buttons disabled).
//
// The picker is made by a form description: its Loaded shows logo 1 and makes the two
// buttons on its parent (which owns them), each a fifth of the picker's width and one pixel
// over the picture, in the picker's colours. ReadOnly needs the buttons, so it means
// something only after loading.
#pragma once

#include "ExtCtrls.h"
#include "TFlatButtonUnit.h"

class TLabelImage : public TImage {
public:
  using TImage::TImage;

  void Loaded() override;

  // The frame around the picture, and the buttons' border, highlight, shadow and caption
  // colour; the buttons take these three colours when the picker is loaded.
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  TColor FocusedColor() const { return FFocusedColor; }
  void SetFocusedColor(TColor Value) { FFocusedColor = Value; }
  TColor DownColor() const { return FDownColor; }
  void SetDownColor(TColor Value) { FDownColor = Value; }

  // The logo shown, 1..5, or -1 when blank. Setting the index shown does nothing; -1
  // blanks the picker; any other index wraps into 1..5 (above 5 to 1, below 1 to 5) and
  // loads that logo.
  int LabelIndex() const { return FLabelIndex; }
  void SetLabelIndex(int Index);
  // The name of the logo shown; empty when blank.
  const AnsiString& LabelCaption() const { return FLabelCaption; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

  // Loads logo Index and its name and fires OnLabelChange. Anything failing (also in the
  // handler) is swallowed and gives false; a logo that cannot be read leaves the picture
  // and the name as they were.
  bool LoadLabel(Byte Index);

  // The buttons' click handlers: one logo back, one logo on.
  void PrevClick(TObject* Sender);
  void NextClick(TObject* Sender);

  // After a logo and its name were loaded (not when the picker is blanked).
  TNotifyEvent OnLabelChange;

protected:
  // Frames the picture's own bitmap in BorderColor (at run time), then shows it.
  void Paint() override;

private:
  TColor FBorderColor = 0;
  TColor FFocusedColor = 0;
  TColor FDownColor = 0;
  int FLabelIndex = 0;
  AnsiString FLabelCaption;
  bool FReadOnly = false;
  TFlatButton* FPrevButton = nullptr;
  TFlatButton* FNextButton = nullptr;
};
