// The rich edit's engine on QTextEdit (the control's rules are in RxRichEd.cpp). The engine
// lays the text out itself at the width it computes from the control's bounds, so the line
// messages work before the window is shown and while its size is still on the way to the
// toolkit; the toolkit widget only shows the result.
//
// Where the scroll position lives: ScrollY, the document's pixel row at the top of the view,
// always the top of a line when set through the messages. The widget's vertical bar shows it;
// the bar's range is made long enough (a bottom margin on the document) for the last line to
// reach the top, as EM_LINESCROLL allows.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ControlsQt.h"
#include "Fonts.h"
#include "GraphicsQt.h"
#include "RxRichEdBinding.h"
#include "SysColorNames.h"

namespace {

// Format properties of our own: what the game asked for, kept beside what the toolkit uses.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;        // the face name asked for
constexpr int kSizeProperty = QTextFormat::UserProperty + 2;        // character height, twips
constexpr int kStartIndentProperty = QTextFormat::UserProperty + 3;  // twips
constexpr int kOffsetProperty = QTextFormat::UserProperty + 4;       // twips
constexpr int kRightIndentProperty = QTextFormat::UserProperty + 5;  // twips

// Text as the document takes it: up to the first NUL (where the window's text ends), with
// every kind of line break made a paragraph break.
QString DocumentText(const AnsiString& text)
{
  const std::size_t nul = text.find('\0');
  QString q = ToQString(nul == AnsiString::npos ? text : text.substr(0, nul));
  q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  q.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
  return q;
}

// Only characters that Windows-1251 holds get into the text, and of the control characters
// only line breaks and tabs.
QString DocumentChars(const QString& s)
{
  QString out;
  out.reserve(s.size());
  for (QChar ch : s) {
    if (ch == QLatin1Char('\r')) continue;
    if (ch == QLatin1Char('\n') || ch == QChar::ParagraphSeparator || ch == QLatin1Char('\t')) {
      out += ch;
      continue;
    }
    if (ch.unicode() >= 0x20 && AnsiHolds(ch)) out += ch;
  }
  return out;
}

}  // namespace

// ---- The toolkit widget -------------------------------------------------------------------------

struct TQtRichEditEngine;

class TRxTextWidget : public QTextEdit {
public:
  TQtRichEditEngine* E = nullptr;  // null once the control is going

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void insertFromMimeData(const QMimeData* source) override
  {
    if (source->hasText()) textCursor().insertText(DocumentChars(source->text()));
  }
};

// ---- The engine ---------------------------------------------------------------------------------

struct TLineInfo {
  int Top = 0;     // document pixels
  int Bottom = 0;
  int Start = 0;   // document position of the line's first character
  int Length = 0;
  int Block = 0;   // block number
  int Index = 0;   // line within the block
};

struct TQtRichEditEngine final : TRxRichEditEngine {
  explicit TQtRichEditEngine(TRxCustomRichEdit* owner);
  ~TQtRichEditEngine() override;

  TRxTextWidget* Edit;
  QTextDocument* Doc;
  QObject Context;  // connections and queued calls die with the engine

  std::vector<TLineInfo> Lines;
  bool Dirty = true;
  struct TGeometry {
    int Width = -1, Height = -1;
    TBorderStyle Border = bsSingle;
    TScrollStyle Bars = ssBoth;
    bool Wrap = true;
    bool operator==(const TGeometry&) const = default;
  } Laid;
  int ViewHeight = 0;
  int ViewWidth = 0;
  int Padding = -1;
  int ScrollY = 0;
  int Busy = 0;         // our own changes of the widget: its scroll signals are ours
  int InLayout = 0;     // laying out: the document's signals are ours
  int Formatting = 0;   // formatting: not a change of the text
  int SettingText = 0;
  bool UpdateQueued = false;
  bool CheckQueued = false;
  QString LastText;     // the text as last reported

  int Dpi() const override { return Edit->logicalDpiY() > 0 ? Edit->logicalDpiY() : 96; }
  int FrameWidth() const { return Owner->BorderStyle() == bsSingle ? 1 : 0; }

  // The text of the document as the game sees it: paragraphs joined by CR LF.
  QString PlainText() const
  {
    QString s;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
      if (b != Doc->begin()) s += QLatin1String("\r\n");
      s += b.text();
    }
    return s;
  }

  QTextCharFormat DefaultFormat() const
  {
    const TFont* font = Owner->Font();
    QTextCharFormat f;
    f.setFont(ToQFont(*font), QTextCharFormat::FontPropertiesAll);
    f.setForeground(ToQColor(font->Color()));
    f.setProperty(kFaceProperty, ToQString(font->Name()));
    return f;
  }

  void DocumentChanged()
  {
    if (InLayout) return;
    Dirty = true;
    if (!UpdateQueued) {
      // Bring the bars and the scroll range up to date once the change is over.
      UpdateQueued = true;
      QTimer::singleShot(0, &Context, [this] {
        UpdateQueued = false;
        SafeCall([this] { EnsureLayout(); });
      });
    }
    if (Formatting || SettingText || CheckQueued) return;
    // A change by the user: reported after the key or paste has been handled.
    CheckQueued = true;
    QTimer::singleShot(0, &Context, [this] {
      CheckQueued = false;
      CheckText();
    });
  }

  void CheckText()
  {
    const QString now = PlainText();
    if (now == LastText) return;
    LastText = now;
    SafeCall([this] {
      Owner->TControl::SetText(FromQString(LastText));
      OwnerChanged();
    });
  }

  void SetText(const AnsiString& text) override
  {
    ScopeExit guard([this] { --SettingText; });
    ++SettingText;
    ++Busy;
    const QTextCharFormat def = DefaultFormat();
    QTextCursor c(Doc);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(def);
    c.insertText(DocumentText(text), def);
    c.endEditBlock();
    Doc->clearUndoRedoStacks();
    // The caret at the start, the view at the top.
    c.setPosition(0);
    Edit->setTextCursor(c);
    Edit->setCurrentCharFormat(def);
    --Busy;
    ScrollY = 0;
    Dirty = true;
    LastText = PlainText();
    ApplyScroll();
  }

  // ---- Layout ----

  void LayOutAt(int width)
  {
    if (Owner->WordWrap()) {
      if (Edit->lineWrapMode() != QTextEdit::FixedPixelWidth) Edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
      if (Edit->lineWrapColumnOrWidth() != width) Edit->setLineWrapColumnOrWidth(std::max(width, 1));
    } else if (Edit->lineWrapMode() != QTextEdit::NoWrap) {
      Edit->setLineWrapMode(QTextEdit::NoWrap);
    }
    (void)Doc->documentLayout()->documentSize();  // the whole text, not just what is in view
  }

  int ContentHeight() const
  {
    QTextBlock last = Doc->lastBlock();
    QTextLayout* l = last.layout();
    if (!l || l->lineCount() == 0) return 0;
    const QTextLine line = l->lineAt(l->lineCount() - 1);
    return static_cast<int>(std::lround(l->position().y() + line.y() + line.height()));
  }

  void CollectLines()
  {
    Lines.clear();
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
      QTextLayout* l = b.layout();
      if (!l) continue;
      const QPointF pos = l->position();
      for (int i = 0; i < l->lineCount(); ++i) {
        const QTextLine line = l->lineAt(i);
        TLineInfo info;
        info.Top = static_cast<int>(std::lround(pos.y() + line.y()));
        info.Bottom = static_cast<int>(std::lround(pos.y() + line.y() + line.height()));
        info.Start = b.position() + line.textStart();
        info.Length = line.textLength();
        info.Block = b.blockNumber();
        info.Index = i;
        Lines.push_back(info);
      }
    }
    if (Lines.empty()) Lines.push_back(TLineInfo{});
  }

  // Lays the text out at the control's current size and settles the scroll bars, the
  // scroll range and the position.
  void EnsureLayout() override
  {
    const TGeometry g{Owner->Width(), Owner->Height(), Owner->BorderStyle(), Owner->ScrollBars(), Owner->WordWrap()};
    if (!Dirty && g == Laid) return;
    ++InLayout;
    ++Busy;
    ScopeExit done([this] {
      --InLayout;
      --Busy;
    });
    const int f = FrameWidth();
    const int clientW = std::max(0, g.Width - 2 * f), clientH = std::max(0, g.Height - 2 * f);
    const int vExt = Edit->verticalScrollBar()->sizeHint().width();
    const int hExt = Edit->horizontalScrollBar()->sizeHint().height();
    const bool mayV = g.Bars == ssVertical || g.Bars == ssBoth;
    const bool mayH = (g.Bars == ssHorizontal || g.Bars == ssBoth) && !g.Wrap;

    // A bar shows only when the text needs it; the vertical one narrows the text.
    bool v = false, h = false;
    auto settle = [&] {
      LayOutAt(clientW - (v ? vExt : 0));
      h = mayH && Doc->idealWidth() > clientW - (v ? vExt : 0);
    };
    settle();
    if (mayV && ContentHeight() > clientH - (h ? hExt : 0)) {
      v = true;
      settle();
    }
    ViewWidth = std::max(0, clientW - (v ? vExt : 0));
    ViewHeight = std::max(0, clientH - (h ? hExt : 0));
    Edit->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Edit->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    CollectLines();
    // Room below the text for its last line to reach the top of the view.
    const int lastHeight = Lines.back().Bottom - Lines.back().Top;
    const int padding = std::max(0, ViewHeight - lastHeight);
    if (padding != Padding) {
      Padding = padding;
      QTextFrameFormat ff = Doc->rootFrame()->frameFormat();
      ff.setBottomMargin(padding);
      Doc->rootFrame()->setFrameFormat(ff);
      (void)Doc->documentLayout()->documentSize();
      CollectLines();
    }
    Laid = g;
    Dirty = false;
    ScrollY = std::clamp(ScrollY, 0, Lines.back().Top);
    ApplyScroll();
  }

  void ApplyScroll()
  {
    ++Busy;
    QScrollBar* bar = Edit->verticalScrollBar();
    if (bar->maximum() < ScrollY) bar->setMaximum(ScrollY);
    bar->setValue(ScrollY);
    --Busy;
  }

  // The widget's own scrolling (its bar, the caret kept in view) moves the view too.
  void BarMoved(int value)
  {
    if (Busy || !Edit->isVisible()) return;
    ScrollY = value;
  }

  void ViewShownOrResized()
  {
    SafeCall([this] {
      EnsureLayout();
      ApplyScroll();
    });
  }

  // ---- Lines ----

  int LineAtY(int docY) const
  {
    auto it = std::upper_bound(Lines.begin(), Lines.end(), docY, [](int y, const TLineInfo& l) { return y < l.Top; });
    return it == Lines.begin() ? 0 : static_cast<int>(it - Lines.begin()) - 1;
  }

  int LineOfChar(int index) const override
  {
    auto it = std::upper_bound(Lines.begin(), Lines.end(), index,
                               [](int i, const TLineInfo& l) { return i < l.Start; });
    return it == Lines.begin() ? 0 : static_cast<int>(it - Lines.begin()) - 1;
  }

  int FirstVisibleLine() const override { return LineAtY(ScrollY); }

  int TextLength() const override { return std::max(0, Doc->characterCount() - 1); }

  int CharFromPos(int x, int y) override
  {
    x = std::clamp(x, 0, std::max(0, ViewWidth - 1));
    y = std::clamp(y, 0, std::max(0, ViewHeight - 1));
    const TLineInfo& info = Lines[static_cast<std::size_t>(LineAtY(ScrollY + y))];
    const QTextBlock block = Doc->findBlockByNumber(info.Block);
    QTextLayout* l = block.layout();
    if (!l || info.Index >= l->lineCount()) return info.Start;
    const QTextLine line = l->lineAt(info.Index);
    const qreal lx = x + Edit->horizontalScrollBar()->value() - l->position().x();
    int pos = block.position() + line.xToCursor(lx, QTextLine::CursorOnCharacter);
    // A character of this line (its last one when right of it).
    pos = std::clamp(pos, info.Start, info.Start + std::max(info.Length - 1, 0));
    return std::min(pos, TextLength());
  }

  LRESULT LineScroll(int columns, int lines) override
  {
    if (lines != 0) {
      const int target = std::clamp(FirstVisibleLine() + lines, 0, static_cast<int>(Lines.size()) - 1);
      ScrollY = Lines[static_cast<std::size_t>(target)].Top;
      ApplyScroll();
    }
    if (columns != 0) {
      QScrollBar* bar = Edit->horizontalScrollBar();
      const int step = std::max(1, QFontMetrics(ToQFont(*Owner->Font())).averageCharWidth());
      bar->setValue(bar->value() + columns * step);
    }
    return TRUE;
  }

  // ---- Selection and formats ----

  QTextCursor Cursor() const { return Edit->textCursor(); }

  void SetCursor(const QTextCursor& c)
  {
    // Selecting does not scroll the view here; only the user's caret moves keep it in view.
    ++Busy;
    Edit->setTextCursor(c);
    --Busy;
    ApplyScroll();
  }

  QTextCharFormat SelectionCharFormat() const
  {
    const QTextCursor c = Cursor();
    if (!c.hasSelection()) return Edit->currentCharFormat();
    QTextCursor t(Doc);
    t.setPosition(std::min(c.selectionStart() + 1, TextLength()));
    return t.charFormat();
  }

  void MergeCharFormat(const QTextCharFormat& f)
  {
    ++Formatting;
    ++Busy;
    QTextCursor c = Cursor();
    if (c.hasSelection())
      c.mergeCharFormat(f);
    else
      Edit->mergeCurrentCharFormat(f);
    --Busy;
    --Formatting;
    Dirty = true;
  }

  TParaFormat2 ParaOf(const QTextBlockFormat& f) const
  {
    TParaFormat2 p;
    p.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    p.wAlignment = (a & Qt::AlignJustify) ? PFA_JUSTIFY : (a & Qt::AlignRight) ? PFA_RIGHT : (a & Qt::AlignHCenter) ? PFA_CENTER : PFA_LEFT;
    p.dxStartIndent = f.intProperty(kStartIndentProperty);
    p.dxOffset = f.intProperty(kOffsetProperty);
    p.dxRightIndent = f.intProperty(kRightIndentProperty);
    return p;
  }

  void SetPara(const TParaFormat2& p) override
  {
    const QTextCursor sel = Cursor();
    const int dpi = Dpi();
    ++Formatting;
    ++Busy;
    QTextCursor c(Doc);
    c.beginEditBlock();
    QTextBlock b = Doc->findBlock(sel.selectionStart());
    const QTextBlock last = Doc->findBlock(sel.selectionEnd());
    for (; b.isValid(); b = b.next()) {
      QTextBlockFormat f = b.blockFormat();
      TParaFormat2 now = ParaOf(f);
      if (p.dwMask & PFM_STARTINDENT) now.dxStartIndent = p.dxStartIndent;
      if (p.dwMask & PFM_OFFSET) now.dxOffset = p.dxOffset;
      if (p.dwMask & PFM_RIGHTINDENT) now.dxRightIndent = p.dxRightIndent;
      if (p.dwMask & PFM_ALIGNMENT) now.wAlignment = p.wAlignment;
      f.setProperty(kStartIndentProperty, static_cast<int>(now.dxStartIndent));
      f.setProperty(kOffsetProperty, static_cast<int>(now.dxOffset));
      f.setProperty(kRightIndentProperty, static_cast<int>(now.dxRightIndent));
      // The first line begins at the start indent, the others at start + offset; the
      // toolkit measures the first line's indent from the others' margin.
      const int first = std::max(0, TwipsToPixels(now.dxStartIndent, dpi));
      const int rest = std::max(0, TwipsToPixels(now.dxStartIndent + now.dxOffset, dpi));
      f.setLeftMargin(rest);
      f.setTextIndent(first - rest);
      f.setRightMargin(std::max(0, TwipsToPixels(now.dxRightIndent, dpi)));
      switch (now.wAlignment) {
        case PFA_RIGHT: f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case PFA_CENTER: f.setAlignment(Qt::AlignHCenter); break;
        case PFA_JUSTIFY: f.setAlignment(Qt::AlignJustify); break;
        default: f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
      }
      c.setPosition(b.position());
      c.setBlockFormat(f);
      if (b == last) break;
    }
    c.endEditBlock();
    --Busy;
    --Formatting;
    Dirty = true;
  }

  // ---- Look ----

  void ApplyLook() override
  {
    QPalette pal = Edit->palette();
    const QColor base = ToQColor(Owner->Color());
    const QColor text = ToQColor(Owner->Font()->Color());
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      pal.setColor(g, QPalette::Base, base);
      pal.setColor(g, QPalette::Window, base);
      pal.setColor(g, QPalette::Text, text);
      pal.setColor(g, QPalette::WindowText, ToQColor(clBtnShadow));  // the frame
    }
    const bool hide = Owner->HideSelection() && !Owner->Focused();
    const QPalette standard = Edit->style()->standardPalette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      pal.setColor(g, QPalette::Highlight, hide ? base : standard.color(QPalette::Active, QPalette::Highlight));
      pal.setColor(g, QPalette::HighlightedText, hide ? text : standard.color(QPalette::Active, QPalette::HighlightedText));
    }
    Edit->setPalette(pal);
  }

  void ApplyBorder() override
  {
    if (Owner->BorderStyle() == bsSingle) {
      Edit->setFrameStyle(QFrame::Box | QFrame::Plain);
      Edit->setLineWidth(1);
    } else {
      Edit->setFrameStyle(QFrame::NoFrame);
    }
    Dirty = true;
  }

  void ApplyCursor() override
  {
    const TCursor id = Owner->Cursor();
    bool known = false;
    const QCursor cur = id == crDefault ? QCursor(Qt::IBeamCursor) : CursorForId(id, known);
    Edit->viewport()->setCursor(id == crDefault || known ? cur : QCursor(Qt::IBeamCursor));
  }

  void ApplyFont() override
  {
    const QTextCharFormat def = DefaultFormat();
    ++Formatting;
    ++Busy;
    Doc->setDefaultFont(ToQFont(*Owner->Font()));
    QTextCursor all(Doc);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(def);
    all.mergeBlockCharFormat(def);
    Edit->setCurrentCharFormat(def);
    --Busy;
    --Formatting;
    Dirty = true;
    ApplyLook();
  }

  void ApplyReadOnly() override
  {
    Edit->setReadOnly(Owner->ReadOnly());
    if (Owner->ReadOnly())
      Edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ApplyCursor();
  }

  // ---- The rules' seam ----

  void EmbedView() override { EmbedClientWidget(Owner, Edit); }
  AnsiString ReportedText() const override { return FromQString(LastText); }
  int LineCount() const override { return static_cast<int>(Lines.size()); }
  int LineStart(int line) const override { return Lines[static_cast<std::size_t>(line)].Start; }
  int LineLength(int line) const override { return Lines[static_cast<std::size_t>(line)].Length; }
  int SelStart() const override { return Cursor().selectionStart(); }
  int SelEnd() const override { return Cursor().selectionEnd(); }
  int CaretPosition() const override { return Cursor().position(); }

  void Select(int anchor, int position) override
  {
    QTextCursor c = Cursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    SetCursor(c);
  }

  AnsiString SelText() const override
  {
    QString s = Cursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return FromQString(s);
  }

  AnsiString SelFaceName() const override
  {
    const QTextCharFormat f = SelectionCharFormat();
    if (f.hasProperty(kFaceProperty)) return FromQString(f.stringProperty(kFaceProperty));
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? AnsiString() : FromQString(families.front());
  }

  void MergeFace(const AnsiString& face) override
  {
    QTextCharFormat f;
    f.setFontFamilies({FontFamilyFor(face)});
    f.setProperty(kFaceProperty, ToQString(face));
    MergeCharFormat(f);
  }

  std::optional<int> SelSizeTwips() const override
  {
    const QTextCharFormat f = SelectionCharFormat();
    if (f.hasProperty(kSizeProperty)) return f.intProperty(kSizeProperty);
    return std::nullopt;
  }

  int SelHeight() const override
  {
    const QTextCharFormat f = SelectionCharFormat();
    if (f.hasProperty(QTextFormat::FontPixelSize)) return -f.intProperty(QTextFormat::FontPixelSize);
    const QFont font = f.font();
    if (font.pixelSize() > 0) return -font.pixelSize();
    return -static_cast<int>(std::lround(font.pointSizeF() * Dpi() / 72.0));
  }

  void MergeSize(int pixels, int twips) override
  {
    QTextCharFormat f;
    f.setProperty(QTextFormat::FontPixelSize, pixels);
    f.setProperty(kSizeProperty, twips);
    MergeCharFormat(f);
  }

  int PixelSizeOf(const TFont& font) const override { return ToQFont(font).pixelSize(); }

  std::optional<TColor> SelColor() const override
  {
    const QTextCharFormat f = SelectionCharFormat();
    if (f.hasProperty(QTextFormat::ForegroundBrush)) return FromQRgb(f.foreground().color().rgb());
    return std::nullopt;
  }

  void MergeColor(TColor color) override
  {
    QTextCharFormat f;
    f.setForeground(ToQColor(color));
    MergeCharFormat(f);
  }

  TFontStyles SelStyle() const override
  {
    const QTextCharFormat f = SelectionCharFormat();
    TFontStyles s;
    if (f.fontWeight() >= QFont::Bold) s << fsBold;
    if (f.fontItalic()) s << fsItalic;
    if (f.fontUnderline()) s << fsUnderline;
    if (f.fontStrikeOut()) s << fsStrikeOut;
    return s;
  }

  void MergeStyle(TFontStyles style) override
  {
    QTextCharFormat f;
    f.setFontWeight(style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style.Contains(fsItalic));
    f.setFontUnderline(style.Contains(fsUnderline));
    f.setFontStrikeOut(style.Contains(fsStrikeOut));
    MergeCharFormat(f);
  }

  TParaFormat2 SelPara() const override { return ParaOf(Doc->findBlock(Cursor().selectionStart()).blockFormat()); }
};

void TRxTextWidget::showEvent(QShowEvent* e)
{
  if (E) ++E->Busy;  // the toolkit's first show puts the caret in view: the position is ours
  QTextEdit::showEvent(e);
  if (!E) return;
  --E->Busy;
  E->ViewShownOrResized();
}

bool TRxTextWidget::viewportEvent(QEvent* e)
{
  // The pointer's input lands on the viewport, past the control's routing of its editor's
  // input: it goes round through the editor (in the editor's coordinates), where the control
  // hears of it first and may keep it.
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      QMouseEvent routed(me->type(), me->position() + viewport()->pos(), me->scenePosition(), me->globalPosition(),
                         me->button(), me->buttons(), me->modifiers(), me->pointingDevice());
      QPointer<QWidget> self(this);
      if (QCoreApplication::sendEvent(this, &routed) || !self) return true;  // kept by the control
      break;
    }
    case QEvent::Wheel: {
      // The wheel turns for the focused control, never the editor's own scrolling.
      auto* we = static_cast<QWheelEvent*>(e);
      QWheelEvent routed(we->position() + viewport()->pos(), we->globalPosition(), we->pixelDelta(), we->angleDelta(),
                         we->buttons(), we->modifiers(), we->phase(), we->inverted(), we->source(), we->pointingDevice());
      QCoreApplication::sendEvent(this, &routed);
      return true;
    }
    case QEvent::ContextMenu: return true;
    default: break;
  }
  return QTextEdit::viewportEvent(e);
}

void TRxTextWidget::resizeEvent(QResizeEvent* e)
{
  if (E) ++E->Busy;
  QTextEdit::resizeEvent(e);
  if (!E) return;
  --E->Busy;
  E->ViewShownOrResized();
}

TQtRichEditEngine::TQtRichEditEngine(TRxCustomRichEdit* owner) : TRxRichEditEngine(owner), Edit(new TRxTextWidget)
{
  Edit->E = this;
  Doc = Edit->document();
  Doc->setDocumentMargin(0);
  Doc->setUndoRedoEnabled(true);
  Edit->setAcceptRichText(false);
  Edit->setAutoFormatting(QTextEdit::AutoNone);
  Edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setTabChangesFocus(true);
  Edit->viewport()->setMouseTracking(true);
  // Input the control has heard of stops at the editor, never reaching the control twice.
  Edit->setAttribute(Qt::WA_NoMousePropagation);
  Edit->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  QObject::connect(Doc, &QTextDocument::contentsChanged, &Context, [this] { DocumentChanged(); });
  QObject::connect(Edit->verticalScrollBar(), &QScrollBar::valueChanged, &Context, [this](int v) { BarMoved(v); });
  LastText = PlainText();
}

TQtRichEditEngine::~TQtRichEditEngine()
{
  // The widget lives on with the control's window until the end of the control's
  // destruction; it must not call back.
  Edit->E = nullptr;
}

std::unique_ptr<TRxRichEditEngine> TRxRichEditEngine::Make(TRxCustomRichEdit* owner)
{
  return std::make_unique<TQtRichEditEngine>(owner);
}
