// The rich edit's rules: its text and lines, the line messages, the selection and the text
// and paragraph attributes. The engine behind them (the toolkit's text view and its layout)
// is behind RxRichEdBinding.h; RxRichEdQt.cpp holds it.
#include "RxRichEd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ControlsBinding.h"
#include "RxRichEdBinding.h"

// ---- TRxCustomRichEdit --------------------------------------------------------------------------

namespace {

// The paragraphs of the text as a string list.
class TRxRichEditStrings : public TStrings {
public:
  explicit TRxRichEditStrings(TRxCustomRichEdit* owner) : FOwner(owner) {}

  // Without an open update this splits the whole text again at each call, and so does Get; a loop
  // over the lines is cheaper between BeginUpdate and EndUpdate, where both read FPending.
  int Count() const override { return static_cast<int>(Current().size()); }
  AnsiString Get(int index) const override
  {
    const auto v = Current();
    Check(index, static_cast<int>(v.size()));
    return v[static_cast<std::size_t>(index)];
  }
  void Put(int index, const AnsiString& s) override
  {
    auto v = Current();
    Check(index, static_cast<int>(v.size()));
    v[static_cast<std::size_t>(index)] = s;
    Commit(std::move(v));
  }
  // No objects are kept beside the lines: reading one gives null and storing one is silently
  // dropped.
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int index, const AnsiString& s) override
  {
    auto v = Current();
    // The bound is one past the count, so inserting at Count appends: with 3 lines, indexes 0 to 3
    // are accepted.
    Check(index, static_cast<int>(v.size()) + 1);
    v.insert(v.begin() + index, s);
    Commit(std::move(v));
  }
  void Delete(int index) override
  {
    auto v = Current();
    Check(index, static_cast<int>(v.size()));
    v.erase(v.begin() + index);
    Commit(std::move(v));
  }
  void Clear() override { Commit({}); }

protected:
  // Opening an update takes a snapshot of the paragraphs, which the edits then change while the
  // control's text stays as it was. Closing it writes the snapshot back in one SetText, so there
  // is at most one change report, and none when the joined text equals the old one.
  void SetUpdateState(bool updating) override
  {
    if (updating) {
      FPending = Paragraphs();
      FUpdating = true;
    } else {
      // Cleared before SetText, so that an OnChange handler reading the lines gets the new text
      // rather than the snapshot.
      FUpdating = false;
      FOwner->SetText(Join(FPending));
      FPending.clear();
    }
  }

private:
  static void Check(int index, int count)
  {
    if (index < 0 || index >= count) throw EStringListError("List index out of bounds (%d)", {index});
  }
  // Looking for CR LF alone is enough, because the stored text is what the engine reported, with
  // its paragraphs joined that way. "a\r\nb\r\n" splits into "a", "b" and an empty rest, which is
  // dropped, leaving two lines; an empty text has none.
  std::vector<AnsiString> Paragraphs() const
  {
    std::vector<AnsiString> v;
    const AnsiString& t = FOwner->Text();
    if (t.empty()) return v;
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = t.find("\r\n", from);
      v.push_back(t.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
      if (at == AnsiString::npos) break;
      from = at + 2;
    }
    if (!v.empty() && v.back().empty()) v.pop_back();  // a final break ends the last line
    return v;
  }
  std::vector<AnsiString> Current() const { return FUpdating ? FPending : Paragraphs(); }
  static AnsiString Join(const std::vector<AnsiString>& v)
  {
    AnsiString s;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) s += "\r\n";
      s += v[i];
    }
    return s;
  }
  // All edits end here: during an update they only replace the snapshot, otherwise each one sets
  // the whole text, which also moves the caret to the start and the view to the top.
  void Commit(std::vector<AnsiString> v)
  {
    if (FUpdating)
      FPending = std::move(v);
    else
      FOwner->SetText(Join(v));
  }

  TRxCustomRichEdit* FOwner;
  bool FUpdating = false;
  std::vector<AnsiString> FPending;
};

}  // namespace

TRxCustomRichEdit::TRxCustomRichEdit(TComponent* AOwner)
    : TWinControl(AOwner),
      FEngine(TRxRichEditEngine::Make(this)),
      FLines(std::make_unique<TRxRichEditStrings>(this)),
      FSelAttributes(std::make_unique<TRxTextAttributes>(this)),
      FParagraph(std::make_unique<TRxParaAttributes>(this))
{
  // The control's settings are pushed into the engine by hand once its view is in place; later
  // changes reach it through the setters and the CM_ messages in Dispatch.
  FEngine->EmbedView();
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), 185, 89);
  FEngine->ApplyBorder();
  FEngine->ApplyFont();
  FEngine->ApplyLook();
  FEngine->ApplyCursor();
}

// The engine goes first, while the other members still exist. FEngine is null from then on, and
// Dispatch passes any message that still arrives straight to the base class.
TRxCustomRichEdit::~TRxCustomRichEdit() { FEngine.reset(); }

void TRxCustomRichEdit::CreateParams(TCreateParams& params)
{
  TWinControl::CreateParams(params);
  params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
}

void TRxCustomRichEdit::Change()
{
  if (OnChange) OnChange(this);
}

void TRxCustomRichEdit::SetText(const AnsiString& text)
{
  if (text == Text()) return;
  FEngine->SetText(text);
  // The engine's version is stored, not the argument: "a\nb" is kept as "a\r\nb", and anything
  // from a NUL on is gone. The call names TControl so that it does not come back into this
  // override.
  TControl::SetText(FEngine->ReportedText());
  Change();
}

void TRxCustomRichEdit::Dispatch(TMessage& m)
{
  TRxRichEditEngine* e = FEngine.get();
  if (!e) {  // going
    TWinControl::Dispatch(m);
    return;
  }
  // The line messages read the line table that EnsureLayout fills, so each calls it first; it
  // returns at once when neither the text nor the geometry has changed.
  switch (m.Msg) {
    case EM_GETLINECOUNT:
      e->EnsureLayout();
      m.Result = static_cast<LRESULT>(e->LineCount());
      return;
    case EM_GETFIRSTVISIBLELINE:
      e->EnsureLayout();
      m.Result = e->FirstVisibleLine();
      return;
    case EM_CHARFROMPOS: {
      e->EnsureLayout();
      const auto* p = reinterpret_cast<const POINTL*>(m.LParam);
      m.Result = p ? e->CharFromPos(p->x, p->y) : 0;
      return;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      e->EnsureLayout();
      // Going through LONG keeps the sign: a -1 passed as 0xFFFFFFFF in a wider WPARAM still
      // becomes -1. The two messages differ only in which parameter carries the index.
      const auto index = static_cast<int>(static_cast<LONG>(m.Msg == EM_LINEFROMCHAR ? m.WParam : m.LParam));
      m.Result = e->LineOfChar(index < 0 ? SelStart() : std::min(index, e->TextLength()));
      return;
    }
    case EM_LINEINDEX: {
      e->EnsureLayout();
      int line = static_cast<int>(static_cast<LONG>(m.WParam));
      // A negative line means the caret's line, which can differ from the line of SelStart when
      // the selection was extended forwards. A line past the last answers -1.
      if (line < 0) line = e->LineOfChar(e->CaretPosition());
      m.Result = line < e->LineCount() ? e->LineStart(line) : -1;
      return;
    }
    case EM_LINELENGTH: {
      e->EnsureLayout();
      const auto index = static_cast<int>(static_cast<LONG>(m.WParam));
      m.Result = e->LineLength(e->LineOfChar(index < 0 ? SelStart() : std::min(index, e->TextLength())));
      return;
    }
    case EM_LINESCROLL:
      e->EnsureLayout();
      m.Result = e->LineScroll(static_cast<int>(static_cast<LONG>(m.WParam)), static_cast<int>(static_cast<LONG>(m.LParam)));
      return;
    case WM_GETDLGCODE:
      // The dialog codes have no flag for Enter alone, so WantReturns claims all keys.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | (FWantReturns ? DLGC_WANTALLKEYS : 0) |
                 (FWantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The base class handles the message first, because ApplyLook then asks whether the control
      // is focused to decide if the selection is shown.
      TWinControl::Dispatch(m);
      e->ApplyLook();
      return;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(m);
      e->ApplyLook();
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(m);
      // The engine merges the control's font over the whole text, so a face or colour given to a
      // part of it is overwritten.
      e->ApplyFont();
      return;
    case CM_CURSORCHANGED:
      TWinControl::Dispatch(m);
      e->ApplyCursor();
      return;
    default: TWinControl::Dispatch(m); return;
  }
}

void TRxCustomRichEdit::SetLines(const TStrings* lines) { FLines->Assign(lines); }

int TRxCustomRichEdit::SelStart() const { return FEngine->SelStart(); }

void TRxCustomRichEdit::SetSelStart(int value)
{
  const int at = std::clamp(value, 0, FEngine->TextLength());
  FEngine->Select(at, at);
}

// A paragraph break counts as one here but is CR LF in SelText: selecting "a", a break and "b"
// gives a length of 3 and a string of 4 characters.
int TRxCustomRichEdit::SelLength() const { return FEngine->SelEnd() - FEngine->SelStart(); }

void TRxCustomRichEdit::SetSelLength(int value)
{
  const int start = FEngine->SelStart();
  // A negative length selects backwards: from start 5, -2 puts the caret at 3, and SelStart then
  // reads 3 with a length of 2.
  FEngine->Select(start, std::clamp(start + value, 0, FEngine->TextLength()));
}

AnsiString TRxCustomRichEdit::SelText() const { return FEngine->SelText(); }

void TRxCustomRichEdit::SelectAll() { FEngine->Select(0, FEngine->TextLength()); }

void TRxCustomRichEdit::SetBorderStyle(TBorderStyle value)
{
  // Anything but bsNone becomes bsSingle before the comparison, so the field holds only these two
  // values.
  if (value != bsNone) value = bsSingle;
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  FEngine->ApplyBorder();
  FEngine->EnsureLayout();
}

void TRxCustomRichEdit::SetScrollBars(TScrollStyle value)
{
  if (value == FScrollBars) return;
  FScrollBars = value;
  // The engine compares the bars, wrapping, border and size with those of its last layout, so the
  // new value alone makes it lay out again.
  FEngine->EnsureLayout();
}

void TRxCustomRichEdit::SetReadOnly(bool value)
{
  if (value == FReadOnly) return;
  FReadOnly = value;
  FEngine->ApplyReadOnly();
}

void TRxCustomRichEdit::SetWordWrap(bool value)
{
  if (value == FWordWrap) return;
  FWordWrap = value;
  FEngine->EnsureLayout();
}

void TRxCustomRichEdit::SetHideSelection(bool value)
{
  if (value == FHideSelection) return;
  FHideSelection = value;
  FEngine->ApplyLook();
}

// ---- Attributes ---------------------------------------------------------------------------------

AnsiString TRxTextAttributes::Name() const { return FOwner->FEngine->SelFaceName(); }

void TRxTextAttributes::SetName(const AnsiString& face)
{
  if (face.empty()) return;
  FOwner->FEngine->MergeFace(face);
}

int TRxTextAttributes::Size() const
{
  // A size set through these attributes is kept in twips and reads back exactly. Otherwise it is
  // worked out from the pixel height: -16 at 96 dpi gives 16 * 72 / 96 = 12 points.
  if (const std::optional<int> twips = FOwner->FEngine->SelSizeTwips()) return *twips / 20;
  return static_cast<int>(std::lround(-Height() * 72.0 / FOwner->FEngine->Dpi()));
}

void TRxTextAttributes::SetSize(int points)
{
  if (points <= 0) return;
  const int twips = points * 20;
  FOwner->FEngine->MergeSize(std::max(1, TwipsToPixels(twips, FOwner->FEngine->Dpi())), twips);
}

int TRxTextAttributes::Height() const { return FOwner->FEngine->SelHeight(); }

void TRxTextAttributes::SetHeight(int height)
{
  if (height == 0) return;
  // A cell height goes through the font's own metrics, as a TFont does.
  TFont probe;
  // The face matters because the ratio of cell height to character height depends on it.
  probe.SetName(Name());
  probe.SetHeight(height);
  const int px = FOwner->FEngine->PixelSizeOf(probe);
  // The twips are derived from the resulting pixels so that Size agrees with Height: 16 pixels at
  // 96 dpi are 240 twips, or 12 points.
  FOwner->FEngine->MergeSize(std::max(1, px), static_cast<int>(std::lround(px * 1440.0 / FOwner->FEngine->Dpi())));
}

TColor TRxTextAttributes::Color() const { return FOwner->FEngine->SelColor().value_or(FOwner->Font()->Color()); }

void TRxTextAttributes::SetColor(TColor color) { FOwner->FEngine->MergeColor(color); }

TFontStyles TRxTextAttributes::Style() const { return FOwner->FEngine->SelStyle(); }

// Replaces the whole style: the engine writes all four flags, so a style missing from the set is
// switched off.
void TRxTextAttributes::SetStyle(TFontStyles style) { FOwner->FEngine->MergeStyle(style); }

void TRxTextAttributes::Assign(const TPersistent* source)
{
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
    // The face goes before the height, since SetHeight measures with the face it reads back
    // through Name.
    SetName(font->Name());
    SetHeight(font->Height());
    SetColor(font->Color());
    SetStyle(font->Style());
    return;
  }
  if (const auto* attrs = dynamic_cast<const TRxTextAttributes*>(source)) {
    SetName(attrs->Name());
    SetSize(attrs->Size());
    SetColor(attrs->Color());
    SetStyle(attrs->Style());
    return;
  }
  TPersistent::Assign(source);
}

TParaFormat2 TRxParaAttributes::GetAttributes() const { return FOwner->FEngine->SelPara(); }

void TRxParaAttributes::SetAttributes(const TParaFormat2& format) { FOwner->FEngine->SetPara(format); }

TParaAlignment TRxParaAttributes::Alignment() const
{
  switch (GetAttributes().wAlignment) {
    case PFA_RIGHT: return paRightJustify;
    case PFA_CENTER: return paCenter;
    case PFA_JUSTIFY: return paJustify;
    default: return paLeftJustify;
  }
}

void TRxParaAttributes::SetAlignment(TParaAlignment value)
{
  TParaFormat2 p;
  p.dwMask = PFM_ALIGNMENT;
  // Indexed by TParaAlignment, so the order must follow that enum: paCenter is 2 and picks
  // PFA_CENTER.
  static constexpr WORD kAlign[] = {PFA_LEFT, PFA_RIGHT, PFA_CENTER, PFA_JUSTIFY};
  p.wAlignment = kAlign[value];
  SetAttributes(p);
}

int TRxParaAttributes::FirstIndent() const { return GetAttributes().dxStartIndent / 20; }

void TRxParaAttributes::SetFirstIndent(int points)
{
  TParaFormat2 p;
  p.dwMask = PFM_STARTINDENT;
  p.dxStartIndent = points * 20;
  SetAttributes(p);
}

// Relative to the start indent, not to the edge: FirstIndent 20 with LeftIndent -10 puts the
// following lines at 10 points. The division drops a part point, so 30 twips read as 1.
int TRxParaAttributes::LeftIndent() const { return GetAttributes().dxOffset / 20; }

void TRxParaAttributes::SetLeftIndent(int points)
{
  TParaFormat2 p;
  p.dwMask = PFM_OFFSET;
  p.dxOffset = points * 20;
  SetAttributes(p);
}

int TRxParaAttributes::RightIndent() const { return GetAttributes().dxRightIndent / 20; }

void TRxParaAttributes::SetRightIndent(int points)
{
  TParaFormat2 p;
  p.dwMask = PFM_RIGHTINDENT;
  p.dxRightIndent = points * 20;
  SetAttributes(p);
}

void TRxParaAttributes::Assign(const TPersistent* source)
{
  if (const auto* other = dynamic_cast<const TRxParaAttributes*>(source)) {
    TParaFormat2 p = other->GetAttributes();
    // All four fields are named, so the target takes the source's whole paragraph format,
    // including zero indents.
    p.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
    SetAttributes(p);
    return;
  }
  TPersistent::Assign(source);
}
