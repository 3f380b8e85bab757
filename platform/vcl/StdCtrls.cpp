// Labels, edits on the toolkit's editors, and push buttons.
#include "StdCtrls.h"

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
#include "Forms.h"
#include "GraphicsQt.h"

// ---- TSizeConstraints ---------------------------------------------------------------------------

void TSizeConstraints::Changed()
{
  if (OnChange) OnChange(this);
}

void TSizeConstraints::SetMinWidth(int v)
{
  v = std::max(v, 0);
  if (v == FMinWidth) return;
  FMinWidth = v;
  if (FMaxWidth > 0 && FMaxWidth < v) FMaxWidth = v;
  Changed();
}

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
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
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
  if (FConstraints) FConstraints->Apply(width, height);
  TGraphicControl::SetBounds(left, top, width, height);
}

void TCustomLabel::Loaded()
{
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value)
{
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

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

void TCustomLabel::DoDrawText(TRect& rect, UINT flags)
{
  AnsiString text = GetLabelText();
  // An empty caption still measures one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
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
  canvas->Brush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
  if (FAlignment == taRightJustify)
    flags |= DT_RIGHT;
  else if (FAlignment == taCenter)
    flags |= DT_CENTER;
  if (FLayout != tlTop) {
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    const int offset = FLayout == tlBottom ? Height() - calc.Bottom : (Height() - calc.Bottom) / 2;
    rect.Top += offset;
    rect.Bottom += offset;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds()
{
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  TRect rect = ClientRect();
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
  int w = rect.Right, h = rect.Bottom;
  FConstraints->Apply(w, h);
  int x = Left();
  // A right-aligned label keeps its right edge.
  if (FAlignment == taRightJustify) x += Width() - w;
  SetBounds(x, Top(), w, h);
}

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

// What both toolkit editors offer the edit. Positions are the edit's (a line break counts two).
struct TEditEngine {
  explicit TEditEngine(TCustomEdit* owner) : Owner(owner) {}
  virtual ~TEditEngine() = default;

  virtual QWidget* Widget() = 0;
  virtual bool MultiLine() const = 0;
  // The text in the edit's form ("\r\n" between lines).
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual int Cursor() const = 0;
  // A negative length puts the caret at the start of the selection.
  virtual void SetSelection(int start, int length) = 0;
  virtual void Insert(const QString& text) = 0;
  virtual void SetReadOnly(bool value) = 0;
  virtual void SetAlignment(Qt::Alignment a) = 0;
  virtual void SetPasswordChar(char c) = 0;
  virtual void SetMargins(int frame) = 0;
  virtual bool CanUndo() const = 0;
  virtual void Undo() = 0;
  virtual void ClearUndo() = 0;

  // Stops calling the edit (it is being freed or replaced).
  void Detach() { Owner = nullptr; }
  // The signal of a change: by the user unless the edit is setting the text itself.
  void Changed();
  // The edit's frame, painted over the editor.
  void PaintFrame(QWidget* w);
  // Paste and typed text that the edit lets in.
  bool PasteFiltered();
  QString Admit(const QString& text);
  void AfterMouse();

  TCustomEdit* Owner;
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
  explicit TLineWidget(TEditEngine* engine) : Engine(engine)
  {
    setFrame(false);
    setValidator(new TAnsiValidator(this));
    setAcceptDrops(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    static QProxyStyle* const style = new TNoCaretOverSelectionStyle();  // shared, lives to the end
    setStyle(style);
  }
  TEditEngine* Engine;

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
  explicit TTextWidget(TEditEngine* engine) : Engine(engine)
  {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    document()->setDocumentMargin(2);
  }
  TEditEngine* Engine;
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
    if (source->hasText() && Engine) Engine->Insert(Engine->Admit(source->text()));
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

class TLineEngine : public TEditEngine {
public:
  explicit TLineEngine(TCustomEdit* owner) : TEditEngine(owner), W(new TLineWidget(this))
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
  QString Text() const override { return W->text(); }
  void SetText(const QString& text) override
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
  void Insert(const QString& text) override { W->insert(text); }
  void SetReadOnly(bool value) override
  {
    W->setReadOnly(value);
    W->unsetCursor();
  }
  void SetAlignment(Qt::Alignment a) override { W->setAlignment(a | Qt::AlignVCenter); }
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
class TTextEngine : public TEditEngine {
public:
  explicit TTextEngine(TCustomEdit* owner) : TEditEngine(owner), W(new TTextWidget(this))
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
  QString Text() const override
  {
    QString t = Raw();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
  }
  void SetText(const QString& text) override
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
  void Insert(const QString& text) override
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
  void SetAlignment(Qt::Alignment a) override
  {
    QTextOption option = W->document()->defaultTextOption();
    option.setAlignment(a);
    W->document()->setDefaultTextOption(option);
  }
  void SetPasswordChar(char) override {}  // the edit control has no password mode with several lines
  void SetMargins(int frame) override { W->setViewportMargins(frame, frame, frame, frame); }
  bool CanUndo() const override { return W->document()->isUndoAvailable(); }
  void Undo() override { W->undo(); }
  void ClearUndo() override { W->document()->clearUndoRedoStacks(); }
  QPointer<TTextWidget> W;
};

}  // namespace

void TEditEngine::Changed()
{
  if (!Owner || Owner->FSettingText > 0) return;
  TCustomEdit* o = Owner;
  SafeCall([o] {
    o->FModified = true;
    o->EngineChanged();
  });
}

void TEditEngine::PaintFrame(QWidget* w)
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
      o->PaintFrameImage();
    });
  }
  QPainter p(w);
  p.drawImage(0, 0, Frame);
}

QString TEditEngine::Admit(const QString& text)
{
  if (!Owner) return QString();
  return ToQString(Owner->Filtered(FromQStringDropping(text)));
}

bool TEditEngine::PasteFiltered()
{
  if (!Owner) return false;
  TCustomEdit* o = Owner;
  SafeCall([o] { o->PasteFromClipboard(); });
  return true;
}

void TEditEngine::AfterMouse()
{
  if (!Owner) return;
  TCustomEdit* o = Owner;
  SafeCall([o] { o->EditorClicked(); });
}

// ---- TCustomEdit --------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque} - TControlStyle{csSetCaption});
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  MakeEngine(false);
  SetBounds(0, 0, 121, 21);
}

TCustomEdit::~TCustomEdit()
{
  if (FEngine) FEngine->Detach();
  FEngine.reset();
}

void TCustomEdit::MakeEngine(bool multiLine)
{
  std::unique_ptr<TEditEngine> old = std::move(FEngine);
  QString text;
  int selStart = 0, selLength = 0;
  bool hadFocus = false;
  if (old) {
    old->Detach();
    text = old->Text();
    selStart = old->SelStart();
    selLength = old->SelLength();
    hadFocus = old->Widget()->hasFocus();
  }
  if (multiLine)
    FEngine = std::make_unique<TTextEngine>(this);
  else
    FEngine = std::make_unique<TLineEngine>(this);
  QWidget* w = FEngine->Widget();
  EmbedClientWidget(this, w);
  w->installEventFilter(new TFocusReasonFilter(w));
  // The pointer shows the control's cursor (or the window class's I-beam) over the editor.
  w->unsetCursor();
  if (auto* te = dynamic_cast<QTextEdit*>(w)) te->viewport()->unsetCursor();
  w->setAttribute(Qt::WA_InputMethodEnabled, true);
  ++FSettingText;
  FEngine->SetText(text);
  --FSettingText;
  FEngine->SetSelection(selStart, selLength);
  FEngine->SetReadOnly(FReadOnly);
  ApplyFont();
  ApplyLook();
  if (old) {
    // The new editor takes the focus before the old one goes, so it never lands elsewhere.
    if (hadFocus) w->setFocus(Qt::OtherFocusReason);
    QWidget* ow = old->Widget();
    ow->hide();
    ow->deleteLater();
  }
}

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
  if (had || !HandleAllocated()) return;
  TCreateParams params;
  CreateParams(params);
  ApplyParams(params);
}

void TCustomEdit::RecreateWnd()
{
  if (!HandleAllocated()) return;
  TCreateParams params;
  CreateParams(params);
  ApplyParams(params);
}

void TCustomEdit::ApplyParams(const TCreateParams& params)
{
  FStyle = params.Style;
  const bool multi = (params.Style & ES_MULTILINE) != 0;
  if (multi != FEngine->MultiLine()) MakeEngine(multi);
  Qt::Alignment a = Qt::AlignLeft;
  if (params.Style & ES_RIGHT)
    a = Qt::AlignRight;
  else if (params.Style & ES_CENTER)
    a = Qt::AlignHCenter;
  FEngine->SetAlignment(a);
  FEngine->SetReadOnly(FReadOnly || (params.Style & ES_READONLY));
  FEngine->SetPasswordChar(FPasswordChar ? FPasswordChar : ((params.Style & ES_PASSWORD) ? '*' : 0));
  if (auto* te = dynamic_cast<QTextEdit*>(FEngine->Widget()))
    te->setLineWrapMode((params.Style & ES_AUTOHSCROLL) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
  ApplyLook();
}

bool TCustomEdit::IsMultiLine() const { return FEngine && FEngine->MultiLine(); }

void TCustomEdit::ApplyFont()
{
  QWidget* w = FEngine->Widget();
  w->setFont(ToQFont(*Font()));
}

void TCustomEdit::ApplyLook()
{
  if (!FEngine) return;
  QWidget* w = FEngine->Widget();
  QPalette pal = w->palette();
  const QColor back = ToQColor(EditColor());
  const QColor text = ToQColor(Font()->Color());
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(g, QPalette::Base, back);
    pal.setColor(g, QPalette::Window, back);
    pal.setColor(g, QPalette::Text, g == QPalette::Disabled ? ToQColor(clGrayText) : text);
    pal.setColor(g, QPalette::Highlight, ToQColor(clHighlight));
    pal.setColor(g, QPalette::HighlightedText, ToQColor(clHighlightText));
  }
  if (pal != w->palette()) w->setPalette(pal);
  FEngine->SetMargins(FrameWidth());
  FEngine->FrameDirty = true;
  w->update();
  if (auto* te = dynamic_cast<QTextEdit*>(w)) te->viewport()->update();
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

void TCustomEdit::PaintFrameImage()
{
  TImageDC dc;
  dc.Image = &FEngine->Frame;
  TImageCanvas canvas(&dc);
  PaintFrame(&canvas, TRect(0, 0, FEngine->Frame.width(), FEngine->Frame.height()));
}

void TCustomEdit::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (IsMultiLine() ? DLGC_WANTALLKEYS : 0);
      return;
    case CM_FONTCHANGED:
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
    const bool typing = c >= 32 || (c == '\r' && IsMultiLine());
    if (typing && !FReadOnly) {
      if (c >= 32) {
        const AnsiString t = Filtered(AnsiString(1, static_cast<char>(c)));
        if (t.empty()) return;  // no room left
        m.WParam = static_cast<unsigned char>(t[0]);
      } else if (FMaxLength > 0 && static_cast<int>(EditorText().size()) - SelLength() + 2 > FMaxLength) {
        return;
      }
    }
  }
  TWinControl::DefaultHandler(m);
}

void TCustomEdit::DoEnter()
{
  // Entered by the keyboard or from code (not by a click), a one-line edit selects its text.
  const bool clicked = FEngine && TakeFocusReason(FEngine->Widget()) == Qt::MouseFocusReason;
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
  TControl::SetText(TextFromEditor(EditorText()));
  Change();
}

AnsiString TCustomEdit::EditorText() const { return FEngine ? FromQStringDropping(FEngine->Text()) : AnsiString(); }

void TCustomEdit::SetEditorText(const AnsiString& text, bool byUser)
{
  if (!FEngine || text == EditorText()) return;
  const int start = SelStart(), length = SelLength();
  ++FSettingText;
  FEngine->SetText(ToQString(text));
  // The caret stays where it was when the user's edit is made for them, and goes to the
  // start when the text is set from outside, as on Windows.
  if (byUser)
    FEngine->SetSelection(start, length);
  else
    FEngine->SetSelection(0, 0);
  --FSettingText;
  FModified = byUser;
  EngineChanged();
}

void TCustomEdit::TextRulesChanged() { TControl::SetText(TextFromEditor(EditorText())); }

void TCustomEdit::SetText(const AnsiString& text)
{
  AnsiString t = text;
  if (FCharCase == ecUpperCase)
    t = AnsiUpperCase(t);
  else if (FCharCase == ecLowerCase)
    t = AnsiLowerCase(t);
  const AnsiString editor = EditorFromText(t);
  FModified = false;
  if (editor == EditorText()) {
    TControl::SetText(TextFromEditor(editor));
    return;
  }
  ++FSettingText;
  FEngine->SetText(ToQString(editor));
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
  RecreateWnd();
  if (value != ecNormal) SetText(Text());
}

void TCustomEdit::SetHideSelection(bool value)
{
  if (value == FHideSelection) return;
  FHideSelection = value;
  RecreateWnd();
}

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
  const auto s = static_cast<std::size_t>(std::clamp(SelStart(), 0, static_cast<int>(t.size())));
  return t.substr(s, static_cast<std::size_t>(std::max(SelLength(), 0)));
}

void TCustomEdit::SetSelText(const AnsiString& value)
{
  if (!FEngine) return;
  const AnsiString before = EditorText();
  ++FSettingText;
  FEngine->Insert(ToQString(value));
  --FSettingText;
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
  QClipboard* cb = QGuiApplication::clipboard();
  return cb ? FromQStringDropping(cb->text()) : AnsiString();
}

void TCustomEdit::SetClipboardText(const AnsiString& text)
{
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(ToQString(text));
}

void TCustomEdit::CopyToClipboard()
{
  if (FPasswordChar) return;
  if (SelLength() > 0) SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard()
{
  if (FPasswordChar || FReadOnly || SelLength() == 0) return;
  CopyToClipboard();
  const AnsiString before = EditorText();
  ClearSelection();
  if (EditorText() != before) FModified = true;
}

void TCustomEdit::PasteFromClipboard()
{
  if (FReadOnly || !FEngine) return;
  const AnsiString t = Filtered(ClipboardText());
  if (t.empty() && SelLength() == 0) return;
  const AnsiString before = EditorText();
  ++FSettingText;
  FEngine->Insert(ToQString(t));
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
  PaintOnCanvas(FCanvas.get(), Impl(LayerKey())->SurfaceDC(), m, [this] { Paint(); });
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

bool TButton::Active() const
{
  TCustomForm* form = GetParentForm(this);
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  if (focused == this) return true;
  return FDefault && !dynamic_cast<TButton*>(focused);
}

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
      const TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
      if (shift.Empty() && DialogKey(static_cast<Word>(m.WParam))) m.Result = 1;
      return;
    }
    case WM_GETDLGCODE: m.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TButtonControl::Dispatch(m);
      if (m.Msg == WM_KILLFOCUS) {
        FSpaceDown = false;
        SetPressed(false);
      }
      Invalidate();
      return;
    default: TButtonControl::Dispatch(m); return;
  }
}

void TButton::Click()
{
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::SetPressed(bool value)
{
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
  if (FMouseDown) SetPressed(ClientRect().Contains(TPoint(x, y)));
  TButtonControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  const bool clicked = button == mbLeft && FMouseDown && ClientRect().Contains(TPoint(x, y));
  if (button == mbLeft) {
    FMouseDown = false;
    SetPressed(FSpaceDown);
  }
  TButtonControl::MouseUp(button, shift, x, y);
  if (clicked) Click();
}

void TButton::KeyDown(Word& key, TShiftState shift)
{
  TButtonControl::KeyDown(key, shift);
  if (key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
  }
}

void TButton::KeyUp(Word& key, TShiftState shift)
{
  TButtonControl::KeyUp(key, shift);
  if (key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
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
  if (Enabled() && Active()) c->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  TRect text = r;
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
  DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
