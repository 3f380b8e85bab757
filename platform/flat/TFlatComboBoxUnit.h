// The flat combo box of the flat component pack.
//
// Styles: csDropDown, a typed text with a drop-down list of items (the default); csSimple, a
// typed text only (the list of a simple combo box is not shown); csDropDownList, a choice
// among the items, shown in the box, with no typing. The style may change at any time.
//
// OnChange runs when the USER changes the box: typing or deleting in the text, or choosing
// an item that is not the chosen one (a click in the list, the arrow keys, Home, End, Page
// Up/Down, or the first letter of an item while a csDropDownList box has the focus). Setting
// ItemIndex or Text from code, and changes of Items, run no event.
//
// ItemIndex is -1 when no item is chosen. Choosing an item puts its text into the box;
// clearing the items (Clear, or Assign, which clears first) or ItemIndex -1 also empties the
// text; deleting the chosen item leaves no item chosen. A csDropDownList box's Text is its
// chosen item (setting Text chooses the item equal to it, without regard to case, or none).
// Typing cannot make the text longer than MaxLength characters (0: no limit), and only
// characters of the 1251 code page can be typed or pasted. With Sorted the items are kept in
// order without regard to case (1251 alphabet); duplicates are kept.
//
// Look: a ColorBorder frame round Color; the arrow button (not for csSimple) fills
// ColorArrowBackground with a ColorArrow triangle. The drop-down list shows DropDownCount
// rows of ItemHeight pixels at most (a scroll bar shows the rest) in the box's Color and
// Font, the row under the mouse or the keyboard's choice in the system highlight colours. A
// focused csDropDownList box shows its choice in the highlight colours too.
//
// A left press gives the box the keyboard focus; on a csDropDownList box it opens or closes
// the list, on a csDropDown box only on the arrow button. F4 and Alt+Down open the list; in
// the list Up, Down, Page Up, Page Down, Home and End move, Enter (or a click) chooses and
// Esc closes it unchanged.
#pragma once

#include <memory>

#include "../vcl/Controls.h"
#include "FlatUtilitys.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TFlatComboBox : public TCustomControl {
public:
  explicit TFlatComboBox(TComponent* AOwner);
  ~TFlatComboBox() override;

  void Dispatch(TMessage& message) override;
  void SetText(const AnsiString& text) override;

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle value);
  TStrings* Items() const;
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int value);
  bool DroppedDown() const;
  void SetDroppedDown(bool value);

  TColor ColorArrow() const { return FColorArrow; }
  void SetColorArrow(TColor value) { SetLookColor(FColorArrow, value); }
  TColor ColorArrowBackground() const { return FColorArrowBackground; }
  void SetColorArrowBackground(TColor value) { SetLookColor(FColorArrowBackground, value); }
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value) { SetLookColor(FColorBorder, value); }

  // The arrow button, in client coordinates (empty for csSimple).
  TRect ArrowRect() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  // Layer: the items list tells the box of its changes.
  void ItemsCleared();
  void ItemInserted(int index);
  void ItemDeleted(int index);
  void ItemsUpdated();
  // Layer: the user chose item `index` (-1: none) in the list or by a key.
  void ChooseByUser(int index);
  void ListClosed();

protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  // Runs OnChange.
  virtual void Change();

private:
  struct TParts;
  void ApplyStyle();
  void ApplyEditFont();
  void SetBoxText(const AnsiString& text);
  void EditChanged(const AnsiString& text);
  void SetLookColor(TColor& field, TColor value);
  void StepChoice(int delta, bool absolute);

  TComboBoxStyle FStyle = csDropDown;
  bool FSorted = false;
  int FItemIndex = -1;
  int FItemHeight = 16;
  int FMaxLength = 0;
  int FDropDownCount = 8;
  TColor FColorArrow = clBlack;
  TColor FColorArrowBackground = clFlatFace;
  TColor FColorBorder = clFlatBorder;
  std::unique_ptr<TStrings> FItems;
  std::unique_ptr<TParts> FParts;
};
