// Standard controls of the class library: labels, one-line (and multi-line) edits and push
// buttons.
//
// LABELS draw their caption with DrawTextA on their canvas (Paint -> DoDrawText). To run a
// label's painting somewhere else, point its canvas at another context and call Paint:
//     Canvas()->SetHandle(bitmap->Canvas()->Handle());  Paint();  Canvas()->SetHandle(nullptr);
// A transparent label draws only its caption; an opaque one fills its client area with Color
// first.
//
// EDITS wrap a toolkit editor (a line edit, or a plain-text editor when CreateParams asks for
// ES_MULTILINE) embedded in the control. Keys reach the editor only through the control's
// messages, so a form with KeyPreview sees them first and OnKeyPress may replace or discard a
// character (Backspace arrives as character 8, as on Windows). Only characters Windows-1251
// can hold get in, whether typed or pasted. There is no context menu.
// The window is made from CreateParams: a descendant may add ES_ bits (ES_MULTILINE,
// ES_RIGHT...) in its override and the editor honours them; RecreateWnd reads them again.
// A descendant with its own look (a flat edit) sets BorderStyle to bsNone or overrides
// FrameWidth and PaintFrame, may override EditColor, and calls Invalidate when its look
// changes (mouse over, focus).
#pragma once

#include <memory>

#include "Controls.h"
#include "MouseTracking.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Edit control styles (the Style of TCreateParams; documented values).
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Limits on a control's size; 0 means no limit. A control that has them keeps its bounds
// within them (see TCustomLabel).
class TSizeConstraints : public TPersistent {
public:
  int MinWidth() const { return FMinWidth; }
  int MaxWidth() const { return FMaxWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int v);
  void SetMaxWidth(int v);
  void SetMinHeight(int v);
  void SetMaxHeight(int v);
  // The size made to fit the limits.
  void Apply(int& width, int& height) const;
  void Assign(const TPersistent* source) override;

  TNotifyEvent OnChange;

private:
  void Changed();
  int FMinWidth = 0, FMaxWidth = 0, FMinHeight = 0, FMaxHeight = 0;
};

// ---- Labels -----------------------------------------------------------------------------

// A windowless caption. New labels are 65 x 17, opaque (filled with their Color, which follows
// the parent's), left-aligned at the top, one line per line of the caption, AutoSize on and
// "&" marking an accelerator. With AutoSize the label takes the size its caption needs (the
// width stays with WordWrap; the right edge stays when right-aligned), outside loading and
// within Constraints.
class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* AOwner);
  ~TCustomLabel() override;

  void Dispatch(TMessage& message) override;
  void SetBounds(int left, int top, int width, int height) override;
  void Loaded() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  // Without csOpaque: only the caption is drawn, over what lies beneath.
  bool Transparent() const;
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }

protected:
  // The caption as drawn.
  virtual AnsiString GetLabelText() const;
  // Draws (or with DT_CALCRECT measures) the label's text in the rectangle with the label's
  // font on Canvas; a disabled label is drawn embossed.
  virtual void DoDrawText(TRect& rect, UINT flags);
  void Paint() override;
  // Takes the size the caption needs when AutoSize is on.
  virtual void AdjustBounds();
  void Notification(TComponent* component, TOperation operation) override;

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
  std::unique_ptr<TSizeConstraints> FConstraints;
};

class TLabel : public TCustomLabel {
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---- Edits ------------------------------------------------------------------------------

struct TEditEngine;

// The edit's text is Text() (1251). New edits are 121 x 21, white (clWindow), a tab stop,
// with a one-pixel flat frame (BorderStyle bsSingle), AutoSelect on, no length limit.
// Positions (SelStart...) count characters; in a multi-line edit a line break counts two,
// as "\r\n" in Text.
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  // Also fires OnChange when the text changes.
  void SetText(const AnsiString& text) override;
  void Invalidate() override;

  // Taken up as ES_LEFT / ES_CENTER / ES_RIGHT of the window.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  // Selects the whole text when the edit gets the focus other than by a mouse click.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  // 0: no limit.
  int MaxLength() const { return FMaxLength; }
  virtual void SetMaxLength(int value);
  // Set by the user's editing, cleared when Text is set.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  // 0: the text is shown.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);

  int SelStart() const;
  void SetSelStart(int value);
  int SelLength() const;
  void SetSelLength(int value);
  AnsiString SelText() const;
  // Replaces the selection (as typed text would).
  void SetSelText(const AnsiString& value);
  void SelectAll();
  void ClearSelection();
  void Clear();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const;
  void Undo();
  void ClearUndo();

  TNotifyEvent OnChange;

protected:
  // The class library's edit style: ES_AUTOHSCROLL | ES_AUTOVSCROLL, the alignment's ES_
  // bit, ES_READONLY, ES_PASSWORD, ES_UPPERCASE / ES_LOWERCASE, ES_NOHIDESEL as set.
  void CreateParams(TCreateParams& params) override;
  // Makes the window and the editor from CreateParams.
  void CreateHandle() override;
  // Reads CreateParams again and remakes the editor from it, keeping text and selection.
  void RecreateWnd();
  // Fired after each change of the text, by the user or by code.
  virtual void Change();
  void DoEnter() override;

  // The frame along the control's edge (pixels on each side) and its painting; the
  // editor's text lies inside it. The default is a one-pixel clBtnShadow frame with
  // BorderStyle bsSingle and nothing with bsNone.
  virtual int FrameWidth() const;
  virtual void PaintFrame(TCanvas* canvas, const TRect& bounds);
  // The colour behind the text (default: Color).
  virtual TColor EditColor() const { return Color(); }
  // Whether the editor is multi-line (ES_MULTILINE in the window's style).
  bool IsMultiLine() const;

  // For edits that manage what the editor shows themselves (the mask edit):
  // the editor's own text (what is shown), and setting it; a change made for the user sets
  // Modified. Each change updates Text through TextFromEditor and fires Change.
  AnsiString EditorText() const;
  void SetEditorText(const AnsiString& text, bool byUser);
  // The selection as start and length (length may be negative: the caret at the start).
  void SetSelection(int start, int length);
  int CaretPosition() const;
  virtual AnsiString TextFromEditor(const AnsiString& editorText) const { return editorText; }
  // Text as the editor shows it, for SetText.
  virtual AnsiString EditorFromText(const AnsiString& text) const { return text; }
  // Makes Text follow the editor again (after a change of the rules above).
  void TextRulesChanged();
  // Called after the toolkit editor handled a mouse press or release (it placed the caret).
  virtual void EditorClicked() {}
  // The 1251 text of the clipboard (unrepresentable characters left out).
  static AnsiString ClipboardText();
  static void SetClipboardText(const AnsiString& text);

private:
  friend struct TEditEngine;
  friend struct TEditEngineQt;
  void MakeEngine(bool multiLine);
  void ApplyParams(const TCreateParams& params);
  void ApplyLook();
  void ApplyFont();
  void EngineChanged();
  AnsiString Filtered(const AnsiString& typed) const;

  std::unique_ptr<TEditEngine> FEngine;
  std::unique_ptr<TCanvas> FFrameCanvas;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSelect = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  int FMaxLength = 0;
  bool FModified = false;
  char FPasswordChar = 0;
  bool FReadOnly = false;
  DWORD FStyle = 0;  // the ES_ bits the window was made with
  int FSettingText = 0;  // the edit itself is changing the editor's text
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- Push buttons -----------------------------------------------------------------------

// A push button: plain and flat, clBtnFace, its caption centred. A left press takes the focus;
// a click (release inside, Space, Enter while it is the active button, Esc when Cancel)
// copies ModalResult to the form (even mrNone) and then fires OnClick. A Default button takes
// Enter while no other button has the focus.
class TButtonControl : public TWinControl {
public:
  explicit TButtonControl(TComponent* AOwner);
  ~TButtonControl() override;
  void Dispatch(TMessage& message) override;

protected:
  virtual void Paint() {}
  TCanvas* Canvas() const { return FCanvas.get(); }

private:
  std::unique_ptr<TCanvas> FCanvas;
};

class TButton : public TButtonControl {
public:
  explicit TButton(TComponent* AOwner);
  void Dispatch(TMessage& message) override;
  void Click() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;
  // Enter or Esc for this button (as the form offers them): true when it clicked.
  bool DialogKey(Word key);
  // The button that Enter would press now.
  bool Active() const;

private:
  void SetPressed(bool value);
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  bool FPressed = false;     // drawn pushed in
  bool FMouseDown = false;   // a left press began here
  TSpacePress FSpace;
};
