// Edits under an edit mask.
//
// EditMask is "mask;save;blank", as "!90:00:00;1;_":
//   mask characters   0 digit, required     9 digit, optional     # digit or sign, optional
//                     L letter, required    l letter, optional
//                     A letter or digit, required                 a ... optional
//                     C any character, required                   c ... optional
//   ! (anywhere): optional characters are shown as leading blanks (typing the next literal
//   moves what was typed in a field to its end); > upper case from here, < lower case,
//   <> neither; \x makes x a literal; "_" in the mask is a literal blank; anything else is a
//   literal, which the caret skips.
//   save: 1 (or left out): Text keeps the literals; 0: Text is the typed characters only.
//   blank: the character EditText shows in unfilled places (default '_'); Text has blanks.
// EditText is what the edit shows, one character per place of the mask. Typing overwrites
// the place at the caret (shown as that one character selected) and moves on to the next
// place that takes input; Backspace and Delete blank places; Esc takes back the changes made
// since the edit was entered.
// Leaving the edit, or Enter reaching it, with changed input that the mask does not accept
// (ValidateEdit): the focus goes back to the edit, the caret goes to the first place that
// fails, and ValidateError reports it (by default a beep and EDBEditError). The input stays
// as typed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "StdCtrls.h"

TAZ_EXCEPTION_CLASS(EDBEditError, Exception);

class TCustomMaskEdit : public TCustomEdit {
public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

  const AnsiString& EditMask() const { return FEditMask; }
  void SetEditMask(const AnsiString& mask);
  bool IsMasked() const { return !FPlaces.empty(); }
  AnsiString EditText() const { return EditorText(); }
  void SetEditText(const AnsiString& text);
  // The first place the mask does not accept in `text` (an EditText), or -1.
  int FirstInvalidPlace(const AnsiString& text) const;
  // See the top of this header; nothing happens unless the input was modified.
  virtual void ValidateEdit();

protected:
  // The report of input the mask does not accept: a beep and EDBEditError "Invalid input
  // value.  Use escape key to abandon changes". Override it to report nothing.
  virtual void ValidateError();
  AnsiString TextFromEditor(const AnsiString& editorText) const override;
  AnsiString EditorFromText(const AnsiString& text) const override;
  void EditorClicked() override;

private:
  struct TPlace {
    char Kind = 0;     // a mask character, or 0 for a literal
    char Literal = 0;  // the literal shown
    int Case = 0;      // 0 as typed, 1 upper, 2 lower
  };
  void Parse(const AnsiString& mask);
  bool Editable(int i) const { return i >= 0 && i < Places() && FPlaces[static_cast<std::size_t>(i)].Kind != 0; }
  int Places() const { return static_cast<int>(FPlaces.size()); }
  int NextEditable(int from) const;  // Places() when none
  int PrevEditable(int before) const;  // -1 when none
  bool Accepts(int i, unsigned char c) const;
  bool Required(int i) const;
  void SetCaret(int place);
  void CheckCursor();
  void TypeChar(unsigned char c);
  void BlankRange(int start, int length, int caret);
  bool MoveFieldToEnd(int literal, AnsiString& text) const;
  void PasteText(const AnsiString& text);
  bool HandleKey(Word key);
  void HandleChar(unsigned char c);

  AnsiString FEditMask;
  std::vector<TPlace> FPlaces;
  bool FSaveLiterals = true;
  bool FLeadingBlanks = false;
  char FBlank = '_';
  AnsiString FOldValue;
  bool FReEnter = false;  // the focus is coming back after a failed validation
  bool FRefused = false;  // leaving was refused ...
  std::uint64_t FRefusedInput = 0;  // ... for this input of the user
};

class TMaskEdit : public TCustomMaskEdit {
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
