// The rich edit: a multi-line text control with character and paragraph formatting, on the
// toolkit's rich text editor.
//
// TEXT is Text() in Windows-1251; paragraphs are separated by CR LF (CR, LF and CR LF all
// break a paragraph when the text is set). Setting a different text replaces the whole
// content in the control's Font, puts the caret at the start, scrolls to the top and reports a
// change: Change() runs, which fires OnChange. The user's typing reports its changes the same
// way, once the key has been handled. Formatting never counts as a change of the text.
// Positions (SelStart, character indexes of the EM_ messages) count characters with a
// paragraph break as one.
//
// FORMATTING works on the selection, as in the rich edit: SelAttributes (face, size in
// points, colour, style) and Paragraph (alignment and indents in points). Paragraph indents
// keep the rich edit's meaning: FirstIndent is the start indent (where the first line of the
// paragraph begins), LeftIndent the offset of the following lines from it (negative: they
// begin further left), RightIndent the distance kept from the right edge.
//
// LINES are the text's lines as laid out at the control's current width, numbered from 0,
// whether or not the control is showing. The messages answer with the rich edit's meaning:
//   EM_GETLINECOUNT          the number of lines (at least 1; an empty last paragraph counts)
//   EM_GETFIRSTVISIBLELINE   the line at the top of the view
//   EM_CHARFROMPOS           LParam points to a POINTL in client coordinates; the index of the
//                            character under it. A point on or beyond an edge of the client
//                            area counts as the nearest point inside it, so the bottom edge
//                            (0, ClientHeight) answers a character of the last visible line.
//   EM_LINEFROMCHAR          WParam a character index (-1: the selection's start); its line
//   EM_LINEINDEX             WParam a line (-1: the caret's); the index of its first character
//   EM_LINELENGTH            WParam a character index; the length of its line (no break)
//   EM_LINESCROLL            LParam lines (signed), WParam columns: scrolls by whole lines, the
//                            first line in view stopping at 0 and at the last line
// Scrolling always puts the top of a line at the top of the view.
//
// SCROLL BARS: ScrollBars says which bars the control may show; a bar shows only when the
// text needs it (with WordWrap the text never needs a horizontal one). The vertical bar
// narrows the width the text wraps at, which the line messages then follow.
#pragma once

#include <memory>

#include "Classes.h"
#include "Controls.h"

struct TRxRichEditEngine;

// Rich edit messages (documented values).
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TParaAlignment { paLeftJustify, paRightJustify, paCenter, paJustify };

// The paragraph format record of the rich edit: the fields named by dwMask are applied.
// Indents are in twips (1/1440 inch).
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

struct TParaFormat2 {
  DWORD dwMask = 0;
  WORD wAlignment = PFA_LEFT;
  LONG dxStartIndent = 0;
  LONG dxRightIndent = 0;
  LONG dxOffset = 0;
};

class TRxCustomRichEdit;

// The character format of the selection (read: of its first character). Setting a property
// formats the selected text; with nothing selected it sets the format the next typed text
// takes.
class TRxTextAttributes : public TPersistent {
public:
  explicit TRxTextAttributes(TRxCustomRichEdit* owner) : FOwner(owner) {}

  AnsiString Name() const;
  void SetName(const AnsiString& face);
  // Points (the character height in twips / 20).
  int Size() const;
  void SetSize(int points);
  // Pixels, as a Windows font height (negative: character height).
  int Height() const;
  void SetHeight(int height);
  TColor Color() const;
  void SetColor(TColor color);
  TFontStyles Style() const;
  void SetStyle(TFontStyles style);

  // From a TFont (face, height, colour and style) or another attribute set.
  void Assign(const TPersistent* source) override;

private:
  TRxCustomRichEdit* FOwner;
};

// The paragraph format of the paragraphs the selection touches (read: of the first). The
// indents are in points.
class TRxParaAttributes : public TPersistent {
public:
  explicit TRxParaAttributes(TRxCustomRichEdit* owner) : FOwner(owner) {}

  TParaAlignment Alignment() const;
  void SetAlignment(TParaAlignment value);
  // The start indent (PFM_STARTINDENT).
  int FirstIndent() const;
  void SetFirstIndent(int points);
  // The offset of the following lines from the start indent (PFM_OFFSET).
  int LeftIndent() const;
  void SetLeftIndent(int points);
  // PFM_RIGHTINDENT.
  int RightIndent() const;
  void SetRightIndent(int points);

  // The whole record at once (the fields dwMask names), and reading it back (all fields).
  void SetAttributes(const TParaFormat2& format);
  TParaFormat2 GetAttributes() const;

  void Assign(const TPersistent* source) override;

private:
  TRxCustomRichEdit* FOwner;
};

class TRxCustomRichEdit : public TWinControl {
public:
  explicit TRxCustomRichEdit(TComponent* AOwner);
  ~TRxCustomRichEdit() override;

  void Dispatch(TMessage& message) override;
  void SetText(const AnsiString& text) override;

  // The paragraphs of the text, one string each. Changing them sets the text (one change
  // per operation; between BeginUpdate and EndUpdate, one change at the end).
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* lines);

  int SelStart() const;
  // Collapses the selection to the position (clamped to the text).
  void SetSelStart(int value);
  int SelLength() const;
  // Extends the selection from SelStart by the length (clamped to the text).
  void SetSelLength(int value);
  AnsiString SelText() const;
  void SelectAll();
  void Clear() { SetText(AnsiString()); }
  TRxTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  TRxParaAttributes* Paragraph() const { return FParagraph.get(); }

  // bsSingle (the default) draws a one-pixel frame inside the control's edge.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // ssBoth by default.
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // On by default: lines wrap at the control's width.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  // On by default: the selection is not shown while the control has no focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  // Whether Enter (on by default) and Tab (off) type into the text rather than going to the
  // form's keyboard interface.
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value) { FWantReturns = value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool value) { FWantTabs = value; }

  TNotifyEvent OnChange;

  // Layer-internal.
  TRxRichEditEngine* Engine(TLayerKey) const { return FEngine.get(); }

protected:
  // Runs after every change of the text (set by code or typed); fires OnChange.
  virtual void Change();
  void CreateParams(TCreateParams& params) override;

private:
  friend struct TRxRichEditEngine;
  friend class TRxTextAttributes;
  friend class TRxParaAttributes;

  std::unique_ptr<TRxRichEditEngine> FEngine;
  std::unique_ptr<TStrings> FLines;
  std::unique_ptr<TRxTextAttributes> FSelAttributes;
  std::unique_ptr<TRxParaAttributes> FParagraph;
  TBorderStyle FBorderStyle = bsSingle;
  TScrollStyle FScrollBars = ssBoth;
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FHideSelection = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TRxRichEdit : public TRxCustomRichEdit {
public:
  explicit TRxRichEdit(TComponent* AOwner) : TRxCustomRichEdit(AOwner) {}
};
