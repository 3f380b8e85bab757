/*
 * Keeps a list of tab captions and a selected index in step, and lays the tabs out by measuring
 * their text. Changes to the list arrive in TabsChanged through its OnChange. MouseDown and Paint
 * both take their geometry from TabRect, so a press hits what is drawn, and ShowsTabs decides
 * whether there is a tab row at all.
 */
#include "TFlatTabControlUnit.h"

#include <algorithm>

#include "FlatPaint.h"

namespace {
constexpr int kTabPadding = 8;
}  // namespace

TFlatTabControl::TFlatTabControl(TComponent* AOwner) : TCustomControl(AOwner), FTabs(std::make_unique<TStringList>())
{
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csOpaque});
  SetBounds(Left(), Top(), 289, 193);
  FTabs->OnChange = [this](TObject*) { TabsChanged(); };
}

// The handler captures this, so it is unhooked before the list and the control are torn down.
TFlatTabControl::~TFlatTabControl() { FTabs->OnChange = nullptr; }

TStrings* TFlatTabControl::Tabs() const { return FTabs.get(); }

void TFlatTabControl::SetColorBorder(TColor value)
{
  if (value == FColorBorder) return;
  FColorBorder = value;
  Invalidate();
}

void TFlatTabControl::SetUnselectedColor(TColor value)
{
  if (value == FUnselectedColor) return;
  FUnselectedColor = value;
  Invalidate();
}

void TFlatTabControl::SetTabHeight(int value)
{
  value = std::max(value, 0);
  if (value == FTabHeight) return;
  FTabHeight = value;
  Invalidate();
}

void TFlatTabControl::SetTabIndex(int value)
{
  // An index out of range deselects instead of being clamped: with three tabs, 3 becomes -1.
  if (value < -1 || value >= FTabs->Count()) value = -1;
  if (value == FTabIndex) return;
  FTabIndex = value;
  Invalidate();
}

void TFlatTabControl::TabsChanged()
{
  // The selection follows the position, not the caption. With tab 4 selected, shrinking to three
  // tabs selects 2, and clearing the list gives -1. Any change that leaves tabs in the list also
  // turns -1 into 0, without running the control's OnChange.
  if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
  if (FTabIndex < 0 && FTabs->Count() > 0) FTabIndex = 0;
  Invalidate();
}

bool TFlatTabControl::ShowsTabs() const { return FTabHeight > 0 && FTabs->Count() > 0; }

TRect TFlatTabControl::TabRect(int index) const
{
  if (!ShowsTabs() || index < 0 || index >= FTabs->Count()) return TRect();
  // Measured with the control's font, as the tabs are painted.
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas()->SetFont(Font());
  int x = 0;
  // The loop needs no end test: the check at the top guarantees that index is a valid tab, where
  // it returns.
  for (int i = 0;; ++i) {
    const int w = probe.Canvas()->TextWidth(FTabs->Get(i)) + 2 * kTabPadding;
    if (i == index) return TRect(x, 0, x + w, FTabHeight);
    // Widths of 40 and 50 give 0..40 and 39..89.
    x += w - 1;  // neighbouring tabs share a frame line
  }
}

void TFlatTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !ShowsTabs()) return;
  // Where neighbours overlap, the tab with the lower index takes the press.
  for (int i = 0; i < FTabs->Count(); ++i)
    if (TabRect(i).Contains(TPoint(x, y))) {
      if (i != FTabIndex) {
        SetTabIndex(i);
        if (OnChange) OnChange(this);
      }
      return;
    }
}

void TFlatTabControl::Paint()
{
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool tabs = ShowsTabs();
  // The body starts on the tabs' last pixel row, so at height 16 its top frame line is row 15. The
  // tabs are painted after it, which lets the selected one erase its stretch of that line.
  const int top = tabs ? FTabHeight - 1 : 0;
  c->Brush()->SetStyle(bsSolid);
  if (tabs) {
    // What lies beside the tabs is the parent's.
    c->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
    c->FillRect(TRect(r.Left, r.Top, r.Right, top));
  }
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(r.Left, top, r.Right, r.Bottom));
  DrawFrame(c, TRect(r.Left, top, r.Right, r.Bottom), FColorBorder, FColorBorder);
  if (!tabs) return;

  c->SetFont(Font());
  for (int i = 0; i < FTabs->Count(); ++i) {
    const TRect t = TabRect(i);
    const bool selected = i == FTabIndex;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? Color() : FUnselectedColor);
    c->FillRect(t);
    DrawFrame(c, t, FColorBorder, FColorBorder);
    if (selected) {
      // Joined to the body: no frame line under the selected tab.
      c->Brush()->SetColor(Color());
      c->FillRect(TRect(t.Left + 1, t.Bottom - 1, t.Right - 1, t.Bottom));
    }
    const AnsiString s = FTabs->Get(i);
    DrawCaption(c, t.Left + kTabPadding, t.Top + (t.Height() - c->TextHeight(s)) / 2, s, Enabled());
  }
}
