#include "CaptionFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>

#include "Buttons.h"
#include "DeviceContext.h"
#include "Fonts.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFlatButtonUnit.h"
#include "TFlatRadioButtonUnit.h"
#include "TFlatSpeedButtonUnit.h"
#include "dxButton.h"

namespace {

// The flat radio button writes its caption right of its 13-pixel mark, which sits one pixel
// in, with 5 pixels between.
constexpr int kRadioCaptionLeft = 1 + 13 + 5;

TCanvas* ScratchCanvas(TFont* font)
{
  static TBitmap* scratch = [] {
    auto* b = new TBitmap();
    b->SetSize(1, 1);
    return b;
  }();
  TCanvas* c = scratch->Canvas();
  c->SetFont(font);
  return c;
}

// Width and height of text drawn with DrawText in the control's font, wrapped at width.
TRect CalcText(TFont* font, const AnsiString& text, int width, UINT flags)
{
  TCanvas* c = ScratchCanvas(font);
  TRect r(0, 0, width, 0);
  DrawTextA(c->Handle(), text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
  return r;
}

int TextWidth(TFont* font, const AnsiString& text) { return text.empty() ? 0 : ScratchCanvas(font)->TextWidth(text); }
int LineHeight(TFont* font) { return ScratchCanvas(font)->TextHeight("Ag"); }

int GlyphWidth(const TBitmap* glyph, int numGlyphs)
{
  if (!glyph || glyph->Empty()) return 0;
  return glyph->Width() / std::max(numGlyphs, 1);
}

std::string PathOf(TControl* c, TComponent* root)
{
  std::string path;
  for (TControl* p = c; p && p != root; p = p->Parent()) {
    if (p->Name().empty()) continue;
    path = path.empty() ? p->Name() : p->Name() + "." + path;
  }
  return path;
}

// Side by side: glyph, spacing and caption, as the flat pack and the large button lay them.
int BlockWidth(int glyph, int spacing, int text, bool across)
{
  if (glyph == 0 || text == 0) spacing = 0;
  return across ? glyph + spacing + text : std::max(glyph, text);
}

template <class TButtonT>
bool MeasureFlat(TControl* c, int& room, int& need)
{
  auto* b = dynamic_cast<TButtonT*>(c);
  if (!b) return false;
  const bool across = b->Layout() == blGlyphLeft || b->Layout() == blGlyphRight;
  need = BlockWidth(GlyphWidth(b->Glyph(), b->NumGlyphs()), b->Spacing(), TextWidth(b->Font(), b->Caption()), across);
  // Inside the one-pixel frame; a margin puts the block that far from its edge.
  room = c->Width() - 2;
  if (across && b->Margin() >= 0) room = c->Width() - 1 - b->Margin();
  return true;
}

bool MeasureSpeedButton(TControl* control, int& room, int& need)
{
  auto* b = dynamic_cast<TSpeedButton*>(control);
  if (!b) return false;
  const AnsiString caption = b->Caption();
  // The speed button measures its caption with DrawText, so "&" marks an accelerator.
  const int tw = caption.empty() ? 0 : CalcText(b->Font(), caption, b->Width(), DT_SINGLELINE).Width();
  const int gw = GlyphWidth(b->Glyph(), b->NumGlyphs());
  const bool across = b->Layout() == blGlyphLeft || b->Layout() == blGlyphRight;
  const int spacing = gw == 0 || tw == 0 ? 0 : std::max(b->Spacing(), 0);
  need = across ? gw + spacing + tw : std::max(gw, tw);
  // Inside the frame it shows under the mouse.
  room = b->Width() - 2;
  if (across && b->Margin() >= 0) room = b->Width() - 1 - b->Margin();
  return true;
}

// The game's sign buttons (the logo picker's arrows, the text view's zoom buttons) place
// their one sign by its ink and draw it smaller where it would not fit: they fit by their
// own rule, which their own tests check. They live above the layer, so they are known here
// by their class's name.
bool PlacesCaptionByInk(TControl* c) { return std::string(typeid(*c).name()).find("InkCaptionButton") != std::string::npos; }

bool Measure(TControl* c, TCaptionOverflow& o)
{
  if (PlacesCaptionByInk(c)) return false;
  if (auto* l = dynamic_cast<TCustomLabel*>(c)) {
    o.Kind = "label";
    if (l->AutoSize() && !l->WordWrap()) return false;
    UINT flags = DT_EXPANDTABS | (l->WordWrap() ? DT_WORDBREAK : 0);
    if (!l->ShowAccelChar()) flags |= DT_NOPREFIX;
    const TRect r = CalcText(l->Font(), l->Caption(), l->Width(), flags);
    o.Room = l->Width();
    o.Need = r.Right;
    if (r.Bottom > LineHeight(l->Font())) {
      o.RoomHeight = l->Height();
      o.NeedHeight = r.Bottom;
    }
    return true;
  }
  if (auto* r = dynamic_cast<TFlatRadioButton*>(c)) {
    o.Kind = "radio button";
    o.Room = r->Width() - kRadioCaptionLeft;
    o.Need = TextWidth(r->Font(), r->Caption());
    return true;
  }
  if (MeasureFlat<TFlatButton>(c, o.Room, o.Need)) {
    o.Kind = "flat button";
    return true;
  }
  if (MeasureFlat<TFlatSpeedButton>(c, o.Room, o.Need)) {
    o.Kind = "flat speed button";
    return true;
  }
  if (auto* d = dynamic_cast<TdxButton*>(c)) {
    o.Kind = "large button";
    o.Room = d->Width() - 2;
    o.Need = BlockWidth(GlyphWidth(d->Glyph(), 1), d->Spacing(), TextWidth(d->Font(), d->Caption()), true);
    return true;
  }
  if (auto* b = dynamic_cast<TButton*>(c)) {
    // Inside the double frame of the button Enter presses.
    o.Kind = "button";
    o.Room = b->Width() - 4;
    o.Need = b->Caption().empty() ? 0 : CalcText(b->Font(), b->Caption(), 0, DT_SINGLELINE).Right;
    return true;
  }
  if (MeasureSpeedButton(c, o.Room, o.Need)) {
    o.Kind = "speed button";
    return true;
  }
  return false;
}

void Collect(TComponent* comp, TComponent* root, std::set<TComponent*>& seen, std::vector<TCaptionOverflow>& out)
{
  if (!comp || !seen.insert(comp).second) return;
  if (auto* c = dynamic_cast<TControl*>(comp)) {
    TCaptionOverflow o;
    if (c->Width() > 0 && c->Height() > 0 && Measure(c, o) && (o.Dx() > 0 || o.Dy() > 0)) {
      o.Control = PathOf(c, root);
      // An unnamed control (one a control makes for itself) is named by its place.
      if (c->Name().empty())
        o.Control += (o.Control.empty() ? "" : ".") + std::string("(") + o.Kind + " at " + std::to_string(c->Left()) +
                     ", " + std::to_string(c->Top()) + ")";
      o.Text = AnsiToUtf8(c->Caption());
      out.push_back(o);
    }
    if (auto* w = dynamic_cast<TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) Collect(w->Controls(i), root, seen, out);
  }
  for (int i = 0; i < comp->ComponentCount(); ++i) Collect(comp->Components(i), root, seen, out);
}

}  // namespace

std::string TCaptionOverflow::Describe() const
{
  std::string s = Control + (Control.find('(') == std::string::npos ? " (" + Kind + ")" : "") + " \"" + Text + "\": ";
  if (Dx() > 0) s += std::to_string(Need) + " px wide in " + std::to_string(Room) + ", " + std::to_string(Dx()) + " px over";
  if (Dx() > 0 && Dy() > 0) s += "; ";
  if (Dy() > 0)
    s += std::to_string(NeedHeight) + " px high in " + std::to_string(RoomHeight) + ", " + std::to_string(Dy()) + " px over";
  return s;
}

std::vector<TCaptionOverflow> FindCaptionOverflows(TComponent* root)
{
  std::set<TComponent*> seen;
  std::vector<TCaptionOverflow> out;
  Collect(root, root, seen, out);
  return out;
}

void ExpectCaptionsFit(TComponent* root, const std::vector<std::string>& allowed)
{
  for (const TCaptionOverflow& o : FindCaptionOverflows(root)) {
    const std::string name = o.Control.substr(o.Control.rfind('.') == std::string::npos ? 0 : o.Control.rfind('.') + 1);
    if (std::find(allowed.begin(), allowed.end(), o.Control) != allowed.end() ||
        std::find(allowed.begin(), allowed.end(), name) != allowed.end())
      continue;
    ADD_FAILURE() << "caption overflows: " << o.Describe();
  }
}

void ExpectCaptionsFit(TComponent* root, std::initializer_list<std::string> allowed)
{
  ExpectCaptionsFit(root, std::vector<std::string>(allowed));
}

std::string GameFontFile() { return TAZ_GAME_FONT; }

void AddGameFont()
{
  static const bool added = [] {
    const bool ok = AddFontResourceA(GameFontFile().c_str()) > 0;
    SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    return ok;
  }();
  ASSERT_TRUE(added) << "cannot add the game font " << GameFontFile();
}

TGameFont::TGameFont()
{
  EXPECT_GT(AddFontResourceA(GameFontFile().c_str()), 0) << "cannot add the game font " << GameFontFile();
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

TGameFont::~TGameFont()
{
  RemoveFontResourceA(GameFontFile().c_str());
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}
