// The flat combo box's rules: its items, text and choice, keys, style and painting. The line
// edit and the drop-down list are behind TFlatComboBoxBinding.h; TFlatComboBoxUnitQt.cpp
// holds them.
#include "TFlatComboBoxUnit.h"

#include <algorithm>

#include "ControlsBinding.h"
#include "FlatPaint.h"
#include "TFlatComboBoxBinding.h"

namespace {

// The items of a combo box: a string list that tells its box of every change, as the items
// of a Windows combo box live in the box itself.
class TFlatComboItems : public TStrings {
public:
  // Runs inside the box's own constructor, before FParts exists, so it only stores the pointer.
  // dupAccept lets a sorted list keep equal texts.
  explicit TFlatComboItems(TFlatComboBox* combo) : FCombo(combo) { FList.SetDuplicates(dupAccept); }

  int Count() const override { return FList.Count(); }
  AnsiString Get(int index) const override { return FList.Get(index); }
  TObject* GetObject(int index) const override { return FList.GetObject(index); }
  void PutObject(int index, TObject* obj) override { FList.PutObject(index, obj); }
  int AddObject(const AnsiString& s, TObject* obj) override
  {
    // An unsorted list appends at Count; a sorted one picks the place and returns it. The box is
    // told after the list has changed, with the index where the item really landed.
    int index = FList.Count();
    if (FList.Sorted())
      index = FList.AddObject(s, obj);
    else
      FList.InsertObject(index, s, obj);
    FCombo->ItemInserted(index);
    return index;
  }
  void Insert(int index, const AnsiString& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(int index, const AnsiString& s, TObject* obj) override
  {
    // A sorted box puts every new item at its place.
    if (FList.Sorted()) {
      // AddObject has already told the box, so going on would report the item twice.
      AddObject(s, obj);
      return;
    }
    FList.InsertObject(index, s, obj);
    FCombo->ItemInserted(index);
  }
  void Delete(int index) override
  {
    FList.Delete(index);
    FCombo->ItemDeleted(index);
  }
  void Clear() override
  {
    FList.Clear();
    FCombo->ItemsCleared();
  }
  int IndexOf(const AnsiString& s) const override { return FList.IndexOf(s); }

  // Tells the box nothing: TFlatComboBox::SetSorted calls this, then finds its choice again and
  // refreshes.
  void SetSorted(bool sorted) { FList.SetSorted(sorted); }

protected:
  void SetUpdateState(bool updating) override
  {
    // The end of a batch of changes makes up for the refreshes that ItemsUpdated skipped while it
    // ran.
    if (!updating) FCombo->ItemsUpdated();
  }

private:
  TFlatComboBox* FCombo;
  TStringList FList;
};

}  // namespace

TFlatComboBox::TFlatComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TFlatComboItems>(this)), FParts(TParts::Make(this))
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetColor(clWindow);
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);

  // The editor has to exist first, because applying a font or a style does nothing without one.
  FParts->MakeEditor();
  ApplyEditFont();
  ApplyStyle();
}

// Cuts the links from the toolkit parts to the box while its members are still alive.
TFlatComboBox::~TFlatComboBox() { FParts->Detach(); }

TStrings* TFlatComboBox::Items() const { return FItems.get(); }

void TFlatComboBox::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      if (!Focused() && CanFocus()) SetFocus();
      const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      if (FStyle == csDropDownList || (FStyle == csDropDown && ArrowRect().Contains(p))) {
        // The list takes the mouse from here: this press is no click of the box.
        SetMouseCapture(false);
        SetControlState(ControlState() - TControlState{csClicked, csLButtonDown});
        SetDroppedDown(!DroppedDown());
        return;
      }
      break;
    }
    case WM_SETFOCUS:
    // Focus decides whether Paint highlights the choice, so either change needs a repaint.
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_GETDLGCODE:
      TCustomControl::Dispatch(m);
      // Added after the base call so that the flags it sets are kept.
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SYSKEYDOWN:
      // Alt+Down arrives as a system key, so KeyDown does not handle it.
      if (m.WParam == VK_DOWN && FStyle != csSimple) {
        SetDroppedDown(true);
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      TCustomControl::Dispatch(m);
      // A box that is disabled or hidden may not keep its list open, just as SetDroppedDown
      // refuses to open one then.
      if (!Enabled() || !Visible()) SetDroppedDown(false);
      ApplyEditFont();
      return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}

// ---- Text, items and choice ---------------------------------------------------------------------

void TFlatComboBox::SetText(const AnsiString& text)
{
  if (FStyle == csDropDownList) {
    // A text that matches no item gives -1, which leaves nothing chosen and empties the box.
    SetItemIndex(FItems->IndexOf(text));
    return;
  }
  SetBoxText(text);
}

// Keeps the control's text and the editor's text equal when code sets them, without running
// OnChange.
void TFlatComboBox::SetBoxText(const AnsiString& text)
{
  TCustomControl::SetText(text);
  FParts->SetEditText(text);
}

void TFlatComboBox::EditChanged(const AnsiString& text)
{
  TCustomControl::SetText(text);
  // The choice lasts only while the text equals the item exactly. With "Red" chosen, typing "Redo"
  // drops the choice, and deleting the "o" does not bring it back.
  if (FItemIndex >= 0 && (FItemIndex >= FItems->Count() || FItems->Get(FItemIndex) != text)) FItemIndex = -1;
  Change();
}

void TFlatComboBox::Change()
{
  if (OnChange) OnChange(this);
}

void TFlatComboBox::SetItemIndex(int value)
{
  // Anything out of range means no choice: with 3 items, 3 becomes -1 and the text is emptied.
  if (value < -1 || value >= FItems->Count()) value = -1;
  FItemIndex = value;
  SetBoxText(value >= 0 ? FItems->Get(value) : AnsiString());
  Invalidate();
}

void TFlatComboBox::ChooseByUser(int index)
{
  // Choosing the current item again runs no event. Once the user has edited the text the choice is
  // -1, so the same item can be picked again and restores its text.
  if (index < 0 || index >= FItems->Count() || index == FItemIndex) return;
  SetItemIndex(index);
  if (FStyle != csDropDownList) FParts->SelectAllText();
  Change();
}

void TFlatComboBox::ItemsCleared()
{
  // Empties the text in every style, while deleting the chosen item leaves a typed text standing.
  FItemIndex = -1;
  SetBoxText(AnsiString());
  ItemsUpdated();
}

void TFlatComboBox::ItemInserted(int index)
{
  // Keeps the choice on the same item: with item 2 chosen, an insertion at 2 makes it 3, and one
  // at 3 leaves it alone. Without a choice, -1 stays below every index.
  if (FItemIndex >= index) ++FItemIndex;
  ItemsUpdated();
}

void TFlatComboBox::ItemDeleted(int index)
{
  // Deleting item 1 while 3 is chosen makes the choice 2. If the chosen item itself goes, only a
  // csDropDownList box loses its text, since there the text must be an item.
  if (FItemIndex == index) {
    FItemIndex = -1;
    if (FStyle == csDropDownList) SetBoxText(AnsiString());
  } else if (FItemIndex > index) {
    --FItemIndex;
  }
  ItemsUpdated();
}

void TFlatComboBox::ItemsUpdated()
{
  // During a batch only the refresh waits. The callers have already brought FItemIndex up to date,
  // so it stays right throughout.
  if (FItems->UpdateCount() > 0) return;
  FParts->ItemsChanged();
  Invalidate();
}

void TFlatComboBox::SetSorted(bool value)
{
  if (value == FSorted) return;
  FSorted = value;
  // The chosen item keeps being chosen wherever sorting puts it.
  const bool chosen = FItemIndex >= 0;
  // Text and object are copied before sorting, because afterwards the old index may point at
  // another item.
  const AnsiString s = chosen ? FItems->Get(FItemIndex) : AnsiString();
  TObject* obj = chosen ? FItems->GetObject(FItemIndex) : nullptr;
  static_cast<TFlatComboItems*>(FItems.get())->SetSorted(value);
  if (chosen)
    for (int i = 0; i < FItems->Count(); ++i)
      if (FItems->GetObject(i) == obj && FItems->Get(i) == s) {
        // Matching both text and object tells equal texts with different objects apart; if both
        // are equal, the first one is taken.
        FItemIndex = i;
        break;
      }
  ItemsUpdated();
}

// With absolute, delta is the target index itself; otherwise it is a step from the choice. Without
// a choice any step goes to item 0, even upwards. The clamp stops at the ends: from 8 of 10 items
// a step of 7 gives 9, and a step beyond an end yields the current index, which ChooseByUser
// ignores.
void TFlatComboBox::StepChoice(int delta, bool absolute)
{
  const int count = FItems->Count();
  if (count == 0) return;
  int index = absolute ? delta : (FItemIndex < 0 ? 0 : FItemIndex + delta);
  if (!absolute && FItemIndex < 0) index = 0;
  ChooseByUser(std::clamp(index, 0, count - 1));
}

// ---- Style, sizes and colours -------------------------------------------------------------------

void TFlatComboBox::SetStyle(TComboBoxStyle value)
{
  if (value == FStyle) return;
  FStyle = value;
  SetDroppedDown(false);
  // A csDropDownList box may only show an item, so typed text without a choice is dropped. This
  // comes before ApplyStyle, which passes Text() on.
  if (FStyle == csDropDownList) SetBoxText(FItemIndex >= 0 ? FItems->Get(FItemIndex) : AnsiString());
  ApplyStyle();
}

void TFlatComboBox::ApplyStyle()
{
  FParts->ApplyStyle(FStyle, Focused(), Text());
  Invalidate();
}

void TFlatComboBox::ApplyEditFont() { FParts->ApplyFont(*Font()); }

void TFlatComboBox::SetItemHeight(int value)
{
  value = std::max(value, 1);
  if (value == FItemHeight) return;
  FItemHeight = value;
  // An open list is laid out again with the new row height.
  ItemsUpdated();
}

void TFlatComboBox::SetMaxLength(int value)
{
  FMaxLength = std::max(value, 0);
  FParts->SetMaxLength(FMaxLength);
}

void TFlatComboBox::SetDropDownCount(int value) { FDropDownCount = std::max(value, 1); }

void TFlatComboBox::SetLookColor(TColor& field, TColor value)
{
  if (field == value) return;
  field = value;
  Invalidate();
}

// The button sits inside the one-pixel frame: in a box of 145 by 21 it ends at x = 144 and covers
// rows 1 to 19. The limits keep a very narrow or low box from getting a negative size.
TRect TFlatComboBox::ArrowRect() const
{
  if (FStyle == csSimple) return TRect();
  const int w = std::min(kComboArrowWidth, std::max(Width() - 2, 0));
  return TRect(Width() - 1 - w, 1, Width() - 1, std::max(Height() - 1, 1));
}

// ---- The list -----------------------------------------------------------------------------------

bool TFlatComboBox::DroppedDown() const { return FParts->ListShown(); }

void TFlatComboBox::SetDroppedDown(bool value)
{
  if (value == DroppedDown()) return;
  // Hiding the list leads to ListClosed, so repainting and OnCloseUp are not repeated here.
  if (!value) {
    FParts->CloseList();
    return;
  }
  if (FStyle == csSimple || !Enabled() || !Showing()) return;
  // Runs before the list is laid out, so items that the handler adds are counted in its size.
  if (OnDropDown) OnDropDown(this);
  FParts->OpenList();
  Invalidate();
}

// Reached however the list closes. The repaint is needed because the arrow's background and the
// highlight depend on DroppedDown().
void TFlatComboBox::ListClosed()
{
  Invalidate();
  if (OnCloseUp) OnCloseUp(this);
}

// ---- Keys ---------------------------------------------------------------------------------------

void TFlatComboBox::KeyDown(Word& key, TShiftState shift)
{
  TCustomControl::KeyDown(key, shift);
  // The base call may run a handler that sets key to 0 to swallow it; nothing is done then.
  if (key == 0 || shift.Contains(ssCtrl)) return;
  // A page is one less than the visible rows: 7 for the default 8.
  const int page = std::max(FDropDownCount - 1, 1);
  switch (key) {
    case VK_F4:
      if (FStyle != csSimple) SetDroppedDown(true);
      key = 0;
      break;
    case VK_UP:
    case VK_LEFT:
      if (key == VK_LEFT && FStyle != csDropDownList) return;  // moves the caret
      StepChoice(-1, false);
      key = 0;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      if (key == VK_RIGHT && FStyle != csDropDownList) return;
      StepChoice(1, false);
      key = 0;
      break;
    case VK_PRIOR:
      StepChoice(-page, false);
      key = 0;
      break;
    case VK_NEXT:
      StepChoice(page, false);
      key = 0;
      break;
    case VK_HOME:
    case VK_END:
      // In the typed styles the key stays non-zero, left for the text. With no items the End
      // target would be -1, but StepChoice returns first.
      if (FStyle != csDropDownList) return;
      StepChoice(key == VK_HOME ? 0 : FItems->Count() - 1, true);
      key = 0;
      break;
    default: break;
  }
}

void TFlatComboBox::KeyPress(char& key)
{
  TCustomControl::KeyPress(key);
  // The cast matters where char is signed: letters above 127 would be negative and pass for
  // control characters.
  if (FStyle != csDropDownList || static_cast<unsigned char>(key) < 32) return;
  // The next item, after the chosen one and round, that starts with the letter typed.
  const AnsiString letter = AnsiUpperCase(std::string_view(&key, 1));
  const int count = FItems->Count();
  for (int step = 1; step <= count; ++step) {
    // With item 1 of 3 chosen the search visits 2, 0 and 1; without a choice it starts at 0. The
    // chosen item comes last, and ChooseByUser ignores it if it is the only match.
    const int index = ((FItemIndex < 0 ? -1 : FItemIndex) + step) % count;
    const AnsiString item = FItems->Get(index);
    if (!item.empty() && AnsiUpperCase(std::string_view(item.data(), 1)) == letter) {
      ChooseByUser(index);
      break;
    }
  }
  // The character is used up even when no item matches.
  key = 0;
}

// ---- Painting -----------------------------------------------------------------------------------

void TFlatComboBox::Paint()
{
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool enabled = Enabled();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(enabled ? Color() : clBtnFace);
  c->FillRect(r);
  DrawFrame(c, r, FColorBorder, FColorBorder);

  const TRect a = ArrowRect();
  if (a.Width() > 0) {
    c->Brush()->SetColor(DroppedDown() ? MixColors(FColorArrowBackground, FColorBorder, 25) : FColorArrowBackground);
    c->FillRect(a);
    c->Brush()->SetColor(FColorBorder);
    c->FillRect(TRect(a.Left, a.Top, a.Left + 1, a.Bottom));
    // The centre leaves out the dividing line just drawn in the button's first column.
    const int cx = (a.Left + 1 + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
    const TColor arrow = enabled ? FColorArrow : clBtnShadow;
    c->Brush()->SetColor(arrow);
    c->Pen()->SetColor(arrow);
    c->Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
  }

  // In the typed styles the line edit shows the text itself.
  if (FStyle != csDropDownList) return;
  const TRect t(2, 2, (a.Width() > 0 ? a.Left : r.Right - 1) - 1, r.Bottom - 2);
  // While the list is open the highlight is shown there instead.
  const bool marked = enabled && Focused() && !DroppedDown();
  if (marked) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->FillRect(t);
  }
  c->SetFont(Font());
  // Set after SetFont, which brings the box's own text colour with it.
  if (marked) c->Font()->SetColor(clHighlightText);
  if (!enabled) c->Font()->SetColor(clGrayText);
  const AnsiString& text = Text();
  // A clear brush keeps the text from painting over the highlight. In a box 21 high, t is 17 high,
  // so a text of height 13 starts at y = 4.
  c->Brush()->SetStyle(bsClear);
  c->TextRect(t, t.Left + 2, t.Top + (t.Height() - c->TextHeight(text)) / 2, text);
}
