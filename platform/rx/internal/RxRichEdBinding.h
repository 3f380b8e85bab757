// Layer-internal: what the rich edit's rules (RxRichEd.cpp) ask of the text engine behind
// them, in the layer's own types. RxRichEdQt.cpp holds the engine: the toolkit's text view,
// the layout the line messages read, scrolling and the formats.
#pragma once

#include <cmath>
#include <memory>
#include <optional>

#include "RxRichEd.h"

// Windows' MulDiv rounding of twips to pixels.
inline int TwipsToPixels(long twips, int dpi) { return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0)); }

// Positions count characters of the text, a paragraph break one; lines are the laid-out
// lines of the text at the control's width.
struct TRxRichEditEngine {
  explicit TRxRichEditEngine(TRxCustomRichEdit* owner) : Owner(owner) {}
  virtual ~TRxRichEditEngine() = default;
  TRxRichEditEngine(const TRxRichEditEngine&) = delete;
  TRxRichEditEngine& operator=(const TRxRichEditEngine&) = delete;

  // The engine of a new control; its view is not yet the control's client.
  static std::unique_ptr<TRxRichEditEngine> Make(TRxCustomRichEdit* owner);
  // Makes the view the control's client widget.
  virtual void EmbedView() = 0;

  // The text (1251, CR LF between paragraphs) in the control's font; the control then reads
  // ReportedText, the text as the engine holds it.
  virtual void SetText(const AnsiString& text) = 0;
  virtual AnsiString ReportedText() const = 0;

  // Lays the text out again if anything changed since.
  virtual void EnsureLayout() = 0;
  // Read after EnsureLayout.
  virtual int LineCount() const = 0;
  virtual int LineStart(int line) const = 0;
  virtual int LineLength(int line) const = 0;
  virtual int FirstVisibleLine() const = 0;
  virtual int LineOfChar(int index) const = 0;
  virtual int TextLength() const = 0;
  virtual int CharFromPos(int x, int y) = 0;
  // EM_LINESCROLL.
  virtual LRESULT LineScroll(int columns, int lines) = 0;

  virtual int SelStart() const = 0;
  virtual int SelEnd() const = 0;
  virtual int CaretPosition() const = 0;
  // Selects from `anchor` to `position` (the caret), without scrolling the view.
  virtual void Select(int anchor, int position) = 0;
  // CR LF between paragraphs.
  virtual AnsiString SelText() const = 0;

  // The control's properties, shown by the view.
  virtual void ApplyBorder() = 0;
  virtual void ApplyFont() = 0;
  virtual void ApplyLook() = 0;
  virtual void ApplyCursor() = 0;
  virtual void ApplyReadOnly() = 0;

  // The character attributes of the selection (of the caret when nothing is selected), and
  // changes merged into them.
  virtual int Dpi() const = 0;
  // The face asked for, else the font's family.
  virtual AnsiString SelFaceName() const = 0;
  virtual void MergeFace(const AnsiString& face) = 0;
  // The character height asked for (SetSize, SetHeight), in twips.
  virtual std::optional<int> SelSizeTwips() const = 0;
  // The character height in pixels, negative (as TFont::Height).
  virtual int SelHeight() const = 0;
  // A character height in pixels, kept with the twips asked for.
  virtual void MergeSize(int pixels, int twips) = 0;
  // The character height in pixels that a font of these settings has.
  virtual int PixelSizeOf(const TFont& font) const = 0;
  // None when the text keeps the control's font colour.
  virtual std::optional<TColor> SelColor() const = 0;
  virtual void MergeColor(TColor color) = 0;
  virtual TFontStyles SelStyle() const = 0;
  virtual void MergeStyle(TFontStyles style) = 0;

  // The paragraph format at the start of the selection (all four fields), and a change of
  // the fields in the mask for every paragraph of the selection.
  virtual TParaFormat2 SelPara() const = 0;
  virtual void SetPara(const TParaFormat2& format) = 0;

protected:
  // Runs the control's Change.
  void OwnerChanged() { Owner->Change(); }

  TRxCustomRichEdit* Owner;
};
