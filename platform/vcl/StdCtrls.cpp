// The rules of the labels, the edits and the push buttons. An edit's text lives in a toolkit
// editor behind the seam of StdCtrlsBinding.h; StdCtrlsQt.cpp holds the editors.
#include "StdCtrls.h"

#include <algorithm>

#include "ControlsBinding.h"
#include "Forms.h"
#include "StdCtrlsBinding.h"

// ---- TSizeConstraints ---------------------------------------------------------------------------

void TSizeConstraints::Changed()
{
  if (OnChange) OnChange(this);
}

// Zero means no limit, and a negative value is taken as zero. A minimum above a set maximum pulls
// the maximum up with it: with a maximum of 100, setting 120 leaves both at 120, so the last value
// set wins.
void TSizeConstraints::SetMinWidth(int v)
{
  v = std::max(v, 0);
  if (v == FMinWidth) return;
  FMinWidth = v;
  if (FMaxWidth > 0 && FMaxWidth < v) FMaxWidth = v;
  Changed();
}

// The mirror of SetMinWidth: a maximum below the minimum pulls the minimum down, while a maximum
// of 0 lifts the limit and leaves the minimum alone.
void TSizeConstraints::SetMaxWidth(int v)
{
  v = std::max(v, 0);
  if (v == FMaxWidth) return;
  FMaxWidth = v;
  if (v > 0 && FMinWidth > v) FMinWidth = v;
  Changed();
}

void TSizeConstraints::SetMinHeight(int v)
{
  v = std::max(v, 0);
  if (v == FMinHeight) return;
  FMinHeight = v;
  if (FMaxHeight > 0 && FMaxHeight < v) FMaxHeight = v;
  Changed();
}

void TSizeConstraints::SetMaxHeight(int v)
{
  v = std::max(v, 0);
  if (v == FMaxHeight) return;
  FMaxHeight = v;
  if (v > 0 && FMinHeight > v) FMinHeight = v;
  Changed();
}

// Clamps the size in place; a limit of 0 leaves that side free. The minimum is applied after the
// maximum, so it would win if the two ever disagreed.
void TSizeConstraints::Apply(int& width, int& height) const
{
  if (FMaxWidth > 0) width = std::min(width, FMaxWidth);
  if (FMinWidth > 0) width = std::max(width, FMinWidth);
  if (FMaxHeight > 0) height = std::min(height, FMaxHeight);
  if (FMinHeight > 0) height = std::max(height, FMinHeight);
}

void TSizeConstraints::Assign(const TPersistent* source)
{
  const auto* other = dynamic_cast<const TSizeConstraints*>(source);
  // A null source fails the cast as well, so it also goes to the base class.
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Copied straight into the fields: the setters would adjust one limit to the other halfway
  // through and call OnChange several times instead of once.
  FMinWidth = other->FMinWidth;
  FMaxWidth = other->FMaxWidth;
  FMinHeight = other->FMinHeight;
  FMaxHeight = other->FMaxHeight;
  Changed();
}

// ---- TCustomLabel -------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner), FConstraints(std::make_unique<TSizeConstraints>())
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
  // Setting the present bounds again sends them through SetBounds, which clamps them to the new
  // limits.
  FConstraints->OnChange = [this](TObject*) { SetBounds(Left(), Top(), Width(), Height()); };
  SetBounds(0, 0, 65, 17);
}

TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      AdjustBounds();
      break;
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(m);
      AdjustBounds();
      break;
    default: TGraphicControl::Dispatch(m); break;
  }
}

void TCustomLabel::SetBounds(int left, int top, int width, int height)
{
  // Clamping here gives AdjustBounds, the constraints' handler and a direct caller the same
  // limited size.
  if (FConstraints) FConstraints->Apply(width, height);
  TGraphicControl::SetBounds(left, top, width, height);
}

void TCustomLabel::Loaded()
{
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while csLoading is set, so the measuring skipped during loading is
  // made up for here, after the base class has finished its part.
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value)
{
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

// Turning it on fits the label to its text at once; turning it off keeps the present size, since
// AdjustBounds then returns early.
void TCustomLabel::SetAutoSize(bool value)
{
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
  if (value == FWordWrap) return;
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

// There is no separate field: a label is transparent exactly when csOpaque is missing from its
// control style, and SetTransparent edits that style.
bool TCustomLabel::Transparent() const { return !ControlStyle().Contains(csOpaque); }

void TCustomLabel::SetTransparent(bool value)
{
  if (value == Transparent()) return;
  if (value)
    SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
  else
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* value)
{
  if (value == FFocusControl) return;
  // The free notification follows the pointer: the old control's is dropped and the new one's
  // asked for, so that Notification can clear FFocusControl before it dangles.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (value) value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

AnsiString TCustomLabel::GetLabelText() const { return Caption(); }

// Serves both measuring and drawing, so the two agree on text, font and flags. With DT_CALCRECT,
// DrawText paints nothing and writes the needed size into rect.
void TCustomLabel::DoDrawText(TRect& rect, UINT flags)
{
  AnsiString text = GetLabelText();
  // An empty caption still measures one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  // Without this flag DrawText swallows an '&' and underlines the character after it; with it the
  // '&' is shown as typed.
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  // Disabled text looks engraved: a light copy one pixel right and down, then the dark text over
  // it. Measuring skips this, so the extra pixel is not part of the size.
  if (!Enabled() && !(flags & DT_CALCRECT)) {
    TRect shifted(rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1);
    canvas->Font()->SetColor(clBtnHighlight);
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &shifted, flags);
    canvas->Font()->SetColor(clBtnShadow);
  }
  DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

void TCustomLabel::Paint()
{
  TCanvas* canvas = Canvas();
  TRect rect = ClientRect();
  if (!Transparent()) {
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  // A clear brush keeps the text from painting a box behind its letters, which matters most for a
  // transparent label.
  canvas->Brush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
  if (FAlignment == taRightJustify)
    flags |= DT_RIGHT;
  else if (FAlignment == taCenter)
    flags |= DT_CENTER;
  if (FLayout != tlTop) {
    // DrawText places only single lines vertically, so the text is measured first and the
    // rectangle moved. In a label 40 high with text 16 high, tlBottom moves it by 24 and the
    // centred layout by 12. Text taller than the label gives a negative offset and sticks out at
    // the top.
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    const int offset = FLayout == tlBottom ? Height() - calc.Bottom : (Height() - calc.Bottom) / 2;
    rect.Top += offset;
    rect.Bottom += offset;
  }
  DoDrawText(rect, flags);
}

// Fits the label to its text if AutoSize is on. It waits while the component is loading and does
// nothing while it is being destroyed.
void TCustomLabel::AdjustBounds()
{
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // With word wrap the present width is where lines break and the height follows from it; without
  // it the measured width replaces the present one.
  TRect rect = ClientRect();
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
  int w = rect.Right, h = rect.Bottom;
  // The limits are applied before the left edge is worked out, because that needs the final width.
  // A right-aligned label at 10, 100 wide, that shrinks to 60 moves to 50, and its right edge
  // stays at 110.
  FConstraints->Apply(w, h);
  int x = Left();
  // A right-aligned label keeps its right edge.
  if (FAlignment == taRightJustify) x += Width() - w;
  SetBounds(x, Top(), w, h);
}

// ---- TCustomEdit --------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque} - TControlStyle{csSetCaption});
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // Starts with a one-line editor; ApplyParams swaps it if the window style asks for several
  // lines.
  MakeEngine(false);
  SetBounds(0, 0, 121, 21);
}

TCustomEdit::~TCustomEdit()
{
  // The editor is detached and destroyed here, in the body, while the other members of the edit
  // still exist.
  if (FEngine) FEngine->Detach();
  FEngine.reset();
}

// Makes the editor, or replaces it when the edit changes between one line and several. Text,
// selection, read-only state and focus are carried over; alignment, password character and word
// wrap are not, and ApplyParams sets them right after a swap.
void TCustomEdit::MakeEngine(bool multiLine)
{
  std::unique_ptr<TEditEngine> old = std::move(FEngine);
  AnsiString text;
  int selStart = 0, selLength = 0;
  bool hadFocus = false;
  if (old) {
    old->Detach();
    text = old->Text();
    selStart = old->SelStart();
    selLength = old->SelLength();
    hadFocus = old->HasFocus();
  }
  FEngine = TEditEngine::Make(this, multiLine);
  // FSettingText is above zero while the edit itself, not the user, changes the editor. As a count
  // rather than a flag, it allows such spans to nest.
  ++FSettingText;
  FEngine->SetText(text);
  --FSettingText;
  FEngine->SetSelection(selStart, selLength);
  FEngine->SetReadOnly(FReadOnly);
  ApplyFont();
  ApplyLook();
  if (old) {
    // The new editor takes the focus before the old one goes, so it never lands elsewhere.
    if (hadFocus) FEngine->TakeFocus();
    old->Retire();
  }
}

// The style bits are not used up here: ApplyParams turns them into editor settings. A class that
// adds ES_MULTILINE gets a multi-line editor, and one that removes ES_AUTOHSCROLL gets word wrap.
void TCustomEdit::CreateParams(TCreateParams& params)
{
  TWinControl::CreateParams(params);
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  switch (FAlignment) {
    case taRightJustify: params.Style |= ES_RIGHT; break;
    case taCenter: params.Style |= ES_CENTER; break;
    default: break;
  }
  if (FReadOnly) params.Style |= ES_READONLY;
  if (FPasswordChar) params.Style |= ES_PASSWORD;
  if (FCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
}

void TCustomEdit::CreateHandle()
{
  const bool had = HandleAllocated();
  TWinControl::CreateHandle();
  // The style is applied only by the call that really made the handle, not when one existed before
  // or none could be made.
  if (had || !HandleAllocated()) return;
  TCreateParams params;
  CreateParams(params);
  ApplyParams(params);
}

// The handle is kept; only the style is worked out again and passed to the editor. Before there is
// a handle nothing needs doing, since CreateHandle applies the style then.
void TCustomEdit::RecreateWnd()
{
  if (!HandleAllocated()) return;
  TCreateParams params;
  CreateParams(params);
  ApplyParams(params);
}

void TCustomEdit::ApplyParams(const TCreateParams& params)
{
  // Kept because Filtered also obeys the case bits of the style, which may be set without
  // CharCase.
  FStyle = params.Style;
  const bool multi = (params.Style & ES_MULTILINE) != 0;
  // This has to come before the settings below, which would otherwise go to the editor about to be
  // replaced.
  if (multi != FEngine->MultiLine()) MakeEngine(multi);
  TAlignment a = taLeftJustify;
  if (params.Style & ES_RIGHT)
    a = taRightJustify;
  else if (params.Style & ES_CENTER)
    a = taCenter;
  FEngine->SetAlignment(a);
  FEngine->SetReadOnly(FReadOnly || (params.Style & ES_READONLY));
  // The property's own character wins; the style bit alone gives '*'.
  FEngine->SetPasswordChar(FPasswordChar ? FPasswordChar : ((params.Style & ES_PASSWORD) ? '*' : 0));
  FEngine->SetWordWrap((params.Style & ES_AUTOHSCROLL) == 0);
  ApplyLook();
}

bool TCustomEdit::IsMultiLine() const { return FEngine && FEngine->MultiLine(); }

void TCustomEdit::ApplyFont()
{
  FEngine->ApplyFont(*Font());
}

void TCustomEdit::ApplyLook()
{
  // There is no editor until the constructor reaches MakeEngine, so a repaint asked for earlier is
  // dropped here.
  if (!FEngine) return;
  FEngine->ApplyLook(EditColor(), Font()->Color(), FrameWidth());
}

void TCustomEdit::Invalidate()
{
  TWinControl::Invalidate();
  ApplyLook();
}

int TCustomEdit::FrameWidth() const { return FBorderStyle == bsSingle ? 1 : 0; }

void TCustomEdit::PaintFrame(TCanvas* canvas, const TRect& bounds)
{
  if (FBorderStyle != bsSingle) return;
  canvas->Brush()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FrameRect(bounds);
}

void TCustomEdit::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Only a multi-line edit asks for all keys, so that Enter can break a line; in a one-line
      // edit such keys are left to the dialog.
      m.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (IsMultiLine() ? DLGC_WANTALLKEYS : 0);
      return;
    case CM_FONTCHANGED:
      // The base class goes first, so that the editor is given the font as it stands after the
      // message is handled.
      TWinControl::Dispatch(m);
      ApplyFont();
      ApplyLook();
      return;
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_SYSCOLORCHANGE:
      TWinControl::Dispatch(m);
      ApplyLook();
      return;
    default: TWinControl::Dispatch(m); return;
  }
}

// Turns typed or pasted text into what may be inserted: first the case, then the cut to one line,
// then the length limit. An empty result means nothing of it fits or is left.
AnsiString TCustomEdit::Filtered(const AnsiString& typed) const
{
  AnsiString t = typed;
  if (FCharCase == ecUpperCase || (FStyle & ES_UPPERCASE))
    t = AnsiUpperCase(t);
  else if (FCharCase == ecLowerCase || (FStyle & ES_LOWERCASE))
    t = AnsiLowerCase(t);
  if (!IsMultiLine()) {
    // One line: a pasted text ends at its first line break.
    const auto cut = t.find_first_of("\r\n");
    if (cut != AnsiString::npos) t.erase(cut);
  }
  if (FMaxLength > 0) {
    // Selected text will be replaced, so its length counts as free room. With MaxLength 10, 8
    // characters present and 3 of them selected, the room is 5, and a pasted "abcdefg" becomes
    // "abcde".
    const int room = FMaxLength - static_cast<int>(EditorText().size()) + SelLength();
    if (room <= 0)
      t.clear();
    else if (static_cast<int>(t.size()) > room)
      t.erase(static_cast<std::size_t>(room));
  }
  return t;
}

void TCustomEdit::DefaultHandler(TMessage& m)
{
  if (m.Msg == WM_CHAR && FEngine) {
    auto c = static_cast<unsigned char>(m.WParam);
    // Control characters below 32, such as Backspace, skip the filter and go on to the base class.
    // The unsigned type keeps characters above 127 from looking negative.
    const bool typing = c >= 32 || (c == '\r' && IsMultiLine());
    if (typing && !FReadOnly) {
      if (c >= 32) {
        const AnsiString t = Filtered(AnsiString(1, static_cast<char>(c)));
        if (t.empty()) return;  // no room left
        // The message goes on with the filtered character, so a typed 'a' arrives as 'A' under
        // ecUpperCase.
        m.WParam = static_cast<unsigned char>(t[0]);
      } else if (FMaxLength > 0 && static_cast<int>(EditorText().size()) - SelLength() + 2 > FMaxLength) {
        // A line break takes two characters, CR and LF. With MaxLength 10, 9 characters and no
        // selection, 9 + 2 is over the limit and Enter is swallowed.
        return;
      }
    }
  }
  TWinControl::DefaultHandler(m);
}

void TCustomEdit::DoEnter()
{
  // Entered by the keyboard or from code (not by a click), a one-line edit selects its text.
  const bool clicked = FEngine && FEngine->FocusedByClick();
  if (FAutoSelect && !IsMultiLine() && !clicked) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change()
{
  if (OnChange) OnChange(this);
}

void TCustomEdit::EngineChanged()
{
  if (!FEngine) return;
  // The base class's SetText only stores the text. The edit's own SetText would write it back to
  // the editor and clear FModified.
  TControl::SetText(TextFromEditor(EditorText()));
  Change();
}

AnsiString TCustomEdit::EditorText() const { return FEngine ? FEngine->Text() : AnsiString(); }

void TCustomEdit::SetEditorText(const AnsiString& text, bool byUser)
{
  if (!FEngine || text == EditorText()) return;
  // Read before the text is replaced, since setting it can move the selection.
  const int start = SelStart(), length = SelLength();
  ++FSettingText;
  FEngine->SetText(text);
  // The caret stays where it was when the user's edit is made for them, and goes to the
  // start when the text is set from outside, as on Windows.
  if (byUser)
    FEngine->SetSelection(start, length);
  else
    FEngine->SetSelection(0, 0);
  --FSettingText;
  // Set before EngineChanged, so an OnChange handler already sees the right value.
  FModified = byUser;
  EngineChanged();
}

// Derives the control's text again from an unchanged editor text, for when the conversion in
// TextFromEditor has changed. OnChange is not called.
void TCustomEdit::TextRulesChanged() { TControl::SetText(TextFromEditor(EditorText())); }

// Converts the case, then maps the text to its editor form. MaxLength is not applied here;
// Filtered does that for typed and pasted text.
void TCustomEdit::SetText(const AnsiString& text)
{
  AnsiString t = text;
  if (FCharCase == ecUpperCase)
    t = AnsiUpperCase(t);
  else if (FCharCase == ecLowerCase)
    t = AnsiLowerCase(t);
  const AnsiString editor = EditorFromText(t);
  FModified = false;
  // Different texts can have the same editor form, so the stored text is still refreshed, but the
  // caret stays and OnChange is not called.
  if (editor == EditorText()) {
    TControl::SetText(TextFromEditor(editor));
    return;
  }
  ++FSettingText;
  FEngine->SetText(editor);
  FEngine->SetSelection(0, 0);  // as on Windows: the caret at the start
  --FSettingText;
  EngineChanged();
}

void TCustomEdit::SetSelection(int start, int length)
{
  if (FEngine) FEngine->SetSelection(start, length);
}

int TCustomEdit::CaretPosition() const { return FEngine ? FEngine->Cursor() : 0; }

void TCustomEdit::SetAlignment(TAlignment value)
{
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value)
{
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  Perform(CM_BORDERCHANGED, 0, 0);
  ApplyLook();
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
  if (value == FCharCase) return;
  FCharCase = value;
  // Done before the text is converted, so that FStyle no longer holds the old case bit. Going back
  // to ecNormal leaves the text as it was converted.
  RecreateWnd();
  if (value != ecNormal) SetText(Text());
}

void TCustomEdit::SetHideSelection(bool value)
{
  if (value == FHideSelection) return;
  FHideSelection = value;
  RecreateWnd();
}

// A text already longer than the new limit is kept; zero or less means no limit.
void TCustomEdit::SetMaxLength(int value) { FMaxLength = std::max(value, 0); }

void TCustomEdit::SetPasswordChar(char value)
{
  if (value == FPasswordChar) return;
  FPasswordChar = value;
  if (FEngine) FEngine->SetPasswordChar(value);
  ApplyLook();
}

void TCustomEdit::SetReadOnly(bool value)
{
  if (value == FReadOnly) return;
  FReadOnly = value;
  if (FEngine) FEngine->SetReadOnly(value);
}

int TCustomEdit::SelStart() const { return FEngine ? FEngine->SelStart() : 0; }
int TCustomEdit::SelLength() const { return FEngine ? FEngine->SelLength() : 0; }

// Setting the start drops the selection, so a caller selecting a range sets SelStart first and
// SelLength after it.
void TCustomEdit::SetSelStart(int value)
{
  if (FEngine) FEngine->SetSelection(value, 0);
}

void TCustomEdit::SetSelLength(int value)
{
  if (FEngine) FEngine->SetSelection(SelStart(), std::max(value, 0));
}

AnsiString TCustomEdit::SelText() const
{
  const AnsiString t = EditorText();
  // The start is held between 0 and the text's size; at the size itself the result is empty.
  const auto s = static_cast<std::size_t>(std::clamp(SelStart(), 0, static_cast<int>(t.size())));
  return t.substr(s, static_cast<std::size_t>(std::max(SelLength(), 0)));
}

void TCustomEdit::SetSelText(const AnsiString& value)
{
  if (!FEngine) return;
  const AnsiString before = EditorText();
  ++FSettingText;
  FEngine->Insert(value);
  --FSettingText;
  // Replacing a selection with the same text is no change, so OnChange is not called for it.
  if (EditorText() != before) EngineChanged();
}

void TCustomEdit::SelectAll()
{
  if (FEngine) FEngine->SetSelection(0, static_cast<int>(EditorText().size()));
}

void TCustomEdit::ClearSelection()
{
  if (SelLength() > 0) SetSelText(AnsiString());
}

void TCustomEdit::Clear() { SetText(AnsiString()); }

AnsiString TCustomEdit::ClipboardText()
{
  return ClipboardAnsiText();
}

void TCustomEdit::SetClipboardText(const AnsiString& text)
{
  SetClipboardAnsiText(text);
}

void TCustomEdit::CopyToClipboard()
{
  // Masked text must not become readable through the clipboard; CutToClipboard refuses for the
  // same reason.
  if (FPasswordChar) return;
  if (SelLength() > 0) SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard()
{
  if (FPasswordChar || FReadOnly || SelLength() == 0) return;
  CopyToClipboard();
  const AnsiString before = EditorText();
  ClearSelection();
  // SetSelText, which removes the selection, leaves FModified alone, so a cut by the user is
  // recorded here.
  if (EditorText() != before) FModified = true;
}

void TCustomEdit::PasteFromClipboard()
{
  if (FReadOnly || !FEngine) return;
  const AnsiString t = Filtered(ClipboardText());
  if (t.empty() && SelLength() == 0) return;
  const AnsiString before = EditorText();
  ++FSettingText;
  FEngine->Insert(t);
  --FSettingText;
  if (EditorText() != before) {
    FModified = true;
    EngineChanged();
  }
}

bool TCustomEdit::CanUndo() const { return FEngine && FEngine->CanUndo(); }

void TCustomEdit::Undo()
{
  if (!FEngine) return;
  // The text is compared before and after, so an undo that alters nothing does not call OnChange.
  const AnsiString before = EditorText();
  ++FSettingText;
  FEngine->Undo();
  --FSettingText;
  if (EditorText() != before) EngineChanged();
}

void TCustomEdit::ClearUndo()
{
  if (!FEngine) return;
  ++FSettingText;
  FEngine->ClearUndo();
  --FSettingText;
}

// ---- Push buttons -------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
}

TButtonControl::~TButtonControl() = default;

void TButtonControl::Dispatch(TMessage& m)
{
  if (m.Msg != WM_PAINT) {
    TWinControl::Dispatch(m);
    return;
  }
  // WM_PAINT does not reach the base class: the button is drawn by Paint on its own canvas.
  PaintOnCanvas(FCanvas.get(), SurfaceDCOf(this), m, [this] { Paint(); });
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
  // The click comes from the button's own press and release, not from TControl's.
  SetControlStyle(ControlStyle() - TControlStyle{csClickEvents, csDoubleClicks});
  SetColor(clBtnFace);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value)
{
  if (value == FDefault) return;
  FDefault = value;
  Invalidate();
}

// Tells whether Enter would press this button. A focused button takes that role from the default
// one: with the focus on another TButton this returns false even if Default is set, but with the
// focus on an edit the default button is active.
bool TButton::Active() const
{
  TCustomForm* form = GetParentForm(this);
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  if (focused == this) return true;
  return FDefault && !dynamic_cast<TButton*>(focused);
}

// A button that cannot take the focus ignores its keys. The result tells Dispatch whether to mark
// the key as handled.
bool TButton::DialogKey(Word key)
{
  if (!CanFocus()) return false;
  if ((key == VK_RETURN && Active()) || (key == VK_ESCAPE && FCancel)) {
    Click();
    return true;
  }
  return false;
}

void TButton::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case CM_DIALOGKEY: {
      // Mouse buttons are left out of the check: only a held Shift, Ctrl or Alt stops Enter or
      // Escape from clicking.
      const TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
      if (shift.Empty() && DialogKey(static_cast<Word>(m.WParam))) m.Result = 1;
      return;
    }
    case WM_GETDLGCODE: m.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TButtonControl::Dispatch(m);
      if (m.Msg == WM_KILLFOCUS) {
        // The release of Space will go to another control, so the key press is forgotten and the
        // button comes up without a click.
        FSpace.Down = false;
        SetPressed(false);
      }
      // Gaining or losing the focus changes Active, and with it the frame.
      Invalidate();
      return;
    default: TButtonControl::Dispatch(m); return;
  }
}

void TButton::Click()
{
  // The form's result is set before the click handler runs, so the handler can still change it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::SetPressed(bool value)
{
  // MouseMove calls this for each move while the button is held, so an unchanged state must not
  // repaint.
  if (value == FPressed) return;
  FPressed = value;
  Repaint();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  if (button == mbLeft) {
    // Like the system's buttons, a press takes the focus.
    if (CanFocus() && !Focused()) SetFocus();
    FMouseDown = true;
    SetPressed(true);
  }
  TButtonControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y)
{
  // Dragging off the button lets it up and dragging back presses it again; MouseUp clicks only if
  // the release is inside.
  if (FMouseDown) SetPressed(ClientRect().Contains(TPoint(x, y)));
  TButtonControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  // Worked out before FMouseDown is cleared below; the click itself waits until the button's state
  // and the base class are done.
  const bool clicked = button == mbLeft && FMouseDown && ClientRect().Contains(TPoint(x, y));
  if (button == mbLeft) {
    FMouseDown = false;
    // A button still held by Space stays down when the mouse lets go; KeyUp does the same the
    // other way round.
    SetPressed(FSpace.Down);
  }
  TButtonControl::MouseUp(button, shift, x, y);
  if (clicked) Click();
}

void TButton::KeyDown(Word& key, TShiftState shift)
{
  // The base class goes first because key is passed by reference: a key changed there is what the
  // Space check sees.
  TButtonControl::KeyDown(key, shift);
  if (FSpace.KeyDown(key)) {
    SetPressed(true);
  }
}

void TButton::KeyUp(Word& key, TShiftState shift)
{
  TButtonControl::KeyUp(key, shift);
  if (FSpace.KeyUp(key)) {
    SetPressed(FMouseDown);
    Click();
  }
}

void TButton::Paint()
{
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // Flat: one frame line, two (darker) for the button Enter would press.
  c->Brush()->SetColor(Enabled() && (Active() || FPressed) ? clWindowFrame : clBtnShadow);
  c->FrameRect(r);
  // The second line lies one pixel inside the first: on a 75 by 25 button it runs from 1,1 to
  // 74,24.
  if (Enabled() && Active()) c->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  TRect text = r;
  // The caption moves one pixel right and down, so the button looks pushed in.
  if (FPressed) {
    text.Left += 1;
    text.Top += 1;
    text.Right += 1;
    text.Bottom += 1;
  }
  c->SetFont(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  const AnsiString caption = Caption();
  // DT_VCENTER has an effect only together with DT_SINGLELINE. Prefixes stay on, so an '&'
  // underlines the letter after it.
  DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
