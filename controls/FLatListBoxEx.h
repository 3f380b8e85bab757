// The problem list box of both problem screens: a flat, self-drawn, single-selection list
// of problems with two arrow bands of its own, the mouse wheel and an auto-repeat timer
// shared by every box.
//
// The box owns a copy of every problem a screen adds (a TProblemEx with the player's state
// in game mode, a plain TProblem copy otherwise) and keeps exactly the selected copy loaded.
// Screens read the selected problem from CurrentProblem and hear of every selection through
// OnChangeItem.
#pragma once

#include <bitset>
#include <memory>
#include <vector>

#include "Controls.h"
#include "ExtCtrls.h"
#include "FlatUtilitys.h"
#include "MyGameClasses.h"

// The colours of a new box (0xBBGGRR); the form description sets its own.
inline constexpr TColor ListColorArrow = 0x000000;
inline constexpr TColor ListColorBorder = 0x8396A0;
inline constexpr TColor ListColorItemsRect = 0xFFFFFF;
inline constexpr TColor ListColorItemsSelect = 0x9CDEF7;
inline constexpr TColor ListColorText = 0x000000;
inline constexpr TColor ListColorDecidedText = 0x000000;
inline constexpr TColor ListColorEasy = 0x00FF00;
inline constexpr TColor ListColorMedium = 0x00FFFF;
inline constexpr TColor ListColorHard = 0x0000FF;

class TFlatListBoxEx : public TCustomControl {
public:
  explicit TFlatListBoxEx(TComponent* AOwner);
  ~TFlatListBoxEx() override;

  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;

  // Makes and owns a copy of `Problem` and appends a row for it. In game mode `State` points
  // to the player's level entry for the problem (read at once); otherwise it is not read.
  void AddProblem(TProblem* Problem, PProblemState State);
  // Removes every row and frees every copy. The scroll position stays.
  void ClearProblems();
  // Lays the rows out again from the current height and repaints.
  void UpdateItemRects();
  // Selects (and loads) item `Index`; an index past the last item, or a negative one, does
  // nothing. A load error passes to the caller.
  void SelectIndex(int Index);
  // The selected, loaded copy, or null.
  TProblem* CurrentProblem() const { return FCurrentProblem; }

  // The box's own double-click event: raised by a double click outside both arrow bands.
  // (The control's standard double-click handling is not used.)
  TNotifyEvent OnDblClick;
  // Fired after every selection that did not fail.
  TNotifyEvent OnChangeItem;

  // Rows: one string per row, the problem's name, with the row's copy as its object.
  TStringList* Items() const { return FItems.get(); }
  // Takes a copy of the strings and objects of a list of at most 256 strings (trimming the
  // given list's strings in place); a longer list is ignored.
  void SetItems(TStringList* value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  bool ScrollBars() const { return FScrollBars; }
  void SetScrollBars(bool value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  bool GameMode() const { return FGameMode; }
  void SetGameMode(bool value) { FGameMode = value; }

  TColor ColorArrow() const { return FColorArrow; }
  void SetColorArrow(TColor value) { SetColors(0, value); }
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value) { SetColors(1, value); }
  TColor ColorItemsRect() const { return FColorItemsRect; }
  void SetColorItemsRect(TColor value) { SetColors(2, value); }
  TColor ColorItemsSelect() const { return FColorItemsSelect; }
  void SetColorItemsSelect(TColor value) { SetColors(3, value); }
  // Kept with the form description; nothing draws with these.
  TColor ColorText() const { return FColorText; }
  void SetColorText(TColor value) { FColorText = value; }
  TColor ColorDecidedText() const { return FColorDecidedText; }
  void SetColorDecidedText(TColor value) { FColorDecidedText = value; }
  TColor ColorEasy() const { return FColorEasy; }
  void SetColorEasy(TColor value) { FColorEasy = value; }
  TColor ColorMedium() const { return FColorMedium; }
  void SetColorMedium(TColor value) { FColorMedium = value; }
  TColor ColorHard() const { return FColorHard; }
  void SetColorHard(TColor value) { FColorHard = value; }

  TAdvColors AdvColorBorder() const { return FAdvColorBorder; }
  void SetAdvColorBorder(TAdvColors value);
  bool UseAdvColors() const { return FUseAdvColors; }
  void SetUseAdvColors(bool value);

  // Read-only views of the layout and the selection.
  int TopIndex() const { return FTopIndex; }
  int VisibleRows() const { return FVisibleRows; }
  const std::vector<TRect>& ItemRects() const { return FItemRects; }
  // The item drawn as selected, or -1.
  int SelectedIndex() const;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawArrows(TCanvas* ACanvas);
  void CalcAdvColors();

private:
  void SetColors(int index, TColor value);
  void SetItemIndex(int Index);
  void ItemsChange(TObject* Sender);
  void ScrollTimerTick(TObject* Sender);
  void StartAutoRepeat();
  void WMSize(TMessage& m);
  void WMMouseWheel(TMessage& m);
  void WMLButtonDblClk(TMessage& m);
  // The copy of row `index` when that row has one of the box's own copies, else null.
  TProblem* RowProblem(int index) const;
  // The cursor's position in client coordinates.
  TPoint CursorPoint() const;
  TRect TopBand() const;
  TRect BottomBand() const;
  // An item lies below the last row: a step down is possible.
  bool CanStepDown() const;
  // The rows that fit a box of that height, and the height that fits that many rows.
  int RowsFor(int height) const;
  int FittedHeight(int rows) const;

  std::unique_ptr<TBitmap> FDifficultyMarks[3];
  std::unique_ptr<TBitmap> FStateMarks[2];
  UINT FWheelMessage = 0;
  bool FScrollDown = false;
  int FTopIndex = 0;
  int FVisibleRows = 0;
  bool FSorted = false;
  std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
  std::vector<TRect> FItemRects;
  int FItemHeight = 17;
  std::bitset<256> FSelection;
  bool FScrollBars = false;
  bool FUseAdvColors = false;
  TAdvColors FAdvColorBorder = 40;
  TColor FColorArrow = ListColorArrow;
  TColor FColorBorder = ListColorBorder;
  TColor FColorItemsRect = ListColorItemsRect;
  TColor FColorItemsSelect = ListColorItemsSelect;
  TColor FColorText = ListColorText;
  TColor FColorDecidedText = ListColorDecidedText;
  TColor FColorEasy = ListColorEasy;
  TColor FColorMedium = ListColorMedium;
  TColor FColorHard = ListColorHard;
  std::unique_ptr<TList> FOwnedProblems = std::make_unique<TList>();
  TProblem* FCurrentProblem = nullptr;
  bool FGameMode = false;
};

// The arrow auto-repeat timer that every list box shares: it exists while at least one box
// does, and calls back the box whose band was pressed last.
extern TTimer* ScrollTimer;

// Rows one wheel notch scrolls for the desktop's lines-per-notch setting: the setting itself,
// or a page (the rows laid out) when it is 0 or one page per notch (WHEEL_PAGESCROLL).
int WheelScrollStep(UINT lines, int visibleRows);
