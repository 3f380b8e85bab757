// Layer-internal: what an edit's rules (StdCtrls.cpp) ask of the toolkit editor behind it, in
// the layer's own types. StdCtrlsQt.cpp holds the editors.
#pragma once

#include <memory>

#include "StdCtrls.h"

// Positions are the edit's (a line break counts two); text is 1251 in the edit's form
// ("\r\n" between lines).
struct TEditEngine {
  explicit TEditEngine(TCustomEdit* owner) : Owner(owner) {}
  virtual ~TEditEngine() = default;
  TEditEngine(const TEditEngine&) = delete;
  TEditEngine& operator=(const TEditEngine&) = delete;

  // A one-line or a multi-line editor, made the edit's client widget.
  static std::unique_ptr<TEditEngine> Make(TCustomEdit* owner, bool multiLine);

  virtual bool MultiLine() const = 0;
  virtual AnsiString Text() const = 0;
  virtual void SetText(const AnsiString& text) = 0;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual int Cursor() const = 0;
  // A negative length puts the caret at the start of the selection.
  virtual void SetSelection(int start, int length) = 0;
  virtual void Insert(const AnsiString& text) = 0;
  virtual void SetReadOnly(bool value) = 0;
  virtual void SetAlignment(TAlignment a) = 0;
  virtual void SetPasswordChar(char c) = 0;
  virtual void SetMargins(int frame) = 0;
  // Several lines only: whether lines wrap at the edit's width.
  virtual void SetWordWrap(bool wrap) {}
  virtual bool CanUndo() const = 0;
  virtual void Undo() = 0;
  virtual void ClearUndo() = 0;

  virtual void ApplyFont(const TFont& font) = 0;
  // The edit's colours and the width of its frame; the frame is painted again.
  virtual void ApplyLook(TColor back, TColor text, int frame) = 0;
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() = 0;
  // Whether the editor last got the focus by a click (asked once per focus).
  virtual bool FocusedByClick() = 0;
  // Takes the editor away (a new one replaces it); it goes after the current event.
  virtual void Retire() = 0;

  // Stops calling the edit (it is being freed or replaced).
  void Detach() { Owner = nullptr; }

  TCustomEdit* Owner;
};

// The clipboard's text as 1251 (characters it cannot hold are left out), and text put there.
AnsiString ClipboardAnsiText();
void SetClipboardAnsiText(const AnsiString& text);
