// RxRichEditEx: the problem text view. A borderless rich edit without scroll bars of its own;
// in their place it makes four companions on its owner (a form): a fat scroll bar to the
// right of the text, a "-" and a "+" button below it that zoom the font in five steps, and a
// one-pixel frame around the text.
//
// Every change of the text reformats the whole text in the problem text format (the face
// "Comic Sans MS" at FontSizes[level] points, justified, the first line of each paragraph
// 25 points in, the others 2 points, 2 points kept from the right edge) and decides whether
// the scroll bar is needed: when the text has more lines than the view shows, the view
// narrows by 24 pixels and the scroll bar appears. Scrolling is by whole lines, through the
// scroll bar (ScrollTo, or the bar itself).
#pragma once

#include "ExtCtrls.h"
#include "FatScrollBar.h"
#include "RxRichEd.h"
#include "TFlatSpeedButtonUnit.h"

// The companions' colours of a new view (0xBBGGRR); both screens set the same again.
inline constexpr TColor TextViewBorderColor = 0x808080;
inline constexpr TColor TextViewSColor = 0xC4EDFD;
inline constexpr TColor TextViewHotColor = 0x9AE1FC;

// The font size in points of each zoom level 1..5 (entry 0 is not a level).
inline constexpr Byte FontSizes[6] = {0, 7, 8, 10, 11, 13};

// The problem text format at a zoom level 1..5: the whole text in "Comic Sans MS" at
// FontSizes[Level] points, justified, the first line of each paragraph 25 points in, the
// others 2 points, 2 points kept from the right edge; the selection ends collapsed at the
// start. The text view and the solution viewer format their text with it.
void ApplyProblemTextFormat(TRxCustomRichEdit* Edit, Byte Level);

class TRichEditEx : public TRxCustomRichEdit {
public:
  // The owner becomes the companions' parent: it must be a windowed control (EInvalidCast
  // otherwise). Without an owner the companions have no parent and never show.
  explicit TRichEditEx(TComponent* AOwner);
  ~TRichEditEx() override;

  void Dispatch(TMessage& message) override;

  // The view's width while the text fits; setting it sets Width too.
  int EditWidth() const { return FEditWidth; }
  void SetEditWidth(int Value);
  // The companions' colours, taken by them once, when the view is made.
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor SColor() const { return FSColor; }
  void SetSColor(TColor Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);

  // Scrolls so that the line is the first in view, through the scroll bar; nothing while
  // the text fits. A line the bar cannot take is ignored.
  void ScrollTo(Word Line);
  // The first line in view, as last set through the scroll bar.
  Word TopLine() const { return FTopLine; }
  // The zoom step: enables the buttons (but the one that would leave 1..5), sets the level
  // (kept within 1..5), scrolls to the top and reformats the text.
  void SetFontLevel(Byte Value);
  Byte FontLevel() const { return FFontLevel; }
  bool ScrollBarShown() const { return FScrollBarShown; }

  void ZoomInBtnClick(TObject* Sender);
  void ZoomOutBtnClick(TObject* Sender);
  void ScrollBarChange(TObject* Sender);
  // Places the companions beside the view.
  void UpdateCompanions();
  // The lines in view, a line only partly in view included.
  int VisibleLineCount();

  TFatScrollBar* ScrollBar() const { return FScrollBar; }
  TFlatSpeedButton* ZoomInBtn() const { return FZoomInBtn; }
  TFlatSpeedButton* ZoomOutBtn() const { return FZoomOutBtn; }
  TShape* Frame() const { return FFrame; }

protected:
  // Formats the text and decides on the scroll bar, then fires OnChange.
  void Change() override;
  // The companions take the view's new visibility.
  void VisibleChanging() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // The lines of the text, an empty last line left out.
  int TextLineCount();

  TFatScrollBar* FScrollBar = nullptr;
  TFlatSpeedButton* FZoomInBtn = nullptr;
  TFlatSpeedButton* FZoomOutBtn = nullptr;
  TShape* FFrame = nullptr;
  TColor FBorderColor = TextViewBorderColor;
  TColor FSColor = TextViewSColor;
  TColor FHotColor = TextViewHotColor;
  Byte FFontLevel = 3;
  bool FScrollBarShown = false;
  int FEditWidth = 100;
  Word FTopLine = 0;
};
