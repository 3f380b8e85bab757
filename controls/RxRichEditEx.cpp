/*
 * Shows a formatted text without native scroll bars and surrounds it with a scroll bar, two zoom
 * buttons and a frame that are its siblings on the parent. A move or resize puts these companions
 * back in place. Change formats the text, measures its lines and decides whether to give up width
 * for the bar. Scrolling runs through the bar: ScrollTo sets its position, its OnChange reaches
 * ScrollBarChange, and that moves the text by the difference from FTopLine.
 */
#include "RxRichEditEx.h"

#include <algorithm>

#include "InkCaption.h"
#include "MyGameClasses.h"

namespace {

// The frame round the text: grey whatever BorderColor says (0xBBGGRR).
constexpr TColor TextViewFrameColor = 0x808080;

void SetStates(TStateStyleProperty* s, TColor cold, TColor hot, TColor down)
{
  s->SetColorCold(cold);
  s->SetColorHot(hot);
  s->SetColorDown(down);
  s->SetStyleCold(bsSolid);
  s->SetStyleHot(bsSolid);
  s->SetStyleDown(bsSolid);
}

}  // namespace

// The view owns the companions, but they are parented to its owner because they lie outside its
// own rectangle. A null owner leaves them without a parent; an owner that is not a windowed
// control throws.
TRichEditEx::TRichEditEx(TComponent* AOwner) : TRxCustomRichEdit(AOwner)
{
  SetBorderStyle(bsNone);
  SetScrollBars(ssNone);

  FScrollBar = new TFatScrollBar(this);
  TWinControl* parent = nullptr;
  if (AOwner) {
    parent = dynamic_cast<TWinControl*>(AOwner);
    if (!parent) throw EInvalidCast("Invalid class typecast");
  }
  FScrollBar->SetParent(parent);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetVisible(false);
  FScrollBar->OnChange = [this](TObject* s) { ScrollBarChange(s); };
  FScrollBar->SetArrowStretch(37);
  FScrollBar->SetLargeChange(5);
  FScrollBar->SetSmallChange(1);
  FScrollBar->SetMin(0);
  FScrollBar->SetMax(5);
  SetStates(FScrollBar->StyleArrow()->Border(), clBlack, clBlack, clBlack);
  SetStates(FScrollBar->StyleArrow()->Fill(), clBlack, clBlack, FSColor);
  SetStates(FScrollBar->StyleArrowButton()->Border(), FBorderColor, FBorderColor, FBorderColor);
  SetStates(FScrollBar->StyleArrowButton()->Fill(), FSColor, FHotColor, FSColor);
  SetStates(FScrollBar->StyleScroller()->Border(), FBorderColor, FBorderColor, FBorderColor);
  SetStates(FScrollBar->StyleScroller()->Fill(), FSColor, FHotColor, FSColor);
  SetStates(FScrollBar->StyleTrack()->Border(), FBorderColor, FBorderColor, FBorderColor);
  SetStates(FScrollBar->StyleTrack()->Fill(), clWhite, clWhite, clWhite);

  // The signs are centred by their ink: by the font's cell they would sit below the middle.
  FZoomInBtn = new TInkCaptionButton<TFlatSpeedButton>(this);
  FZoomOutBtn = new TInkCaptionButton<TFlatSpeedButton>(this);
  for (TFlatSpeedButton* b : {FZoomInBtn, FZoomOutBtn}) {
    const bool in = b == FZoomInBtn;
    b->SetParent(parent);
    b->SetColor(FSColor);
    b->SetColorFocused(FHotColor);
    b->SetColorDown(FSColor);
    b->SetColorBorder(FBorderColor);
    b->SetColorHighLight(FBorderColor);
    b->SetColorShadow(FBorderColor);
    b->SetCaption(in ? "+" : "-");
    b->Font()->SetColor(clBlack);
    b->Font()->SetHeight(-16);
    b->Font()->SetName("Comic Sans MS");
    b->SetParentFont(false);
    b->SetParentColor(false);
    if (in)
      b->OnClick = [this](TObject* s) { ZoomInBtnClick(s); };
    else
      b->OnClick = [this](TObject* s) { ZoomOutBtnClick(s); };
    b->SetHint(in ? "Увеличить шрифт" : "Уменьшить шрифт");
    b->SetShowHint(true);
  }

  FFrame = new TShape(this);
  FFrame->SetParent(parent);
  // A clear brush leaves only the outline, so the shape does not fill over what it surrounds.
  FFrame->Brush()->SetStyle(bsClear);
  FFrame->Pen()->SetColor(TextViewFrameColor);
}

TRichEditEx::~TRichEditEx()
{
  // The companions go in this order, before the view; one freed first by its parent has
  // already told us (Notification).
  FreeAndNil(FScrollBar);
  FreeAndNil(FZoomInBtn);
  FreeAndNil(FZoomOutBtn);
  FreeAndNil(FFrame);
}

// Forgets a companion that is freed before the view. The null checks elsewhere and the destructor
// rely on this, or they would use a dead pointer.
void TRichEditEx::Notification(TComponent* AComponent, TOperation Operation)
{
  TRxCustomRichEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FScrollBar) FScrollBar = nullptr;
  if (AComponent == FZoomInBtn) FZoomInBtn = nullptr;
  if (AComponent == FZoomOutBtn) FZoomOutBtn = nullptr;
  if (AComponent == FFrame) FFrame = nullptr;
}

// The base class handles the message first, so UpdateCompanions runs after that handling is done.
void TRichEditEx::Dispatch(TMessage& message)
{
  switch (message.Msg) {
    case WM_MOVE:
      TRxCustomRichEdit::Dispatch(message);
      UpdateCompanions();
      return;
    case WM_SIZE:
      TRxCustomRichEdit::Dispatch(message);
      // Only the designer's resizing defines the full width. At run time Change narrows the view
      // by 24 for the bar, and storing that width here would lose the full one.
      if (ComponentState().Contains(csDesigning)) FEditWidth = Width();
      UpdateCompanions();
      return;
    default: TRxCustomRichEdit::Dispatch(message); return;
  }
}

// With Left 10 and FEditWidth 300, a view narrowed to 276 puts the bar at 286..311, and the
// zoom-in button also ends at 311. The zoom buttons go by FEditWidth, not Width, so they stay put
// when the bar comes or goes; they overlap by one pixel to share a border.
void TRichEditEx::UpdateCompanions()
{
  if (FScrollBar) {
    FScrollBar->SetBounds(Left() + Width(), Top() - 1, 25, Height() + 2);
    FScrollBar->SetScrollerWidth(20);
    FScrollBar->SetScrollInterval(50);
    FScrollBar->SetArrowWidth(22);
  }
  if (FZoomOutBtn) FZoomOutBtn->SetBounds(Left() + FEditWidth - 48, Top() + Height(), 25, 25);
  if (FZoomInBtn) FZoomInBtn->SetBounds(Left() + FEditWidth - 24, Top() + Height(), 25, 25);
  if (FFrame) FFrame->SetBounds(Left() - 1, Top() - 1, Width() + 2, Height() + 2);
}

void TRichEditEx::VisibleChanging()
{
  TRxCustomRichEdit::VisibleChanging();
  // This runs before Visible changes, so the negated value is the one about to apply.
  const bool visible = !Visible();
  if (FScrollBar) FScrollBar->SetVisible(visible);
  if (FZoomInBtn) FZoomInBtn->SetVisible(visible);
  if (FZoomOutBtn) FZoomOutBtn->SetVisible(visible);
  if (FFrame) FFrame->SetVisible(visible);
}

void TRichEditEx::SetEditWidth(int Value)
{
  // Stored before the resize, since the WM_SIZE it causes places the zoom buttons by FEditWidth.
  FEditWidth = Value;
  SetWidth(Value);
}

void TRichEditEx::SetBorderColor(TColor Value)
{
  FBorderColor = Value;
  Invalidate();
}

void TRichEditEx::SetSColor(TColor Value)
{
  FSColor = Value;
  Invalidate();
}

void TRichEditEx::SetHotColor(TColor Value)
{
  FHotColor = Value;
  Invalidate();
}

// An empty last line, as left by a closing line break, is not counted: 7 lines with the last one
// empty give 6, and an empty text gives 0. EM_LINELENGTH takes a character index rather than a
// line number, hence the EM_LINEINDEX step.
int TRichEditEx::TextLineCount()
{
  int n = static_cast<int>(Perform(EM_GETLINECOUNT, 0, 0));
  const LRESULT last = Perform(EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
  if (n > 0 && last >= 0 && Perform(EM_LINELENGTH, static_cast<WPARAM>(last), 0) == 0) --n;
  return n;
}

int TRichEditEx::VisibleLineCount()
{
  const int first = static_cast<int>(Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
  POINTL bottom{0, Height()};
  const LRESULT ch = Perform(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom));
  const int last = static_cast<int>(Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(ch), 0));
  return last - first + 1;
}

void ApplyProblemTextFormat(TRxCustomRichEdit* Edit, Byte Level)
{
  // The attributes apply to the selection, so the whole text is selected first; the selection is
  // cleared again at the end with the caret at the start.
  Edit->SelectAll();
  Edit->SelAttributes()->SetName("Comic Sans MS");
  Edit->SelAttributes()->SetSize(FontSizes[std::clamp<int>(Level, 1, 5)]);
  Edit->Paragraph()->SetAlignment(paJustify);
  Edit->Paragraph()->SetFirstIndent(25);
  // Counted from the first line's indent, so the following lines start at 25 - 23 = 2.
  Edit->Paragraph()->SetLeftIndent(-23);
  Edit->Paragraph()->SetRightIndent(2);
  Edit->SetSelStart(0);
  Edit->SetSelLength(0);
}

// Goes back to the top and formats before measuring, because font and indents decide where lines
// wrap.
void TRichEditEx::Change()
{
  ScrollTo(0);
  ApplyProblemTextFormat(this, FFontLevel);

  int n = TextLineCount();
  int v = VisibleLineCount();
  if (n > v) {
    // Set before any scrolling, as ScrollTo does nothing while this is false.
    FScrollBarShown = true;
    // The narrower text can wrap into more lines, so both counts are taken again. The resize can
    // also run UpdateCompanions, which sets the scroller to 20; the width worked out below must
    // therefore come later.
    SetWidth(FEditWidth - 24);
    n = TextLineCount();
    v = VisibleLineCount();
    if (FScrollBar) {
      // With 20 lines and 12 visible, Max is 9; a bar 302 high then gets a scroller of 302 / 9 =
      // 33. The check on Max keeps the division from meeting zero.
      FScrollBar->SetMax(n - v + 1);
      if (FScrollBar->Max() > 0) FScrollBar->SetScrollerWidth(FScrollBar->Height() / FScrollBar->Max());
      FScrollBar->SetVisible(true);
    }
  } else {
    FScrollBarShown = false;
    SetWidth(FEditWidth);
    if (FScrollBar) FScrollBar->SetVisible(false);
  }
  TRxCustomRichEdit::Change();
}

void TRichEditEx::ScrollTo(Word Line)
{
  if (!FScrollBarShown || !FScrollBar) return;
  FScrollBar->SetPosition(static_cast<int>(static_cast<unsigned>(Line)));
  // Read back from the bar, so FTopLine follows the position it really holds rather than the one
  // asked for.
  FTopLine = static_cast<Word>(FScrollBar->Position());
}

void TRichEditEx::ScrollBarChange(TObject* Sender)
{
  const int position = FScrollBar ? FScrollBar->Position() : 0;
  if (position != FTopLine) Perform(EM_LINESCROLL, 0, static_cast<LPARAM>(position - FTopLine));
  FTopLine = static_cast<Word>(position);
}

void TRichEditEx::SetFontLevel(Byte Value)
{
  // The buttons keep the level within 1..5; a level from elsewhere is kept there too.
  Value = std::clamp<Byte>(Value, 1, 5);
  // Both are enabled first, so leaving level 1 or 5 brings back the button that was disabled
  // there.
  if (FZoomInBtn) FZoomInBtn->SetEnabled(true);
  if (FZoomOutBtn) FZoomOutBtn->SetEnabled(true);
  if (Value >= 5 && FZoomInBtn) FZoomInBtn->SetEnabled(false);
  if (Value <= 1 && FZoomOutBtn) FZoomOutBtn->SetEnabled(false);
  // Stored before Change, which formats the text with FFontLevel.
  FFontLevel = Value;
  ScrollTo(0);
  Change();
}

void TRichEditEx::ZoomInBtnClick(TObject* Sender)
{
  PlayClickSound(Sender);
  SetFontLevel(static_cast<Byte>(FFontLevel + 1));
}

void TRichEditEx::ZoomOutBtnClick(TObject* Sender)
{
  PlayClickSound(Sender);
  SetFontLevel(static_cast<Byte>(FFontLevel - 1));
}
