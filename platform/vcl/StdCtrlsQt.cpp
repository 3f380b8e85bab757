// The toolkit editors behind the edits: a line editor and a text editor, each with the edit's
// frame painted over it and its input let through the edit's rules (StdCtrls.cpp) first.
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>

#include "AnsiQt.h"
#include "ControlsQt.h"
#include "GraphicsQt.h"
#include "StdCtrlsBinding.h"

// ---- Edits: the toolkit editors -----------------------------------------------------------------

namespace {

// A context drawing into an image of the layer's own (the frame of an edit).
struct TImageDC : HDC__ {
  QImage* Image = nullptr;
  QImage* Target() override { return Image && !Image->isNull() ? Image : nullptr; }
};

// Notes why an editor got the focus, before the control hears of it (filters installed
// later run first): a click does not select the text.
class TFocusReasonFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::FocusIn)
      watched->setProperty("tazFocusReason", static_cast<int>(static_cast<QFocusEvent*>(e)->reason()));
    return false;
  }
};

Qt::FocusReason TakeFocusReason(QWidget* w)
{
  const QVariant v = w->property("tazFocusReason");
  w->setProperty("tazFocusReason", QVariant());
  return v.isValid() ? static_cast<Qt::FocusReason>(v.toInt()) : Qt::OtherFocusReason;
}

class TImageCanvas : public TCanvas {
public:
  explicit TImageCanvas(HDC__* dc) : FDC(dc) { SetHandle(dc); }

protected:
  void CreateHandle() override { SetHandle(FDC); }

private:
  HDC__* FDC;
};

}  // namespace

// What both toolkit editors share: the edit's side of the seam in 1251 text over the
// editors' Unicode text, the look, the focus, and the frame painted over the editor.
struct TEditEngineQt : TEditEngine {
  using TEditEngine::TEditEngine;

  virtual QWidget* Widget() = 0;
  // The text in the edit's form ("\r\n" between lines).
  virtual QString QText() const = 0;
  virtual void SetQText(const QString& text) = 0;
  virtual void InsertQ(const QString& text) = 0;
  virtual void SetQAlignment(Qt::Alignment a) = 0;

  AnsiString Text() const override { return FromQStringDropping(QText()); }
  void SetText(const AnsiString& text) override { SetQText(ToQString(text)); }
  void Insert(const AnsiString& text) override { InsertQ(ToQString(text)); }
  void SetAlignment(TAlignment a) override
  {
    SetQAlignment(a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  }
  void ApplyFont(const TFont& font) override { Widget()->setFont(ToQFont(font)); }
  void ApplyLook(TColor back, TColor text, int frame) override;
  bool HasFocus() const override { return const_cast<TEditEngineQt*>(this)->Widget()->hasFocus(); }
  void TakeFocus() override { Widget()->setFocus(Qt::OtherFocusReason); }
  bool FocusedByClick() override;
  void Retire() override
  {
    QWidget* w = Widget();
    w->hide();
    w->deleteLater();
  }

  // Makes the editor the edit's client widget.
  void Embed();
  // The signal of a change: by the user unless the edit is setting the text itself.
  void Changed();
  // The edit's frame, painted over the editor.
  void PaintFrame(QWidget* w);
  // Paste and typed text that the edit lets in.
  bool PasteFiltered();
  QString Admit(const QString& text);
  void AfterMouse();

  QImage Frame;
  bool FrameDirty = true;
};

namespace {

// As the edit control does, the line editor shows no caret while text is selected: beside a
// selected character (the mask edit's current place) a caret would stand as a sliver.
class TNoCaretOverSelectionStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
  {
    if (metric == PM_TextCursorWidth)
      if (const auto* edit = qobject_cast<const QLineEdit*>(widget); edit && edit->hasSelectedText()) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The single-line editor.
class TLineWidget : public QLineEdit {
public:
  explicit TLineWidget(TEditEngineQt* engine) : Engine(engine)
  {
    setFrame(false);
    setValidator(new TAnsiValidator(this));
    setAcceptDrops(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    static QProxyStyle* const style = new TNoCaretOverSelectionStyle();  // shared, lives to the end
    setStyle(style);
  }
  TEditEngineQt* Engine;

protected:
  void paintEvent(QPaintEvent* e) override
  {
    QLineEdit::paintEvent(e);
    if (hasSelectedText()) PaintSelection();
    if (Engine) Engine->PaintFrame(this);
  }
  // The toolkit's selection is as high as its line, and a character that reaches lower (an
  // underscore in many faces, the mask edit's blank) loses that part, drawn in the selected
  // text's colour beside the highlight: the selection is drawn again down to a pixel below
  // its characters' ink, so that what is selected stays readable inside it.
  void PaintSelection()
  {
    // The toolkit's cursor rectangles reach 5 pixels left of their position.
    const QRect at = cursorRect();
    const QRect anchor = inputMethodQuery(Qt::ImAnchorRectangle).toRect();
    const int x0 = std::min(at.left(), anchor.left()) + 5, x1 = std::max(at.left(), anchor.left()) + 5;
    if (x1 <= x0) return;
    const QFontMetrics fm(font());
    const int baseline = at.top() + fm.ascent();
    const QString selected = selectedText();
    const QRect ink = fm.tightBoundingRect(selected);
    const QRect band(x0, at.top(), x1 - x0, std::max(fm.height(), baseline + ink.bottom() + 2 - at.top()));
    QPainter p(this);
    p.setClipRect(contentsRect().marginsRemoved(textMargins()));
    p.fillRect(band, palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    p.setFont(font());
    p.drawText(QPoint(x0, baseline), selected);
  }
  void keyPressEvent(QKeyEvent* e) override
  {
    // The control had the key first; what it passes on stops here either way.
    if (e->matches(QKeySequence::Paste)) {
      if (Engine) Engine->PasteFiltered();
    } else {
      QLineEdit::keyPressEvent(e);
    }
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override
  {
    QLineEdit::keyReleaseEvent(e);
    e->accept();
  }
  void inputMethodEvent(QInputMethodEvent* e) override
  {
    if (!AnsiHoldsAll(e->commitString())) {
      QInputMethodEvent filtered(e->preeditString(), e->attributes());
      filtered.setCommitString(Engine ? Engine->Admit(e->commitString()) : QString(), e->replacementStart(),
                               e->replacementLength());
      QLineEdit::inputMethodEvent(&filtered);
      return;
    }
    QLineEdit::inputMethodEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override
  {
    QLineEdit::mousePressEvent(e);
    if (Engine) Engine->AfterMouse();
  }
  void mouseReleaseEvent(QMouseEvent* e) override
  {
    // No pasting of the selection with the middle button: it would pass the edit's rules.
    if (e->button() == Qt::MiddleButton) {
      e->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(e);
    if (Engine) Engine->AfterMouse();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override
  {
    QLineEdit::mouseDoubleClickEvent(e);
    if (Engine) Engine->AfterMouse();
  }
  void focusInEvent(QFocusEvent* e) override
  {
    QLineEdit::focusInEvent(e);
    // The control's handling of the focus may have sent it elsewhere at once (a mask edit
    // that refuses to be left): the editor then must not go on showing a caret.
    if (!hasFocus()) {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QLineEdit::focusOutEvent(&out);
    }
  }
  bool focusNextPrevChild(bool) override { return false; }
};

// The multi-line editor: plain text only.
class TTextWidget : public QTextEdit {
public:
  explicit TTextWidget(TEditEngineQt* engine) : Engine(engine)
  {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    document()->setDocumentMargin(2);
  }
  TEditEngineQt* Engine;
  using QTextEdit::setViewportMargins;

protected:
  bool event(QEvent* e) override
  {
    const bool r = QTextEdit::event(e);
    // The margin around the text area holds the frame.
    if (e->type() == QEvent::Paint && Engine) Engine->PaintFrame(this);
    return r;
  }
  void keyPressEvent(QKeyEvent* e) override
  {
    if (e->matches(QKeySequence::Paste)) {
      if (Engine) Engine->PasteFiltered();
    } else {
      QTextEdit::keyPressEvent(e);
    }
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override
  {
    QTextEdit::keyReleaseEvent(e);
    e->accept();
  }
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void insertFromMimeData(const QMimeData* source) override
  {
    if (source->hasText() && Engine) Engine->InsertQ(Engine->Admit(source->text()));
  }
  void inputMethodEvent(QInputMethodEvent* e) override
  {
    if (!AnsiHoldsAll(e->commitString())) {
      QInputMethodEvent filtered(e->preeditString(), e->attributes());
      filtered.setCommitString(Engine ? Engine->Admit(e->commitString()) : QString(), e->replacementStart(),
                               e->replacementLength());
      QTextEdit::inputMethodEvent(&filtered);
      return;
    }
    QTextEdit::inputMethodEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override
  {
    QTextEdit::mousePressEvent(e);
    if (Engine) Engine->AfterMouse();
  }
  void mouseReleaseEvent(QMouseEvent* e) override
  {
    QTextEdit::mouseReleaseEvent(e);
    if (Engine) Engine->AfterMouse();
  }
  void focusInEvent(QFocusEvent* e) override
  {
    QTextEdit::focusInEvent(e);
    if (!hasFocus()) {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QTextEdit::focusOutEvent(&out);
    }
  }
  bool focusNextPrevChild(bool) override { return false; }
};

class TLineEngine : public TEditEngineQt {
public:
  explicit TLineEngine(TCustomEdit* owner) : TEditEngineQt(owner), W(new TLineWidget(this))
  {
    FChanged = QObject::connect(W, &QLineEdit::textChanged, W, [this](const QString&) { Changed(); });
  }
  ~TLineEngine() override
  {
    // The widget belongs to the control's window and may outlive the engine a moment.
    if (!W) return;
    QObject::disconnect(FChanged);
    W->Engine = nullptr;
  }
  QMetaObject::Connection FChanged;
  QWidget* Widget() override { return W; }
  bool MultiLine() const override { return false; }
  QString QText() const override { return W->text(); }
  void SetQText(const QString& text) override
  {
    // A single line shows line breaks as nothing, as the edit control does.
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    W->setText(t);
  }
  int SelStart() const override { return W->hasSelectedText() ? W->selectionStart() : W->cursorPosition(); }
  int SelLength() const override { return W->hasSelectedText() ? W->selectionLength() : 0; }
  int Cursor() const override { return W->cursorPosition(); }
  void SetSelection(int start, int length) override
  {
    const int n = static_cast<int>(W->text().size());
    start = std::clamp(start, 0, n);
    if (length < 0) {
      const int end = std::clamp(start - length, 0, n);
      W->setSelection(end, start - end);
    } else {
      W->setSelection(start, std::min(length, n - start));
    }
    if (length == 0) W->setCursorPosition(start);
  }
  void InsertQ(const QString& text) override { W->insert(text); }
  void SetReadOnly(bool value) override
  {
    W->setReadOnly(value);
    W->unsetCursor();
  }
  void SetQAlignment(Qt::Alignment a) override { W->setAlignment(a | Qt::AlignVCenter); }
  void SetPasswordChar(char c) override
  {
    if (!c) {
      W->setEchoMode(QLineEdit::Normal);
      W->setStyleSheet(QString());
      return;
    }
    W->setEchoMode(QLineEdit::Password);
    unsigned char b = static_cast<unsigned char>(c);
    W->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; border: none; background: transparent; }")
                         .arg(static_cast<unsigned>(AnsiCharToUnicode(b))));
  }
  void SetMargins(int frame) override { W->setTextMargins(frame, frame, frame, frame); }
  bool CanUndo() const override { return W->isUndoAvailable(); }
  void Undo() override { W->undo(); }
  void ClearUndo() override
  {
    // The line edit keeps no history across setText.
    const QString t = W->text();
    const int s = SelStart(), l = SelLength();
    const QSignalBlocker block(W);
    W->setText(t);
    SetSelection(s, l);
  }
  QPointer<TLineWidget> W;
};

// Positions of the multi-line editor: the toolkit counts one between lines, the edit two.
class TTextEngine : public TEditEngineQt {
public:
  explicit TTextEngine(TCustomEdit* owner) : TEditEngineQt(owner), W(new TTextWidget(this))
  {
    FChanged = QObject::connect(W, &QTextEdit::textChanged, W, [this] { Changed(); });
  }
  ~TTextEngine() override
  {
    if (!W) return;
    QObject::disconnect(FChanged);
    W->Engine = nullptr;
  }
  QMetaObject::Connection FChanged;
  QWidget* Widget() override { return W; }
  bool MultiLine() const override { return true; }
  QString Raw() const
  {
    QString t = W->document()->toRawText();
    for (QChar& ch : t)
      if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) ch = QLatin1Char('\n');
    return t;
  }
  QString QText() const override
  {
    QString t = Raw();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
  }
  void SetQText(const QString& text) override
  {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    W->setPlainText(t);
    W->moveCursor(QTextCursor::Start);
  }
  int ToEdit(int q) const
  {
    const QString t = Raw();
    q = std::clamp(q, 0, static_cast<int>(t.size()));
    return q + static_cast<int>(t.left(q).count(QLatin1Char('\n')));
  }
  int ToQt(int e) const
  {
    const QString t = Raw();
    int pos = 0, q = 0;
    while (q < t.size() && pos < e) {
      pos += t[q] == QLatin1Char('\n') ? 2 : 1;
      ++q;
    }
    return q;
  }
  int SelStart() const override { return ToEdit(W->textCursor().selectionStart()); }
  int SelLength() const override
  {
    const QTextCursor c = W->textCursor();
    return ToEdit(c.selectionEnd()) - ToEdit(c.selectionStart());
  }
  int Cursor() const override { return ToEdit(W->textCursor().position()); }
  void SetSelection(int start, int length) override
  {
    QTextCursor c = W->textCursor();
    const int a = ToQt(start), b = ToQt(start + std::abs(length));
    if (length < 0) {
      c.setPosition(b);
      c.setPosition(a, QTextCursor::KeepAnchor);
    } else {
      c.setPosition(a);
      c.setPosition(b, QTextCursor::KeepAnchor);
    }
    W->setTextCursor(c);
  }
  void InsertQ(const QString& text) override
  {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    W->textCursor().insertText(t);
  }
  void SetReadOnly(bool value) override
  {
    W->setReadOnly(value);
    W->viewport()->unsetCursor();
  }
  void SetQAlignment(Qt::Alignment a) override
  {
    QTextOption option = W->document()->defaultTextOption();
    option.setAlignment(a);
    W->document()->setDefaultTextOption(option);
  }
  void SetPasswordChar(char) override {}  // the edit control has no password mode with several lines
  void SetWordWrap(bool wrap) override { W->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); }
  void SetMargins(int frame) override { W->setViewportMargins(frame, frame, frame, frame); }
  bool CanUndo() const override { return W->document()->isUndoAvailable(); }
  void Undo() override { W->undo(); }
  void ClearUndo() override { W->document()->clearUndoRedoStacks(); }
  QPointer<TTextWidget> W;
};

}  // namespace

void TEditEngineQt::Changed()
{
  if (!Owner || Owner->FSettingText > 0) return;
  TCustomEdit* o = Owner;
  SafeCall([o] {
    o->FModified = true;
    o->EngineChanged();
  });
}

void TEditEngineQt::PaintFrame(QWidget* w)
{
  if (!Owner) return;
  if (Frame.size() != w->size() || FrameDirty) {
    FrameDirty = false;
    Frame = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
    Frame.fill(Qt::transparent);
    TCustomEdit* o = Owner;
    QImage* frame = &Frame;
    SafeCall([o, frame] {
      // The room around the text area keeps the edit's colour.
      QPainter p(frame);
      const int f = o->FrameWidth();
      if (f > 0) {
        const QRect all = frame->rect();
        const QRegion ring = QRegion(all).subtracted(QRegion(all.adjusted(f, f, -f, -f)));
        for (const QRect& r : ring) p.fillRect(r, ToQColor(o->EditColor()));
      }
      p.end();
      TImageDC dc;
      dc.Image = frame;
      TImageCanvas canvas(&dc);
      o->PaintFrame(&canvas, TRect(0, 0, frame->width(), frame->height()));
    });
  }
  QPainter p(w);
  p.drawImage(0, 0, Frame);
}

QString TEditEngineQt::Admit(const QString& text)
{
  if (!Owner) return QString();
  return ToQString(Owner->Filtered(FromQStringDropping(text)));
}

bool TEditEngineQt::PasteFiltered()
{
  if (!Owner) return false;
  TCustomEdit* o = Owner;
  SafeCall([o] { o->PasteFromClipboard(); });
  return true;
}

void TEditEngineQt::AfterMouse()
{
  if (!Owner) return;
  TCustomEdit* o = Owner;
  SafeCall([o] { o->EditorClicked(); });
}

void TEditEngineQt::Embed()
{
  QWidget* w = Widget();
  EmbedClientWidget(Owner, w);
  w->installEventFilter(new TFocusReasonFilter(w));
  // The pointer shows the control's cursor (or the window class's I-beam) over the editor.
  w->unsetCursor();
  if (auto* te = dynamic_cast<QTextEdit*>(w)) te->viewport()->unsetCursor();
  w->setAttribute(Qt::WA_InputMethodEnabled, true);
}

std::unique_ptr<TEditEngine> TEditEngine::Make(TCustomEdit* owner, bool multiLine)
{
  std::unique_ptr<TEditEngineQt> engine;
  if (multiLine)
    engine = std::make_unique<TTextEngine>(owner);
  else
    engine = std::make_unique<TLineEngine>(owner);
  engine->Embed();
  return engine;
}

void TEditEngineQt::ApplyLook(TColor back, TColor text, int frame)
{
  QWidget* w = Widget();
  QPalette pal = w->palette();
  const QColor backColor = ToQColor(back);
  const QColor textColor = ToQColor(text);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(g, QPalette::Base, backColor);
    pal.setColor(g, QPalette::Window, backColor);
    pal.setColor(g, QPalette::Text, g == QPalette::Disabled ? ToQColor(clGrayText) : textColor);
    pal.setColor(g, QPalette::Highlight, ToQColor(clHighlight));
    pal.setColor(g, QPalette::HighlightedText, ToQColor(clHighlightText));
  }
  if (pal != w->palette()) w->setPalette(pal);
  SetMargins(frame);
  FrameDirty = true;
  w->update();
  if (auto* te = dynamic_cast<QTextEdit*>(w)) te->viewport()->update();
}

bool TEditEngineQt::FocusedByClick() { return TakeFocusReason(Widget()) == Qt::MouseFocusReason; }

AnsiString ClipboardAnsiText()
{
  QClipboard* cb = QGuiApplication::clipboard();
  return cb ? FromQStringDropping(cb->text()) : AnsiString();
}

void SetClipboardAnsiText(const AnsiString& text)
{
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(ToQString(text));
}
