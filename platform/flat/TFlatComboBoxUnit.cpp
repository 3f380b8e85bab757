#include "TFlatComboBoxUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QValidator>

#include <algorithm>

#include "ControlsQt.h"
#include "GraphicsQt.h"
#include "VclHooks.h"
#include "FlatPaint.h"

namespace {

constexpr int kArrowWidth = 16;
constexpr int kBarWidth = 13;

// The items of a combo box: a string list that tells its box of every change, as the items
// of a Windows combo box live in the box itself.
class TFlatComboItems : public TStrings {
public:
  explicit TFlatComboItems(TFlatComboBox* combo) : FCombo(combo) { FList.SetDuplicates(dupAccept); }

  int Count() const override { return FList.Count(); }
  AnsiString Get(int index) const override { return FList.Get(index); }
  TObject* GetObject(int index) const override { return FList.GetObject(index); }
  void PutObject(int index, TObject* obj) override { FList.PutObject(index, obj); }
  int AddObject(const AnsiString& s, TObject* obj) override
  {
    int index = FList.Count();
    if (FList.Sorted())
      index = FList.AddObject(s, obj);
    else
      FList.InsertObject(index, s, obj);
    FCombo->ItemInserted(index);
    return index;
  }
  void Insert(int index, const AnsiString& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(int index, const AnsiString& s, TObject* obj) override
  {
    // A sorted box puts every new item at its place.
    if (FList.Sorted()) {
      AddObject(s, obj);
      return;
    }
    FList.InsertObject(index, s, obj);
    FCombo->ItemInserted(index);
  }
  void Delete(int index) override
  {
    FList.Delete(index);
    FCombo->ItemDeleted(index);
  }
  void Clear() override
  {
    FList.Clear();
    FCombo->ItemsCleared();
  }
  int IndexOf(const AnsiString& s) const override { return FList.IndexOf(s); }

  void SetSorted(bool sorted) { FList.SetSorted(sorted); }

protected:
  void SetUpdateState(bool updating) override
  {
    if (!updating) FCombo->ItemsUpdated();
  }

private:
  TFlatComboBox* FCombo;
  TStringList FList;
};

// The drop-down list: a popup window below (or above) the box.
class TComboPopup : public QWidget {
public:
  TComboPopup(TFlatComboBox* combo, QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), Combo(combo)
  {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMouseReplay);  // a press that closes the list does nothing more
    Bar = new QScrollBar(Qt::Vertical, this);
    Bar->setFocusPolicy(Qt::NoFocus);
    connect(Bar, &QScrollBar::valueChanged, this, [this] { update(); });
  }

  TFlatComboBox* Combo;  // null once the box is gone
  QScrollBar* Bar;
  int Hot = -1;

  int Count() const { return Combo ? Combo->Items()->Count() : 0; }
  int ItemHeight() const { return Combo ? std::max(Combo->ItemHeight(), 1) : 16; }
  int Rows() const { return std::max(1, std::min(Count(), Combo ? std::max(Combo->DropDownCount(), 1) : 8)); }
  int ListRight() const { return Bar->isVisible() ? width() - 1 - kBarWidth : width() - 1; }
  int RowAt(QPoint p) const
  {
    if (p.x() < 1 || p.x() >= ListRight() || p.y() < 1 || p.y() >= height() - 1) return -1;
    const int index = Bar->value() + (p.y() - 1) / ItemHeight();
    return index < Count() ? index : -1;
  }
  void EnsureVisible(int index)
  {
    if (index < 0) return;
    if (index < Bar->value()) Bar->setValue(index);
    if (index >= Bar->value() + Rows()) Bar->setValue(index - Rows() + 1);
  }

  void Layout()
  {
    if (!Combo) return;
    QWidget* box = ControlWidget(Combo);
    const int rows = Rows();
    const int w = std::max(Combo->Width(), 20), h = rows * ItemHeight() + 2;
    const bool scroll = Count() > rows;
    Bar->setRange(0, std::max(Count() - rows, 0));
    Bar->setPageStep(rows);
    Bar->setGeometry(w - 1 - kBarWidth, 1, kBarWidth, h - 2);
    Bar->setVisible(scroll);
    const QString border = ToQColor(Combo->ColorBorder()).name();
    Bar->setStyleSheet(QString("QScrollBar:vertical { background: %1; width: %2px; border: none;"
                               " border-left: 1px solid %3; margin: 0; }"
                               "QScrollBar::handle:vertical { background: %3; min-height: 10px; }"
                               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                           .arg(ToQColor(Combo->ColorArrowBackground()).name())
                           .arg(kBarWidth)
                           .arg(border));
    QPoint at = box->mapToGlobal(QPoint(0, Combo->Height()));
    if (QScreen* s = box->screen()) {
      const QRect area = s->geometry();
      if (at.y() + h > area.bottom() + 1) at.setY(box->mapToGlobal(QPoint(0, 0)).y() - h);
    }
    setGeometry(at.x(), at.y(), w, h);
  }

  void Open()
  {
    Hot = Combo ? Combo->ItemIndex() : -1;
    Layout();
    Bar->setValue(0);
    EnsureVisible(Hot);
    show();
  }

  void Choose(int index)
  {
    TFlatComboBox* combo = Combo;
    hide();
    if (combo && index >= 0) SafeCall([&] { combo->ChooseByUser(index); });
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    if (!Combo) return;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Combo->Color()));
    const QFont font = ToQFont(*Combo->Font());
    p.setFont(font);
    const int ih = ItemHeight();
    const int right = ListRight();
    for (int row = 0; row < Rows(); ++row) {
      const int index = Bar->value() + row;
      if (index >= Count()) break;
      const QRect r(1, 1 + row * ih, right - 1, ih);
      const bool hot = index == Hot;
      if (hot) p.fillRect(r, ToQColor(clHighlight));
      p.setPen(ToQColor(hot ? clHighlightText : Combo->Font()->Color()));
      p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 ToQString(Combo->Items()->Get(index)));
    }
    p.setPen(ToQColor(Combo->ColorBorder()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
  }

  void mouseMoveEvent(QMouseEvent* e) override
  {
    const int index = RowAt(e->position().toPoint());
    if (index >= 0 && index != Hot) {
      Hot = index;
      update();
    }
  }

  void mousePressEvent(QMouseEvent* e) override
  {
    if (!rect().contains(e->position().toPoint())) {
      QWidget::mousePressEvent(e);  // closes the list
      return;
    }
    const int index = RowAt(e->position().toPoint());
    if (index >= 0) {
      Hot = index;
      update();
    }
  }

  void mouseReleaseEvent(QMouseEvent* e) override
  {
    // The release of the press that opened the list lies outside it and changes nothing.
    if (e->button() != Qt::LeftButton) return;
    const int index = RowAt(e->position().toPoint());
    if (index >= 0) Choose(index);
  }

  void wheelEvent(QWheelEvent* e) override
  {
    const int notches = e->angleDelta().y() / 120;
    Bar->setValue(Bar->value() - notches * 3);
  }

  void keyPressEvent(QKeyEvent* e) override
  {
    const int count = Count();
    auto moveTo = [&](int index) {
      if (count == 0) return;
      Hot = std::clamp(index, 0, count - 1);
      EnsureVisible(Hot);
      update();
    };
    const bool alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
      case Qt::Key_Up:
        if (alt) {
          Choose(Hot);
          return;
        }
        moveTo(Hot < 0 ? 0 : Hot - 1);
        return;
      case Qt::Key_Down:
        if (alt) {
          Choose(Hot);
          return;
        }
        moveTo(Hot + 1);
        return;
      case Qt::Key_PageUp: moveTo((Hot < 0 ? 0 : Hot) - (Rows() - 1)); return;
      case Qt::Key_PageDown: moveTo((Hot < 0 ? 0 : Hot) + (Rows() - 1)); return;
      case Qt::Key_Home: moveTo(0); return;
      case Qt::Key_End: moveTo(count - 1); return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab: Choose(Hot); return;
      case Qt::Key_Escape:
      case Qt::Key_F4: hide(); return;
      default: e->accept(); return;
    }
  }

  void hideEvent(QHideEvent*) override
  {
    if (TFlatComboBox* combo = Combo) SafeCall([&] { combo->ListClosed(); });
  }
};

}  // namespace

struct TFlatComboBox::TParts {
  QLineEdit* Edit = nullptr;  // the typed text; a child of the box's widget
  QMetaObject::Connection EditConnection;
  QPointer<TComboPopup> Popup;
  bool Closing = false;
};

TFlatComboBox::TFlatComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TFlatComboItems>(this)), FParts(std::make_unique<TParts>())
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetColor(clWindow);
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);

  auto* edit = new QLineEdit();
  edit->setFrame(false);
  edit->setAutoFillBackground(false);
  edit->setValidator(new TAnsiValidator(edit));
  EmbedClientWidget(this, edit);
  FParts->Edit = edit;
  FParts->EditConnection = QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& s) {
    const AnsiString text = FromQString(s);
    SafeCall([&] { EditChanged(text); });
  });
  ApplyEditFont();
  ApplyStyle();
}

TFlatComboBox::~TFlatComboBox()
{
  QObject::disconnect(FParts->EditConnection);
  if (TComboPopup* popup = FParts->Popup) {
    popup->Combo = nullptr;
    delete popup;
  }
}

TStrings* TFlatComboBox::Items() const { return FItems.get(); }

void TFlatComboBox::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      if (!Focused() && CanFocus()) SetFocus();
      const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      if (FStyle == csDropDownList || (FStyle == csDropDown && ArrowRect().Contains(p))) {
        // The list takes the mouse from here: this press is no click of the box.
        SetMouseCapture(false);
        SetControlState(ControlState() - TControlState{csClicked, csLButtonDown});
        SetDroppedDown(!DroppedDown());
        return;
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_GETDLGCODE:
      TCustomControl::Dispatch(m);
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SYSKEYDOWN:
      if (m.WParam == VK_DOWN && FStyle != csSimple) {
        SetDroppedDown(true);
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      TCustomControl::Dispatch(m);
      if (!Enabled() || !Visible()) SetDroppedDown(false);
      ApplyEditFont();
      return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}

// ---- Text, items and choice ---------------------------------------------------------------------

void TFlatComboBox::SetText(const AnsiString& text)
{
  if (FStyle == csDropDownList) {
    SetItemIndex(FItems->IndexOf(text));
    return;
  }
  SetBoxText(text);
}

void TFlatComboBox::SetBoxText(const AnsiString& text)
{
  TCustomControl::SetText(text);
  QLineEdit* edit = FParts->Edit;
  const QString q = ToQString(text);
  if (edit && edit->text() != q) edit->setText(q);
}

void TFlatComboBox::EditChanged(const AnsiString& text)
{
  TCustomControl::SetText(text);
  if (FItemIndex >= 0 && (FItemIndex >= FItems->Count() || FItems->Get(FItemIndex) != text)) FItemIndex = -1;
  Change();
}

void TFlatComboBox::Change()
{
  if (OnChange) OnChange(this);
}

void TFlatComboBox::SetItemIndex(int value)
{
  if (value < -1 || value >= FItems->Count()) value = -1;
  FItemIndex = value;
  SetBoxText(value >= 0 ? FItems->Get(value) : AnsiString());
  Invalidate();
}

void TFlatComboBox::ChooseByUser(int index)
{
  if (index < 0 || index >= FItems->Count() || index == FItemIndex) return;
  SetItemIndex(index);
  if (QLineEdit* edit = FParts->Edit; edit && FStyle != csDropDownList) edit->selectAll();
  Change();
}

void TFlatComboBox::ItemsCleared()
{
  FItemIndex = -1;
  SetBoxText(AnsiString());
  ItemsUpdated();
}

void TFlatComboBox::ItemInserted(int index)
{
  if (FItemIndex >= index) ++FItemIndex;
  ItemsUpdated();
}

void TFlatComboBox::ItemDeleted(int index)
{
  if (FItemIndex == index) {
    FItemIndex = -1;
    if (FStyle == csDropDownList) SetBoxText(AnsiString());
  } else if (FItemIndex > index) {
    --FItemIndex;
  }
  ItemsUpdated();
}

void TFlatComboBox::ItemsUpdated()
{
  if (FItems->UpdateCount() > 0) return;
  if (TComboPopup* popup = FParts->Popup; popup && popup->isVisible()) {
    popup->Hot = std::min(popup->Hot, FItems->Count() - 1);
    popup->Layout();
    popup->update();
  }
  Invalidate();
}

void TFlatComboBox::SetSorted(bool value)
{
  if (value == FSorted) return;
  FSorted = value;
  // The chosen item keeps being chosen wherever sorting puts it.
  const bool chosen = FItemIndex >= 0;
  const AnsiString s = chosen ? FItems->Get(FItemIndex) : AnsiString();
  TObject* obj = chosen ? FItems->GetObject(FItemIndex) : nullptr;
  static_cast<TFlatComboItems*>(FItems.get())->SetSorted(value);
  if (chosen)
    for (int i = 0; i < FItems->Count(); ++i)
      if (FItems->GetObject(i) == obj && FItems->Get(i) == s) {
        FItemIndex = i;
        break;
      }
  ItemsUpdated();
}

void TFlatComboBox::StepChoice(int delta, bool absolute)
{
  const int count = FItems->Count();
  if (count == 0) return;
  int index = absolute ? delta : (FItemIndex < 0 ? 0 : FItemIndex + delta);
  if (!absolute && FItemIndex < 0) index = 0;
  ChooseByUser(std::clamp(index, 0, count - 1));
}

// ---- Style, sizes and colours -------------------------------------------------------------------

void TFlatComboBox::SetStyle(TComboBoxStyle value)
{
  if (value == FStyle) return;
  FStyle = value;
  SetDroppedDown(false);
  if (FStyle == csDropDownList) SetBoxText(FItemIndex >= 0 ? FItems->Get(FItemIndex) : AnsiString());
  ApplyStyle();
}

void TFlatComboBox::ApplyStyle()
{
  QWidget* w = ControlWidget(this);
  QLineEdit* edit = FParts->Edit;
  if (!w || !edit) return;
  const bool hadFocus = Focused();
  if (FStyle == csDropDownList) {
    // No typing: the box itself takes the focus and the keys.
    w->setFocusProxy(nullptr);
    if (hadFocus) w->setFocus(Qt::OtherFocusReason);
    edit->hide();
  } else {
    edit->setTextMargins(2, 0, FStyle == csDropDown ? kArrowWidth + 1 : 1, 0);
    edit->setText(ToQString(Text()));
    edit->show();
    w->setFocusProxy(edit);
    if (hadFocus) edit->setFocus(Qt::OtherFocusReason);
  }
  Invalidate();
}

void TFlatComboBox::ApplyEditFont()
{
  QLineEdit* edit = FParts->Edit;
  if (!edit) return;
  edit->setFont(ToQFont(*Font()));
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  pal.setColor(QPalette::Active, QPalette::Text, ToQColor(Font()->Color()));
  pal.setColor(QPalette::Inactive, QPalette::Text, ToQColor(Font()->Color()));
  pal.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
  pal.setColor(QPalette::Highlight, ToQColor(clHighlight));
  pal.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
  edit->setPalette(pal);
}

void TFlatComboBox::SetItemHeight(int value)
{
  value = std::max(value, 1);
  if (value == FItemHeight) return;
  FItemHeight = value;
  ItemsUpdated();
}

void TFlatComboBox::SetMaxLength(int value)
{
  FMaxLength = std::max(value, 0);
  if (QLineEdit* edit = FParts->Edit) edit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TFlatComboBox::SetDropDownCount(int value) { FDropDownCount = std::max(value, 1); }

void TFlatComboBox::SetLookColor(TColor& field, TColor value)
{
  if (field == value) return;
  field = value;
  Invalidate();
}

TRect TFlatComboBox::ArrowRect() const
{
  if (FStyle == csSimple) return TRect();
  const int w = std::min(kArrowWidth, std::max(Width() - 2, 0));
  return TRect(Width() - 1 - w, 1, Width() - 1, std::max(Height() - 1, 1));
}

// ---- The list -----------------------------------------------------------------------------------

bool TFlatComboBox::DroppedDown() const { return FParts->Popup && FParts->Popup->isVisible(); }

void TFlatComboBox::SetDroppedDown(bool value)
{
  if (value == DroppedDown()) return;
  if (!value) {
    FParts->Popup->hide();
    return;
  }
  if (FStyle == csSimple || !Enabled() || !Showing()) return;
  if (OnDropDown) OnDropDown(this);
  if (!FParts->Popup) FParts->Popup = new TComboPopup(this, ControlWidget(this));
  FParts->Popup->Open();
  Invalidate();
}

void TFlatComboBox::ListClosed()
{
  Invalidate();
  if (OnCloseUp) OnCloseUp(this);
}

// ---- Keys ---------------------------------------------------------------------------------------

void TFlatComboBox::KeyDown(Word& key, TShiftState shift)
{
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || shift.Contains(ssCtrl)) return;
  const int page = std::max(FDropDownCount - 1, 1);
  switch (key) {
    case VK_F4:
      if (FStyle != csSimple) SetDroppedDown(true);
      key = 0;
      break;
    case VK_UP:
    case VK_LEFT:
      if (key == VK_LEFT && FStyle != csDropDownList) return;  // moves the caret
      StepChoice(-1, false);
      key = 0;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      if (key == VK_RIGHT && FStyle != csDropDownList) return;
      StepChoice(1, false);
      key = 0;
      break;
    case VK_PRIOR:
      StepChoice(-page, false);
      key = 0;
      break;
    case VK_NEXT:
      StepChoice(page, false);
      key = 0;
      break;
    case VK_HOME:
    case VK_END:
      if (FStyle != csDropDownList) return;
      StepChoice(key == VK_HOME ? 0 : FItems->Count() - 1, true);
      key = 0;
      break;
    default: break;
  }
}

void TFlatComboBox::KeyPress(char& key)
{
  TCustomControl::KeyPress(key);
  if (FStyle != csDropDownList || static_cast<unsigned char>(key) < 32) return;
  // The next item, after the chosen one and round, that starts with the letter typed.
  const AnsiString letter = AnsiUpperCase(std::string_view(&key, 1));
  const int count = FItems->Count();
  for (int step = 1; step <= count; ++step) {
    const int index = ((FItemIndex < 0 ? -1 : FItemIndex) + step) % count;
    const AnsiString item = FItems->Get(index);
    if (!item.empty() && AnsiUpperCase(std::string_view(item.data(), 1)) == letter) {
      ChooseByUser(index);
      break;
    }
  }
  key = 0;
}

// ---- Painting -----------------------------------------------------------------------------------

void TFlatComboBox::Paint()
{
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool enabled = Enabled();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(enabled ? Color() : clBtnFace);
  c->FillRect(r);
  DrawFrame(c, r, FColorBorder, FColorBorder);

  const TRect a = ArrowRect();
  if (a.Width() > 0) {
    c->Brush()->SetColor(DroppedDown() ? MixColors(FColorArrowBackground, FColorBorder, 25) : FColorArrowBackground);
    c->FillRect(a);
    c->Brush()->SetColor(FColorBorder);
    c->FillRect(TRect(a.Left, a.Top, a.Left + 1, a.Bottom));
    const int cx = (a.Left + 1 + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
    const TColor arrow = enabled ? FColorArrow : clBtnShadow;
    c->Brush()->SetColor(arrow);
    c->Pen()->SetColor(arrow);
    c->Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
  }

  if (FStyle != csDropDownList) return;
  const TRect t(2, 2, (a.Width() > 0 ? a.Left : r.Right - 1) - 1, r.Bottom - 2);
  const bool marked = enabled && Focused() && !DroppedDown();
  if (marked) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->FillRect(t);
  }
  c->SetFont(Font());
  if (marked) c->Font()->SetColor(clHighlightText);
  if (!enabled) c->Font()->SetColor(clGrayText);
  const AnsiString& text = Text();
  c->Brush()->SetStyle(bsClear);
  c->TextRect(t, t.Left + 2, t.Top + (t.Height() - c->TextHeight(text)) / 2, text);
}
