#include "FLatListBoxEx.h"

#include <algorithm>

#include "SysUtils.h"
#include "Windows.h"

TTimer* ScrollTimer = nullptr;

namespace {

// The shared timer lives as long as any box does: a box that outlives another must keep a
// working auto-repeat, so the last box to go frees it.
int BoxCount = 0;
// The box the timer's handler calls back; a box being freed takes its handler away.
TFlatListBoxEx* TimerClient = nullptr;

constexpr int BandHeight = 11;
constexpr UINT InitialRepeatDelay = 600;
constexpr UINT RepeatInterval = 100;
// The low byte of a one-notch wheel delta: -120 (towards the user) and +120.
constexpr Byte WheelNotchDown = 0x88;
constexpr Byte WheelNotchUp = 0x78;

}  // namespace

int WheelScrollStep(UINT lines, int visibleRows)
{
  // No lines, or a page per notch: a page is the rows laid out.
  if (lines == 0 || lines == WHEEL_PAGESCROLL) return std::max(visibleRows, 0);
  return static_cast<int>(std::min<UINT>(lines, 0xFFFF));
}

// ---- Construction ------------------------------------------------------------------------

TFlatListBoxEx::TFlatListBoxEx(TComponent* AOwner) : TCustomControl(AOwner)
{
  // The fields start at the defaults their declarations give.
  if (!ScrollTimer) {
    ScrollTimer = new TTimer(nullptr);
    ScrollTimer->SetEnabled(false);
    ScrollTimer->SetInterval(InitialRepeatDelay);
  }
  ++BoxCount;
  // The whole client area is painted in one copy: nothing to erase first.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBounds(Left(), Top(), 137, 99);
  FItems->OnChange = [this](TObject* sender) { ItemsChange(sender); };
  SetParentColor(true);
  SetParentFont(true);
  SetEnabled(true);
  SetVisible(true);
  FWheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
}

TFlatListBoxEx::~TFlatListBoxEx()
{
  ClearProblems();
  if (TimerClient == this) {
    ScrollTimer->SetEnabled(false);
    ScrollTimer->OnTimer = nullptr;
    TimerClient = nullptr;
  }
  if (--BoxCount == 0) FreeAndNil(ScrollTimer);
  // The rows go with the box; their list must not call back a box half destroyed.
  FItems->OnChange = nullptr;
}

void TFlatListBoxEx::Loaded()
{
  TCustomControl::Loaded();
  if (!ComponentState().Contains(csDesigning)) {
    for (int i = 1; i <= 3; ++i) {
      auto mark = std::make_unique<TBitmap>();
      mark->LoadFromResourceName(MediaModule, "mDIFF" + IntToStr(i));
      FDifficultyMarks[i - 1] = std::move(mark);
    }
    for (int i = 1; i <= 2; ++i) {
      auto mark = std::make_unique<TBitmap>();
      mark->LoadFromResourceName(MediaModule, "S" + IntToStr(i));
      FStateMarks[i - 1] = std::move(mark);
    }
  }
  UpdateItemRects();
}

// ---- Problems and selection --------------------------------------------------------------

void TFlatListBoxEx::AddProblem(TProblem* Problem, PProblemState State)
{
  if (!Problem) return;
  TProblem* copy;
  if (FGameMode) {
    // A game-mode row without the player's entry shows a problem not yet tried.
    TProblemState entry;
    entry.Id = Problem->FId;
    if (State) entry = *State;
    copy = new TProblemEx(Problem, entry);
  } else {
    copy = new TProblem(Problem);
  }
  FOwnedProblems->Add(copy);
  FItems->AddObject(Problem->FName, copy);
}

void TFlatListBoxEx::ClearProblems()
{
  if (FOwnedProblems->Count() == 0) return;
  FItems->Clear();
  for (int i = 0; i < FOwnedProblems->Count(); ++i) delete FOwnedProblems->At<TProblem>(i);
  FOwnedProblems->Clear();
  FCurrentProblem = nullptr;
}

void TFlatListBoxEx::SelectIndex(int Index)
{
  if (Index > FItems->Count() - 1)
    SetItemIndex(-1);
  else
    SetItemIndex(Index);
}

void TFlatListBoxEx::SetItemIndex(int Index)
{
  // -1 means no item; a more negative index names no item either.
  if (Index < 0) return;
  if (Index <= FItems->Count() - 1) {
    FSelection.reset();
    if (Index <= 255) FSelection.set(static_cast<std::size_t>(Index));
    if (FCurrentProblem) FCurrentProblem->UnloadData();
    // A row that has no copy of the box's own (a string assigned through Items) has nothing
    // to load.
    FCurrentProblem = RowProblem(Index);
    if (FCurrentProblem) FCurrentProblem->LoadData();
  }
  Invalidate();
  if (OnChangeItem) OnChangeItem(this);
}

int TFlatListBoxEx::SelectedIndex() const
{
  for (std::size_t i = 0; i < FSelection.size(); ++i)
    if (FSelection[i]) return static_cast<int>(i);
  return -1;
}

TProblem* TFlatListBoxEx::RowProblem(int index) const
{
  if (index < 0 || index >= FItems->Count()) return nullptr;
  TObject* object = FItems->GetObject(index);
  if (!object || FOwnedProblems->IndexOf(object) < 0) return nullptr;
  return static_cast<TProblem*>(object);
}

void TFlatListBoxEx::ItemsChange(TObject*)
{
  if (!Enabled()) return;
  FSelection.reset();
  Invalidate();
}

void TFlatListBoxEx::SetItems(TStringList* value)
{
  if (!value || value->Count() > 256) return;
  for (int i = 0; i < value->Count(); ++i) value->Put(i, Trim(value->Get(i)));
  FItems->Assign(value);
  Invalidate();
}

void TFlatListBoxEx::SetSorted(bool value)
{
  if (value == FSorted) return;
  FSorted = value;
  FItems->SetSorted(value);
  FSelection.reset();
  Invalidate();
}

// ---- Layout ------------------------------------------------------------------------------

int TFlatListBoxEx::RowsFor(int height) const
{
  return (height - (FScrollBars ? 24 : 4)) / (FItemHeight + 2);
}

int TFlatListBoxEx::FittedHeight(int rows) const { return (FItemHeight + 2) * rows + (FScrollBars ? 24 : 4); }

void TFlatListBoxEx::UpdateItemRects()
{
  FItemRects.clear();
  FVisibleRows = RowsFor(Height());
  int y = FScrollBars ? 13 : 3;
  for (int r = 0; r < FVisibleRows; ++r) {
    FItemRects.push_back(TRect(3, y, Width() - 3, y + FItemHeight));
    y += FItemHeight + 2;
  }
  Invalidate();
}

void TFlatListBoxEx::WMSize(TMessage& m)
{
  TCustomControl::Dispatch(m);
  // Whole rows only. The fitted height gives the same row count, so the size message this
  // causes changes nothing more.
  FVisibleRows = RowsFor(Height());
  SetBounds(Left(), Top(), Width(), FittedHeight(FVisibleRows));
  UpdateItemRects();
}

void TFlatListBoxEx::SetItemHeight(int value)
{
  if (value < 1) value = 1;
  FItemHeight = value;
  // The row count stays: the box grows or shrinks with its rows.
  if (!ComponentState().Contains(csLoading)) SetHeight(FittedHeight(FVisibleRows));
  UpdateItemRects();
}

void TFlatListBoxEx::SetScrollBars(bool value)
{
  if (value == FScrollBars) return;
  FScrollBars = value;
  // Each band with its gap takes 10 pixels: the rows keep their count.
  if (!ComponentState().Contains(csLoading)) SetHeight(Height() + (value ? 20 : -20));
  UpdateItemRects();
}

TRect TFlatListBoxEx::TopBand() const
{
  const TRect client = ClientRect();
  return TRect(client.Left, client.Top, client.Right, client.Top + BandHeight);
}

TRect TFlatListBoxEx::BottomBand() const
{
  const TRect client = ClientRect();
  return TRect(client.Left, client.Bottom - BandHeight, client.Right, client.Bottom);
}

bool TFlatListBoxEx::CanStepDown() const { return FItems->Count() >= FTopIndex + FVisibleRows + 1; }

// ---- Colours -----------------------------------------------------------------------------

void TFlatListBoxEx::SetColors(int index, TColor value)
{
  switch (index) {
    case 0: FColorArrow = value; break;
    case 1: FColorBorder = value; break;
    case 2: FColorItemsRect = value; break;
    case 3: FColorItemsSelect = value; break;
    default: break;
  }
  Invalidate();
}

void TFlatListBoxEx::SetAdvColorBorder(TAdvColors value)
{
  FAdvColorBorder = value;
  CalcAdvColors();
  Invalidate();
}

void TFlatListBoxEx::SetUseAdvColors(bool value)
{
  if (value == FUseAdvColors) return;
  FUseAdvColors = value;
  SetParentColor(value);
  CalcAdvColors();
  Invalidate();
}

void TFlatListBoxEx::CalcAdvColors()
{
  if (FUseAdvColors) FColorBorder = CalcAdvancedColor(Color(), FColorBorder, FAdvColorBorder, darken);
}

// ---- Messages ----------------------------------------------------------------------------

void TFlatListBoxEx::WndProc(TMessage& message)
{
  // The older wheel drivers' registered message turns the wheel as WM_MOUSEWHEEL does.
  if (FWheelMessage != 0 && message.Msg == FWheelMessage)
    SendMessageA(Handle(), WM_MOUSEWHEEL, message.WParam, message.LParam);
  TCustomControl::WndProc(message);
}

void TFlatListBoxEx::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_SIZE: WMSize(m); return;
    case WM_MOUSEWHEEL: WMMouseWheel(m); return;       // not passed on: the form's wheel stays still
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); return;  // no second press, no standard double click
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(m);
      Invalidate();
      return;
    case CM_SYSCOLORCHANGE:
      if (FUseAdvColors) {
        SetParentColor(true);
        CalcAdvColors();
      }
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED:
      TCustomControl::Dispatch(m);
      if (FUseAdvColors) {
        SetParentColor(true);
        CalcAdvColors();
      }
      Invalidate();
      return;
    default: TCustomControl::Dispatch(m); return;
  }
}

void TFlatListBoxEx::WMMouseWheel(TMessage& m)
{
  if (ComponentState().Contains(csDesigning)) return;
  UINT lines = 0;
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  const int step = WheelScrollStep(lines, FVisibleRows);
  const int count = FItems->Count();
  // Only whole single notches turn the list.
  switch (static_cast<Byte>(HIWORD(m.WParam) & 0xFF)) {
    case WheelNotchDown:
      if (count >= FTopIndex + FVisibleRows + step)
        FTopIndex += step;
      else if (count - FVisibleRows > 0)
        FTopIndex = count - FVisibleRows;
      break;
    case WheelNotchUp: FTopIndex = std::max(FTopIndex - step, 0); break;
    default: break;
  }
  Invalidate();
}

void TFlatListBoxEx::WMLButtonDblClk(TMessage&)
{
  // The first press has selected the row already; a double click on a band is two presses
  // of the arrow, of which the second is dropped.
  const TPoint p = CursorPoint();
  if (PtInRect(BottomBand(), p) || PtInRect(TopBand(), p)) return;
  if (OnDblClick) OnDblClick(this);
}

TPoint TFlatListBoxEx::CursorPoint() const
{
  POINT p;
  GetCursorPos(p);
  return ScreenToClient(p);
}

// ---- Mouse -------------------------------------------------------------------------------

void TFlatListBoxEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  const TPoint p = CursorPoint();
  if (FItems->Count() > 0 && Button == mbLeft) {
    for (std::size_t r = 0; r < FItemRects.size(); ++r) {
      if (!PtInRect(FItemRects[r], p)) continue;
      SetItemIndex(FTopIndex + static_cast<int>(r));
      SetFocus();
      Invalidate();
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  if (FScrollBars) {
    if (PtInRect(TopBand(), p)) {
      FTopIndex = std::max(FTopIndex - 1, 0);
      SetFocus();
      Invalidate();
      FScrollDown = false;
      StartAutoRepeat();
    }
    if (PtInRect(BottomBand(), p)) {
      if (CanStepDown()) ++FTopIndex;
      SetFocus();
      Invalidate();
      FScrollDown = true;
      StartAutoRepeat();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TFlatListBoxEx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  ScrollTimer->SetEnabled(false);
  ScrollTimer->SetInterval(InitialRepeatDelay);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TFlatListBoxEx::StartAutoRepeat()
{
  if (ScrollTimer->Enabled()) ScrollTimer->SetEnabled(false);
  ScrollTimer->SetOnTimer([this](TObject* sender) { ScrollTimerTick(sender); });
  TimerClient = this;
  ScrollTimer->SetEnabled(true);
}

void TFlatListBoxEx::ScrollTimerTick(TObject*)
{
  ScrollTimer->SetInterval(RepeatInterval);
  if (!FScrollDown) {
    if (FTopIndex - 1 < 0) {
      FTopIndex = 0;
      ScrollTimer->SetEnabled(false);
    } else {
      --FTopIndex;
    }
  } else {
    if (CanStepDown())
      ++FTopIndex;
    else
      ScrollTimer->SetEnabled(false);
  }
  Invalidate();
}

// ---- Painting ----------------------------------------------------------------------------

namespace {

// An arrow that cannot scroll: grey over a white copy (0xBBGGRR).
constexpr TColor ArrowEmbossLight = 0xFFFFFF;
constexpr TColor ArrowEmbossShade = 0x808080;

void Frame(TCanvas* canvas, const TRect& rect, TColor color)
{
  canvas->Brush()->SetColor(color);
  canvas->FrameRect(rect);
}

void Fill(TCanvas* canvas, const TRect& rect, TColor color)
{
  canvas->Brush()->SetColor(color);
  canvas->FillRect(rect);
}

// Text on a transparent background in the canvas's font colour.
void WriteText(TCanvas* canvas, const AnsiString& text, TRect rect, UINT format)
{
  HDC dc = canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

void Triangle(TCanvas* canvas, const TPoint (&points)[3], TColor color)
{
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetColor(color);
  canvas->Polygon({points[0], points[1], points[2]});
}

// In the arrow colour when a press would move the list, else grey with a white copy one
// pixel down and right beneath it.
void Arrow(TCanvas* canvas, const TPoint (&points)[3], bool active, TColor arrowColor)
{
  if (active) {
    Triangle(canvas, points, arrowColor);
    return;
  }
  const TPoint shifted[3] = {TPoint(points[0].x + 1, points[0].y + 1), TPoint(points[1].x + 1, points[1].y + 1),
                             TPoint(points[2].x + 1, points[2].y + 1)};
  Triangle(canvas, shifted, ArrowEmbossLight);
  Triangle(canvas, points, ArrowEmbossShade);
}

}  // namespace

void TFlatListBoxEx::DrawArrows(TCanvas* ACanvas)
{
  const TRect top(0, 0, Width(), BandHeight);
  const TRect bottom(0, Height() - BandHeight, Width(), Height());
  Fill(ACanvas, top, Color());
  Frame(ACanvas, top, FColorBorder);
  Fill(ACanvas, bottom, Color());
  Frame(ACanvas, bottom, FColorBorder);

  const int x = Width() / 2 - 6;
  const int y = 4;
  const int y2 = Height() - 7;
  const TPoint up[3] = {TPoint(x + 4, y + 2), TPoint(x + 8, y + 2), TPoint(x + 6, y)};
  Arrow(ACanvas, up, FTopIndex != 0 && Enabled(), FColorArrow);
  const TPoint down[3] = {TPoint(x + 4, y2), TPoint(x + 8, y2), TPoint(x + 6, y2 + 2)};
  Arrow(ACanvas, down, CanStepDown() && Enabled(), FColorArrow);
}

namespace {

// The off-screen picture, kept from paint to paint and shared by the boxes (they paint one at
// a time): each paint covers it whole, and sets every colour and the font it draws with, so
// a new picture per paint would only cost a fresh buffer of the box's size (and its page
// faults) every time.
TBitmap& OffscreenPicture(int width, int height)
{
  static auto* bitmap = new TBitmap();
  bitmap->SetSize(width, height);
  return *bitmap;
}

}  // namespace

void TFlatListBoxEx::Paint()
{
  const TRect client = ClientRect();
  TBitmap* bitmap = &OffscreenPicture(client.Width(), client.Height());
  TCanvas* canvas = bitmap->Canvas();
  canvas->SetFont(Font());

  Fill(canvas, client, FColorItemsRect);
  Frame(canvas, client, FColorBorder);
  if (FScrollBars) DrawArrows(canvas);

  const int h = FItemHeight;
  const UINT nameFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  const TColor fontColor = Font()->Color();
  const TColor parentColor = Parent() ? Parent()->Color() : Color();
  for (std::size_t r = 0; r < FItemRects.size(); ++r) {
    const int i = FTopIndex + static_cast<int>(r);
    if (i > FItems->Count() - 1) continue;
    TRect row = FItemRects[r];
    if (FGameMode) row.Left += h + 4;  // the state column
    const bool selected = i >= 0 && i <= 255 && FSelection[static_cast<std::size_t>(i)];
    if (selected) {
      Fill(canvas, row, FColorItemsSelect);
      Frame(canvas, row, FColorBorder);
    }
    const TRect text(row.Left + 3, row.Top, row.Right - 3, row.Bottom);
    const AnsiString name = FItems->Get(i);

    if (!Enabled()) {
      canvas->Font()->SetColor(clBtnHighlight);
      WriteText(canvas, name, TRect(text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1), nameFormat);
      canvas->Font()->SetColor(clBtnShadow);
      WriteText(canvas, name, text, nameFormat);
      continue;
    }

    if (TProblem* problem = RowProblem(i)) {
      const TColor squareFrame = selected ? fontColor : FColorBorder;
      const TRect difficulty(text.Right - h, text.Top, text.Right, text.Bottom);
      // Difficulties and states outside the valid ones have no picture: the square stays.
      if (problem->FDifficulty <= dfHard)
        canvas->StretchDraw(difficulty, FDifficultyMarks[problem->FDifficulty].get());
      Frame(canvas, difficulty, squareFrame);
      if (FGameMode)
        if (auto* state = dynamic_cast<TProblemEx*>(problem)) {
          const TRect tries(difficulty.Left - (h + 4), difficulty.Top, difficulty.Right - (h + 4), difficulty.Bottom);
          Fill(canvas, tries, parentColor);
          Frame(canvas, tries, squareFrame);
          WriteText(canvas, IntToStr(state->FWrongTries), tries, nameFormat | DT_CENTER);
          const TRect mark(4, text.Top, 4 + h, text.Bottom);
          if (state->FSolved <= 1) canvas->StretchDraw(mark, FStateMarks[state->FSolved].get());
          Frame(canvas, mark, FColorBorder);
        }
    }
    WriteText(canvas, name, text, nameFormat);
  }

  BitBlt(Canvas()->Handle(), client.Left, client.Top, client.Width(), client.Height(), canvas->Handle(), 0, 0,
         SRCCOPY);
}
