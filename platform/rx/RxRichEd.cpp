// The rich edit on QTextEdit. The control lays the text out itself at the width it computes
// from its own bounds, so the line messages work before the window is shown and while its
// size is still on the way to the toolkit; the toolkit widget only shows the result.
//
// Where the scroll position lives: ScrollY, the document's pixel row at the top of the view,
// always the top of a line when set through the messages. The widget's vertical bar shows it;
// the bar's range is made long enough (a bottom margin on the document) for the last line to
// reach the top, as EM_LINESCROLL allows.
#include "RxRichEd.h"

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

#include "Fonts.h"
#include "ControlsQt.h"
#include "GraphicsQt.h"
#include "SysColorNames.h"

namespace {

// Format properties of our own: what the game asked for, kept beside what the toolkit uses.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;        // the face name asked for
constexpr int kSizeProperty = QTextFormat::UserProperty + 2;        // character height, twips
constexpr int kStartIndentProperty = QTextFormat::UserProperty + 3;  // twips
constexpr int kOffsetProperty = QTextFormat::UserProperty + 4;       // twips
constexpr int kRightIndentProperty = QTextFormat::UserProperty + 5;  // twips

// Windows' MulDiv rounding of twips to pixels.
int TwipsToPixels(long twips, int dpi) { return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0)); }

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

class TRxTextWidget : public QTextEdit {
public:
  TRxRichEditEngine* E = nullptr;  // null once the control is going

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

struct TRxRichEditEngine {
  explicit TRxRichEditEngine(TRxCustomRichEdit* owner);
  ~TRxRichEditEngine();

  TRxCustomRichEdit* Owner;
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

  int Dpi() const { return Edit->logicalDpiY() > 0 ? Edit->logicalDpiY() : 96; }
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
      Owner->Change();
    });
  }

  void SetText(const AnsiString& text)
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
  void EnsureLayout()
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

  int LineOfChar(int index) const
  {
    auto it = std::upper_bound(Lines.begin(), Lines.end(), index,
                               [](int i, const TLineInfo& l) { return i < l.Start; });
    return it == Lines.begin() ? 0 : static_cast<int>(it - Lines.begin()) - 1;
  }

  int FirstVisibleLine() const { return LineAtY(ScrollY); }

  int TextLength() const { return std::max(0, Doc->characterCount() - 1); }

  int CharFromPos(int x, int y)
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

  LRESULT LineScroll(int columns, int lines)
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

  void SetPara(const TParaFormat2& p)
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

  void ApplyLook()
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

  void ApplyBorder()
  {
    if (Owner->BorderStyle() == bsSingle) {
      Edit->setFrameStyle(QFrame::Box | QFrame::Plain);
      Edit->setLineWidth(1);
    } else {
      Edit->setFrameStyle(QFrame::NoFrame);
    }
    Dirty = true;
  }

  void ApplyCursor()
  {
    const TCursor id = Owner->Cursor();
    bool known = false;
    const QCursor cur = id == crDefault ? QCursor(Qt::IBeamCursor) : CursorForId(id, known);
    Edit->viewport()->setCursor(id == crDefault || known ? cur : QCursor(Qt::IBeamCursor));
  }

  void ApplyFont()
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

  void ApplyReadOnly()
  {
    Edit->setReadOnly(Owner->ReadOnly());
    if (Owner->ReadOnly())
      Edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ApplyCursor();
  }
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

TRxRichEditEngine::TRxRichEditEngine(TRxCustomRichEdit* owner) : Owner(owner), Edit(new TRxTextWidget)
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

TRxRichEditEngine::~TRxRichEditEngine()
{
  // The widget lives on with the control's window until the end of the control's
  // destruction; it must not call back.
  Edit->E = nullptr;
}

// ---- TRxCustomRichEdit --------------------------------------------------------------------------

namespace {

// The paragraphs of the text as a string list.
class TRxRichEditStrings : public TStrings {
public:
  explicit TRxRichEditStrings(TRxCustomRichEdit* owner) : FOwner(owner) {}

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
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int index, const AnsiString& s) override
  {
    auto v = Current();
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
  void SetUpdateState(bool updating) override
  {
    if (updating) {
      FPending = Paragraphs();
      FUpdating = true;
    } else {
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
      FEngine(std::make_unique<TRxRichEditEngine>(this)),
      FLines(std::make_unique<TRxRichEditStrings>(this)),
      FSelAttributes(std::make_unique<TRxTextAttributes>(this)),
      FParagraph(std::make_unique<TRxParaAttributes>(this))
{
  EmbedClientWidget(this, FEngine->Edit);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), 185, 89);
  FEngine->ApplyBorder();
  FEngine->ApplyFont();
  FEngine->ApplyLook();
  FEngine->ApplyCursor();
}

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
  TControl::SetText(FromQString(FEngine->LastText));
  Change();
}

void TRxCustomRichEdit::Dispatch(TMessage& m)
{
  TRxRichEditEngine* e = FEngine.get();
  if (!e) {  // going
    TWinControl::Dispatch(m);
    return;
  }
  switch (m.Msg) {
    case EM_GETLINECOUNT:
      e->EnsureLayout();
      m.Result = static_cast<LRESULT>(e->Lines.size());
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
      const auto index = static_cast<int>(static_cast<LONG>(m.Msg == EM_LINEFROMCHAR ? m.WParam : m.LParam));
      m.Result = e->LineOfChar(index < 0 ? SelStart() : std::min(index, e->TextLength()));
      return;
    }
    case EM_LINEINDEX: {
      e->EnsureLayout();
      int line = static_cast<int>(static_cast<LONG>(m.WParam));
      if (line < 0) line = e->LineOfChar(e->Cursor().position());
      m.Result = line < static_cast<int>(e->Lines.size()) ? e->Lines[static_cast<std::size_t>(line)].Start : -1;
      return;
    }
    case EM_LINELENGTH: {
      e->EnsureLayout();
      const auto index = static_cast<int>(static_cast<LONG>(m.WParam));
      const TLineInfo& line = e->Lines[static_cast<std::size_t>(e->LineOfChar(index < 0 ? SelStart() : std::min(index, e->TextLength())))];
      m.Result = line.Length;
      return;
    }
    case EM_LINESCROLL:
      e->EnsureLayout();
      m.Result = e->LineScroll(static_cast<int>(static_cast<LONG>(m.WParam)), static_cast<int>(static_cast<LONG>(m.LParam)));
      return;
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | (FWantReturns ? DLGC_WANTALLKEYS : 0) |
                 (FWantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TWinControl::Dispatch(m);
      e->ApplyLook();
      return;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(m);
      e->ApplyLook();
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(m);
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

int TRxCustomRichEdit::SelStart() const { return FEngine->Cursor().selectionStart(); }

void TRxCustomRichEdit::SetSelStart(int value)
{
  QTextCursor c = FEngine->Cursor();
  c.setPosition(std::clamp(value, 0, FEngine->TextLength()));
  FEngine->SetCursor(c);
}

int TRxCustomRichEdit::SelLength() const
{
  const QTextCursor c = FEngine->Cursor();
  return c.selectionEnd() - c.selectionStart();
}

void TRxCustomRichEdit::SetSelLength(int value)
{
  QTextCursor c = FEngine->Cursor();
  const int start = c.selectionStart();
  c.setPosition(start);
  c.setPosition(std::clamp(start + value, 0, FEngine->TextLength()), QTextCursor::KeepAnchor);
  FEngine->SetCursor(c);
}

AnsiString TRxCustomRichEdit::SelText() const
{
  QString s = FEngine->Cursor().selectedText();
  s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  return FromQString(s);
}

void TRxCustomRichEdit::SelectAll()
{
  QTextCursor c = FEngine->Cursor();
  c.setPosition(0);
  c.setPosition(FEngine->TextLength(), QTextCursor::KeepAnchor);
  FEngine->SetCursor(c);
}

void TRxCustomRichEdit::SetBorderStyle(TBorderStyle value)
{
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

AnsiString TRxTextAttributes::Name() const
{
  const QTextCharFormat f = FOwner->FEngine->SelectionCharFormat();
  if (f.hasProperty(kFaceProperty)) return FromQString(f.stringProperty(kFaceProperty));
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() ? AnsiString() : FromQString(families.front());
}

void TRxTextAttributes::SetName(const AnsiString& face)
{
  if (face.empty()) return;
  QTextCharFormat f;
  f.setFontFamilies({FontFamilyFor(face)});
  f.setProperty(kFaceProperty, ToQString(face));
  FOwner->FEngine->MergeCharFormat(f);
}

int TRxTextAttributes::Size() const
{
  const QTextCharFormat f = FOwner->FEngine->SelectionCharFormat();
  if (f.hasProperty(kSizeProperty)) return f.intProperty(kSizeProperty) / 20;
  return static_cast<int>(std::lround(-Height() * 72.0 / FOwner->FEngine->Dpi()));
}

void TRxTextAttributes::SetSize(int points)
{
  if (points <= 0) return;
  const int twips = points * 20;
  QTextCharFormat f;
  f.setProperty(QTextFormat::FontPixelSize, std::max(1, TwipsToPixels(twips, FOwner->FEngine->Dpi())));
  f.setProperty(kSizeProperty, twips);
  FOwner->FEngine->MergeCharFormat(f);
}

int TRxTextAttributes::Height() const
{
  const QTextCharFormat f = FOwner->FEngine->SelectionCharFormat();
  if (f.hasProperty(QTextFormat::FontPixelSize)) return -f.intProperty(QTextFormat::FontPixelSize);
  const QFont font = f.font();
  if (font.pixelSize() > 0) return -font.pixelSize();
  return -static_cast<int>(std::lround(font.pointSizeF() * FOwner->FEngine->Dpi() / 72.0));
}

void TRxTextAttributes::SetHeight(int height)
{
  if (height == 0) return;
  // A cell height goes through the font's own metrics, as a TFont does.
  TFont probe;
  probe.SetName(Name());
  probe.SetHeight(height);
  const int px = ToQFont(probe).pixelSize();
  QTextCharFormat f;
  f.setProperty(QTextFormat::FontPixelSize, std::max(1, px));
  f.setProperty(kSizeProperty, static_cast<int>(std::lround(px * 1440.0 / FOwner->FEngine->Dpi())));
  FOwner->FEngine->MergeCharFormat(f);
}

TColor TRxTextAttributes::Color() const
{
  const QTextCharFormat f = FOwner->FEngine->SelectionCharFormat();
  return f.hasProperty(QTextFormat::ForegroundBrush) ? FromQRgb(f.foreground().color().rgb()) : FOwner->Font()->Color();
}

void TRxTextAttributes::SetColor(TColor color)
{
  QTextCharFormat f;
  f.setForeground(ToQColor(color));
  FOwner->FEngine->MergeCharFormat(f);
}

TFontStyles TRxTextAttributes::Style() const
{
  const QTextCharFormat f = FOwner->FEngine->SelectionCharFormat();
  TFontStyles s;
  if (f.fontWeight() >= QFont::Bold) s << fsBold;
  if (f.fontItalic()) s << fsItalic;
  if (f.fontUnderline()) s << fsUnderline;
  if (f.fontStrikeOut()) s << fsStrikeOut;
  return s;
}

void TRxTextAttributes::SetStyle(TFontStyles style)
{
  QTextCharFormat f;
  f.setFontWeight(style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(style.Contains(fsItalic));
  f.setFontUnderline(style.Contains(fsUnderline));
  f.setFontStrikeOut(style.Contains(fsStrikeOut));
  FOwner->FEngine->MergeCharFormat(f);
}

void TRxTextAttributes::Assign(const TPersistent* source)
{
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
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

TParaFormat2 TRxParaAttributes::GetAttributes() const
{
  TRxRichEditEngine* e = FOwner->FEngine.get();
  return e->ParaOf(e->Doc->findBlock(e->Cursor().selectionStart()).blockFormat());
}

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
    p.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
    SetAttributes(p);
    return;
  }
  TPersistent::Assign(source);
}
