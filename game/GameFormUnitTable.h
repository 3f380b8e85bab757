// Helpers of the two problem screens' component tables: one call makes a control of the
// screens' common kinds with the settings they share.
#pragma once

#include "ExtCtrls.h"
#include "RxRichEditEx.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TFlatTabControlUnit.h"
#include "dxButton.h"

namespace ScreenTable {

inline constexpr TColor BandColor = 0xC4EDFD;  // the bands, the list box and the buttons
inline constexpr TColor HotColor = 0x9AE1FC;   // the text view's scroll bar under the mouse
inline constexpr char FaceName[] = "Comic Sans MS";

// Character heights in pixels.
inline void UseFont(TControl* c, int pixels, TColor color = clBlack, TFontStyles style = {})
{
  c->Font()->SetName(FaceName);
  c->Font()->SetHeight(-pixels);
  c->Font()->SetColor(color);
  c->Font()->SetStyle(style);
}

inline void GiveHint(TControl* c, const AnsiString& hint)
{
  c->SetHint(hint);
  c->SetShowHint(true);
}

inline TLabel* MakeLabel(TComponent* owner, const char* name, TWinControl* parent, int l, int t, int w, int h,
                  int pixels)
{
  auto* label = PlaceControl<TLabel>(owner, name, parent, l, t, w, h);
  UseFont(label, pixels);
  label->SetTransparent(true);
  return label;
}

inline TShape* MakeFrame(TComponent* owner, const char* name, TWinControl* parent, int l, int t, int w, int h)
{
  auto* shape = PlaceControl<TShape>(owner, name, parent, l, t, w, h);
  shape->Brush()->SetStyle(bsClear);
  shape->Pen()->SetColor(clGray);
  return shape;
}

inline TdxButton* MakeButton(TComponent* owner, const char* name, TWinControl* parent, int l, int t, int w, int h,
                      const AnsiString& caption)
{
  auto* button = PlaceControl<TdxButton>(owner, name, parent, l, t, w, h);
  button->SetCaption(caption);
  button->SetColor(BandColor);
  UseFont(button, 19);
  button->SetQuality(bqHigh);
  button->SetTabStop(false);
  return button;
}

inline TFlatTabControl* MakeBand(TComponent* owner, const char* name, TWinControl* parent, int l, int t, int w, int h)
{
  auto* band = PlaceControl<TFlatTabControl>(owner, name, parent, l, t, w, h);
  band->SetColor(BandColor);
  band->SetColorBorder(clGray);
  band->SetTabHeight(0);
  return band;
}

// The problem text of both screens, in the list's place; hidden until problem mode shows it.
inline TRichEditEx* MakeProblemText(TComponent* owner, TWinControl* parent)
{
  auto* text = PlaceControl<TRichEditEx>(owner, "ProblemText", parent, 6, 81, 344, 459);
  text->SetEditWidth(344);
  text->SetBorderColor(clGray);
  text->SetSColor(BandColor);
  text->SetHotColor(HotColor);
  text->SetColor(clWhite);
  GiveHint(text, "Текст головоломки");
  text->SetVisible(false);
  return text;
}

// The events both problem screens bind to handlers of the same names; each screen binds its
// key handler and its buttons' own.
template <class Screen>
void BindScreenEvents(Screen* f)
{
  f->OnCreate = [f](TObject* s) { f->FormCreate(s); };
  f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
  f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
  f->OnMouseWheelDown = [f](TObject* s, TShiftState sh, TPoint p, bool& h) { f->FormMouseWheelDown(s, sh, p, h); };
  f->OnMouseWheelUp = [f](TObject* s, TShiftState sh, TPoint p, bool& h) { f->FormMouseWheelUp(s, sh, p, h); };
  f->ProblemsList->OnChangeItem = [f](TObject* s) { f->ProblemsListChangeItem(s); };
  f->ProblemsList->OnDblClick = [f](TObject* s) { f->ProblemsListDblClick(s); };
  f->ProblemText->OnEnter = [f](TObject* s) { f->ProblemTextEnter(s); };
  f->CloseButton->OnClick = [f](TObject* s) { f->CloseButtonClick(s); };
  f->DecideButton->OnClick = [f](TObject* s) { f->DecideButtonClick(s); };
}

}  // namespace ScreenTable
