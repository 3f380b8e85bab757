// Edit masks: parsing, typing under the mask, Text and EditText, validation. What the toolkit
// does for them is behind MaskBinding.h; MaskQt.cpp is that binding.
#include "Mask.h"

#include "ControlsBinding.h"
#include "Forms.h"
#include "MaskBinding.h"

namespace {

// A character counts as a letter only if its upper and lower forms differ, so one without a case
// pair fails L, l, A and a.
bool IsLetter(unsigned char c) { return AnsiUpperChar(c) != AnsiLowerChar(c); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// Makes one TPlace for each character shown; "!", ">" and "<" only set state and take no place.
// "!90:00:00;1;_" gives 8 places, then the ";" at index 9 ends the mask, the save field "1" is at
// 10 and the blank at 12.
void TCustomMaskEdit::Parse(const AnsiString& mask)
{
  FPlaces.clear();
  FSaveLiterals = true;
  FLeadingBlanks = false;
  FBlank = '_';
  // The fields: the mask itself (";" inside it escaped with "\"), then save, then blank.
  std::size_t i = 0;
  int caseMode = 0;
  for (; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == ';') break;
    // Taking the next character here keeps an escaped ";" from ending the mask. A backslash that
    // is the last character has nothing to escape and becomes a literal itself.
    if (c == '\\' && i + 1 < mask.size()) {
      FPlaces.push_back({0, mask[++i], 0});
      continue;
    }
    switch (c) {
      case '!': FLeadingBlanks = true; break;
      case '>':
        if (i + 1 < mask.size() && mask[i + 1] == '<') {
          caseMode = 0;
          ++i;
        } else {
          caseMode = 1;
        }
        break;
      case '<': caseMode = 2; break;
      case '0':
      case '9':
      case '#':
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c': FPlaces.push_back({c, 0, caseMode}); break;
      case '_': FPlaces.push_back({0, ' ', 0}); break;
      default: FPlaces.push_back({0, c, 0}); break;
    }
  }
  if (i < mask.size()) {  // at the first ';'
    const std::size_t save = i + 1;
    const std::size_t semi = mask.find(';', save);
    const AnsiString saveField = mask.substr(save, semi == AnsiString::npos ? AnsiString::npos : semi - save);
    // Only a field starting with "0" drops the literals; an empty one keeps the default, as does a
    // missing blank field.
    if (!saveField.empty()) FSaveLiterals = saveField[0] != '0';
    if (semi != AnsiString::npos && semi + 1 < mask.size()) FBlank = mask[semi + 1];
  }
}

void TCustomMaskEdit::SetEditMask(const AnsiString& mask)
{
  if (mask == FEditMask) return;
  // Read before Parse replaces the places, because TextFromEditor interprets the editor's
  // characters by the places of the current mask.
  const AnsiString text = Text();
  FEditMask = mask;
  Parse(mask);
  // The text so far, shown under the new mask.
  SetEditorText(EditorFromText(text), false);
  TextRulesChanged();
  if (Focused()) CheckCursor();
}

int TCustomMaskEdit::NextEditable(int from) const
{
  for (int i = std::max(from, 0); i < Places(); ++i)
    if (Editable(i)) return i;
  // One past the last place, which SetCaret takes as the end of the text.
  return Places();
}

int TCustomMaskEdit::PrevEditable(int before) const
{
  for (int i = std::min(before, Places()) - 1; i >= 0; --i)
    if (Editable(i)) return i;
  return -1;
}

// False for a literal, whose Kind is 0. The index is not checked here, so callers pass a place
// from 0 to Places() - 1.
bool TCustomMaskEdit::Required(int i) const
{
  const char k = FPlaces[static_cast<std::size_t>(i)].Kind;
  return k == '0' || k == 'L' || k == 'A' || k == 'C';
}

bool TCustomMaskEdit::Accepts(int i, unsigned char c) const
{
  if (!Editable(i)) return false;
  switch (FPlaces[static_cast<std::size_t>(i)].Kind) {
    case '0':
    case '9': return IsDigit(c);
    case '#': return IsDigit(c) || c == '+' || c == '-';
    case 'L':
    case 'l': return IsLetter(c);
    case 'A':
    case 'a': return IsLetter(c) || IsDigit(c);
    case 'C':
    case 'c': return c >= 32;
    default: return false;
  }
}

int TCustomMaskEdit::FirstInvalidPlace(const AnsiString& text) const
{
  for (int i = 0; i < Places(); ++i) {
    if (!Editable(i)) continue;
    // A text shorter than the mask is read as if filled up with blanks. Under "90:00", "_1:2_"
    // passes place 0, which is optional, and fails at place 4, which is required.
    const unsigned char c = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<std::size_t>(i)])
                                                               : static_cast<unsigned char>(FBlank);
    if (c == static_cast<unsigned char>(FBlank)) {
      if (Required(i)) return i;
      continue;
    }
    if (!Accepts(i, c)) return i;
  }
  return -1;
}

// An unfilled place becomes a space rather than being dropped, so later characters keep their
// positions for EditorFromText. Under "90:00", "_1:2_" gives " 1:2 " with literals saved and " 12
// " without.
AnsiString TCustomMaskEdit::TextFromEditor(const AnsiString& editorText) const
{
  if (!IsMasked()) return editorText;
  AnsiString out;
  for (int i = 0; i < Places(); ++i) {
    const char c = i < static_cast<int>(editorText.size()) ? editorText[static_cast<std::size_t>(i)] : FBlank;
    if (!Editable(i)) {
      if (FSaveLiterals) out += FPlaces[static_cast<std::size_t>(i)].Literal;
      continue;
    }
    out += c == FBlank ? ' ' : c;
  }
  return out;
}

AnsiString TCustomMaskEdit::EditorFromText(const AnsiString& text) const
{
  if (!IsMasked()) return text;
  AnsiString out(static_cast<std::size_t>(Places()), FBlank);
  for (int i = 0; i < Places(); ++i)
    if (!Editable(i)) out[static_cast<std::size_t>(i)] = FPlaces[static_cast<std::size_t>(i)].Literal;
  // A space or a character the place does not accept leaves the blank that is already there. Case
  // conversion is not applied here, only in TypeChar.
  auto put = [&](int i, unsigned char c) {
    if (c != ' ' && Accepts(i, c)) out[static_cast<std::size_t>(i)] = static_cast<char>(c);
  };
  if (FSaveLiterals) {
    // Place by place, literals included.
    for (int i = 0; i < Places() && i < static_cast<int>(text.size()); ++i)
      if (Editable(i)) put(i, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
  } else {
    // The typed characters fill the places in order.
    std::size_t k = 0;
    // The index k moves on even when put refuses the character, so one bad character leaves its
    // own place blank without shifting the rest. Under "90:00", " 12 " becomes "_1:2_".
    for (int i = 0; i < Places() && k < text.size(); ++i)
      if (Editable(i)) put(i, static_cast<unsigned char>(text[k++]));
  }
  return out;
}

void TCustomMaskEdit::SetEditText(const AnsiString& text)
{
  if (!IsMasked()) {
    SetText(text);
    return;
  }
  // Cut or padded to exactly one character per place, and the literals are then written over
  // whatever the caller had there. Characters in input places are taken as given, without a call
  // to Accepts.
  AnsiString t = text.substr(0, static_cast<std::size_t>(Places()));
  t.resize(static_cast<std::size_t>(Places()), FBlank);
  for (int i = 0; i < Places(); ++i)
    if (!Editable(i)) t[static_cast<std::size_t>(i)] = FPlaces[static_cast<std::size_t>(i)].Literal;
  SetEditorText(t, false);
  SetModified(false);
}

void TCustomMaskEdit::SetCaret(int place)
{
  if (place >= Places())
    SetSelection(Places(), 0);
  else
    SetSelection(std::max(place, 0), -1);  // the place's character selected, the caret before it
}

void TCustomMaskEdit::CheckCursor()
{
  // A selection of one character is how SetCaret shows the caret, so only a longer one is the
  // user's own and is left alone.
  if (!IsMasked() || SelLength() > 1) return;
  SetCaret(NextEditable(SelStart()));
}

void TCustomMaskEdit::EditorClicked()
{
  if (IsMasked()) CheckCursor();
}

// Shifts what was typed in a field to its right end. Under "!90:00", "1_:__" with the literal at 2
// has one blank, so place 0 is blanked and place 1 gets "1", giving "_1:__". The work is done on a
// copy, so text is unchanged when the result is false.
bool TCustomMaskEdit::MoveFieldToEnd(int literal, AnsiString& text) const
{
  // The field is the run of input places right before the literal.
  int start = literal;
  while (start > 0 && Editable(start - 1)) --start;
  if (start == literal) return false;
  AnsiString typed;
  for (int i = start; i < literal; ++i)
    if (text[static_cast<std::size_t>(i)] != FBlank) typed += text[static_cast<std::size_t>(i)];
  const int blanks = literal - start - static_cast<int>(typed.size());
  if (blanks == 0 || typed.empty()) return false;
  AnsiString moved = text;
  for (int i = start; i < literal; ++i) {
    const int k = i - start - blanks;
    if (k < 0) {
      // Moving would leave a required place unfilled: under "!00:00" the same "1_:__" stays as it
      // is.
      if (Required(i)) return false;
      moved[static_cast<std::size_t>(i)] = FBlank;
    } else {
      const auto c = static_cast<unsigned char>(typed[static_cast<std::size_t>(k)]);
      if (!Accepts(i, c)) return false;
      moved[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
  }
  text = moved;
  return true;
}

// Tries the character as input for the next input place first, and only then as a literal to jump
// to. A "-" at a "#" place is therefore entered as a sign even if a "-" literal follows. A
// character that fits neither way is dropped and changes nothing.
void TCustomMaskEdit::TypeChar(unsigned char c)
{
  if (ReadOnly()) return;
  AnsiString text = EditorText();
  const int start = std::min(SelStart(), Places());
  const int length = SelLength();
  const int place = NextEditable(start);
  // Called only once the character is known to be used, so a refused key does not wipe the
  // selection.
  const auto blankSelection = [&] {
    if (length <= 1) return;
    for (int i = start; i < start + length && i < Places(); ++i)
      if (Editable(i)) text[static_cast<std::size_t>(i)] = FBlank;
  };
  // A space clears an optional place. At C and c places it is a character in its own right, which
  // Accepts allows, so it is stored as a space and not as the blank.
  const bool blankOk = c == ' ' && place < Places() && !Required(place) &&
                       FPlaces[static_cast<std::size_t>(place)].Kind != 'C' &&
                       FPlaces[static_cast<std::size_t>(place)].Kind != 'c';
  if (place < Places() && (Accepts(place, c) || blankOk)) {
    blankSelection();
    unsigned char v = c;
    const int cs = FPlaces[static_cast<std::size_t>(place)].Case;
    if (cs == 1) v = AnsiUpperChar(v);
    if (cs == 2) v = AnsiLowerChar(v);
    text[static_cast<std::size_t>(place)] = blankOk ? FBlank : static_cast<char>(v);
    SetEditorText(text, true);
    SetCaret(NextEditable(place + 1));
    return;
  }
  // Typing a literal that comes next moves on past it.
  for (int i = start; i < Places(); ++i) {
    if (Editable(i)) continue;
    if (static_cast<unsigned char>(FPlaces[static_cast<std::size_t>(i)].Literal) != c) continue;
    // The selection is blanked before the field is moved, so that MoveFieldToEnd shifts only the
    // characters that remain.
    blankSelection();
    if (FLeadingBlanks) MoveFieldToEnd(i, text);
    SetEditorText(text, true);
    SetCaret(NextEditable(i + 1));
    return;
  }
}

// Blanks the input places in the range and keeps the literals. Nothing closes up from the right,
// since each character belongs to its place.
void TCustomMaskEdit::BlankRange(int start, int length, int caret)
{
  if (ReadOnly()) return;
  AnsiString text = EditorText();
  for (int i = std::max(start, 0); i < start + length && i < Places(); ++i)
    if (Editable(i)) text[static_cast<std::size_t>(i)] = FBlank;
  SetEditorText(text, true);
  SetCaret(caret);
}

// Pasting acts like typing, with the caret moving after each character used. Under "90:00",
// "12:34" fills places 0 and 1, the caret is already past the ":", which is then ignored, and "34"
// fills the rest; "1:23" jumps at the ":" and gives "1_:23".
void TCustomMaskEdit::PasteText(const AnsiString& text)
{
  for (char c : text) TypeChar(static_cast<unsigned char>(c));
}

// True means the key is used up here; false lets DefaultHandler pass it on to the plain edit.
bool TCustomMaskEdit::HandleKey(Word key)
{
  const TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
  const bool shifted = shift.Contains(ssShift);
  const int start = SelStart(), length = SelLength();
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
      if (shifted) return false;  // the editor extends the selection
      if (key == VK_LEFT) {
        const int p = PrevEditable(start);
        SetCaret(p < 0 ? NextEditable(0) : p);
      } else if (key == VK_RIGHT) {
        // A longer selection is left at its right end; otherwise the step is from the caret's own
        // place.
        SetCaret(NextEditable(length > 1 ? start + length : start + 1));
      } else if (key == VK_HOME) {
        SetCaret(NextEditable(0));
      } else {
        // Just after the last input place, which may be before a closing literal; 0 if the mask
        // has no input places.
        SetCaret(PrevEditable(Places()) + 1);
      }
      return true;
    case VK_DELETE:
      if (shifted) {
        HandleChar(0x18);  // Shift+Del cuts
        return true;
      }
      if (length > 1)
        BlankRange(start, length, start);
      else if (Editable(start))
        BlankRange(start, 1, start);
      return true;
    case VK_INSERT:
      if (shifted)
        HandleChar(0x16);
      else if (shift.Contains(ssCtrl))
        HandleChar(0x03);
      return true;
    default: return true;  // nothing else of the editor's own keys applies under a mask
  }
}

void TCustomMaskEdit::HandleChar(unsigned char c)
{
  const TShiftState shift = CurrentShiftState();
  // Ctrl with a letter (where the keyboard does not make the control character itself).
  if (c >= 32 && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    // Masking with 0x1F is meaningful only for ASCII letters: "C" is 0x43 and gives 0x03, copy,
    // but 0xC3 would give 0x03 as well. Ctrl with Alt is let through above because AltGr reports
    // both.
    if (!IsLetter(c) || c > 127) return;
    c = static_cast<unsigned char>(AnsiUpperChar(c) & 0x1F);
  }
  const int start = SelStart(), length = SelLength();
  switch (c) {
    case 0x08: {  // Backspace
      if (length > 1) {
        BlankRange(start, length, start);
      } else {
        // Steps back over literals: under "90:00" with the caret at 3, place 1 is blanked and gets
        // the caret.
        const int p = PrevEditable(start);
        if (p >= 0) BlankRange(p, 1, p);
      }
      return;
    }
    case '\r': ValidateEdit(); return;
    case 0x1B:  // Esc: back to what the edit held when it was entered
      if (Modified() && EditorText() != FOldValue) {
        SetEditorText(FOldValue, false);
        SetModified(false);
        SetCaret(NextEditable(0));
      }
      return;
    case 0x01: SelectAll(); return;
    case 0x03:
      if (length > 0) SetClipboardText(SelText());
      return;
    case 0x18:
      if (length > 0 && !ReadOnly()) {
        SetClipboardText(SelText());
        BlankRange(start, length, start);
      }
      return;
    case 0x16: PasteText(ClipboardText()); return;
    default:
      if (c >= 32) TypeChar(c);
      return;
  }
}

void TCustomMaskEdit::DefaultHandler(TMessage& m)
{
  if (IsMasked()) {
    switch (m.Msg) {
      case WM_KEYDOWN:
        if (HandleKey(static_cast<Word>(m.WParam))) return;
        break;
      case WM_CHAR:
        HandleChar(static_cast<unsigned char>(m.WParam));
        return;
      default: break;
    }
  }
  TCustomEdit::DefaultHandler(m);
}

void TCustomMaskEdit::Dispatch(TMessage& m)
{
  if (!IsMasked()) {
    TCustomEdit::Dispatch(m);
    return;
  }
  switch (m.Msg) {
    case CM_ENTER:
      // Back after a failed validation: the edit was never left as far as its user knows.
      if (!FReEnter) {
        // The value Esc restores. It is not taken again when the focus returns after a refusal, or
        // Esc would bring back the refused input; the base class does not see that return either.
        FOldValue = EditorText();
        TCustomEdit::Dispatch(m);
      }
      FReEnter = false;
      CheckCursor();
      return;
    case CM_EXIT:
      // An unchanged count means the user has pressed nothing since the refusal. A new key or
      // mouse press changes it, and leaving is then validated afresh.
      if (FRefused && InputSerial(this) == FRefusedInput) {
        // The same attempt to leave that was refused (the focus change goes on after the
        // focus came back): it stays refused, without a second report.
        FReEnter = true;
        if (Focused()) {
          if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this, LayerKey());
        } else if (CanFocus()) {
          SetFocus();
        }
        // Cleared here too, as CM_ENTER may not have come, and a later real entry must record its
        // old value.
        FReEnter = false;
        return;
      }
      // Cleared first because ValidateEdit sets it again on failure. If ValidateError throws, the
      // base class does not get CM_EXIT.
      FRefused = false;
      ValidateEdit();
      TCustomEdit::Dispatch(m);
      return;
    default: TCustomEdit::Dispatch(m); return;
  }
}

void TCustomMaskEdit::ValidateEdit()
{
  // Text that was set by the program and not modified since is not checked.
  if (!IsMasked() || !Modified()) return;
  const int place = FirstInvalidPlace(EditorText());
  if (place < 0) return;
  if (!ComponentState().Contains(csDesigning) && CanFocus()) {
    // Set before SetFocus, since the CM_ENTER and CM_EXIT handling in Dispatch reads these fields
    // while the focus moves.
    FReEnter = true;
    FRefused = true;
    FRefusedInput = InputSerial(this);
    SetFocus();
  }
  // The caret is placed before the report, because ValidateError normally throws and nothing after
  // it would run.
  SetCaret(place);
  ValidateError();
}

void TCustomMaskEdit::ValidateError()
{
  WarningBeep();
  throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}
