// The flat combo box's toolkit parts: the line edit of the typed text and the drop-down list,
// a popup window with its own scroll bar. The box's rules are in TFlatComboBoxUnit.cpp.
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
#include "TFlatComboBoxBinding.h"
#include "VclHooks.h"

namespace {

constexpr int kBarWidth = 13;

// The drop-down list: a popup window below (or above) the box.
class TComboPopup : public QWidget {
public:
  // As a Qt popup the window gets the mouse and keys while shown, and a press outside closes it.
  TComboPopup(TFlatComboBox* combo, QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), Combo(combo)
  {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMouseReplay);  // a press that closes the list does nothing more
    Bar = new QScrollBar(Qt::Vertical, this);
    // Keeps the keys going to the list after the bar has been used.
    Bar->setFocusPolicy(Qt::NoFocus);
    connect(Bar, &QScrollBar::valueChanged, this, [this] { update(); });
  }

  TFlatComboBox* Combo;  // null once the box is gone
  QScrollBar* Bar;
  // Item index of the highlighted row, or -1. It becomes the box's choice only through Choose.
  int Hot = -1;

  int Count() const { return Combo ? Combo->Items()->Count() : 0; }
  int ItemHeight() const { return Combo ? std::max(Combo->ItemHeight(), 1) : 16; }
  // At least one row, so an empty list still opens with a blank line. With 20 items and a limit of
  // 8 it is 8.
  int Rows() const { return std::max(1, std::min(Count(), Combo ? std::max(Combo->DropDownCount(), 1) : 8)); }
  // The first x to the right of the rows, leaving out the border and, when shown, the bar.
  int ListRight() const { return Bar->isVisible() ? width() - 1 - kBarWidth : width() - 1; }
  int RowAt(QPoint p) const
  {
    if (p.x() < 1 || p.x() >= ListRight() || p.y() < 1 || p.y() >= height() - 1) return -1;
    // With the bar at 5 and rows of 16 pixels, y = 40 gives 5 + 39 / 16 = 7. The border and any
    // space below the last item give -1.
    const int index = Bar->value() + (p.y() - 1) / ItemHeight();
    return index < Count() ? index : -1;
  }
  // Scrolls no further than needed: with 8 rows from 0, index 10 moves the bar to 3, so that rows
  // 3 to 10 show.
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
    // The bar's value is the index of the top row, so 20 items in 8 rows give the range 0..12 and
    // the last page is full.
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
      // A list that would pass the bottom of the screen goes above the box. QRect::bottom() is the
      // last row inside, hence the + 1: on a screen 1080 high, a list of 130 starting at 1000 is
      // moved up.
      if (at.y() + h > area.bottom() + 1) at.setY(box->mapToGlobal(QPoint(0, 0)).y() - h);
    }
    setGeometry(at.x(), at.y(), w, h);
  }

  void Open()
  {
    Hot = Combo ? Combo->ItemIndex() : -1;
    // Layout sets the bar's range first; setValue would otherwise be cut to the old one.
    Layout();
    Bar->setValue(0);
    EnsureVisible(Hot);
    show();
  }

  void Choose(int index)
  {
    TFlatComboBox* combo = Combo;
    // Hiding runs ListClosed, so OnCloseUp comes before the OnChange of the new choice. A negative
    // index just closes the list.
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
    // A one-pixel outline reaches one pixel beyond the size given, hence the - 1.
    p.drawRect(0, 0, width() - 1, height() - 1);
  }

  void mouseMoveEvent(QMouseEvent* e) override
  {
    const int index = RowAt(e->position().toPoint());
    // Moving over the border or the bar keeps the last highlighted row.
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
    // A press only highlights; the choice is made on release, so the user can still drag to
    // another row.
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
    // Each notch of 120 units moves three rows, and the bar keeps the value within its range.
    Bar->setValue(Bar->value() - notches * 3);
  }

  void keyPressEvent(QKeyEvent* e) override
  {
    const int count = Count();
    // Moves the highlight only, stopping at both ends; the box keeps its choice until Choose runs.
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
    // The one place that reports closing, whether by a choice, a key, a press outside or
    // CloseList.
    if (TFlatComboBox* combo = Combo) SafeCall([&] { combo->ListClosed(); });
  }
};

}  // namespace

// The Qt side of the box. The box's widget owns the editor and is the popup's parent, while this
// object only points at them and keeps the signal connection.
struct TFlatComboBox::TParts::TQtParts final : TFlatComboBox::TParts {
  using TParts::TParts;

  void MakeEditor() override
  {
    auto* edit = new QLineEdit();
    edit->setFrame(false);
    edit->setAutoFillBackground(false);
    edit->setValidator(new TAnsiValidator(edit));
    EmbedClientWidget(Combo, edit);
    Edit = edit;
    // Qt emits textEdited for the user's edits but not for setText, so changes made by code do not
    // come back as typing.
    EditConnection = QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& s) {
      const AnsiString text = FromQString(s);
      SafeCall([&] { Typed(text); });
    });
  }

  void SetEditText(const AnsiString& text) override
  {
    const QString q = ToQString(text);
    // Setting an equal text would still move the caret to the end and drop the selection.
    if (Edit && Edit->text() != q) Edit->setText(q);
  }

  void SelectAllText() override
  {
    if (Edit) Edit->selectAll();
  }

  void SetMaxLength(int length) override
  {
    // Zero means no limit to the box, but to QLineEdit it would mean no text at all, so its usual
    // maximum is passed.
    if (Edit) Edit->setMaxLength(length > 0 ? length : 32767);
  }

  void ApplyFont(const TFont& font) override
  {
    if (!Edit) return;
    Edit->setFont(ToQFont(font));
    QPalette pal = Edit->palette();
    // A transparent base lets the background painted by the box show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    // The groups are set one by one so that a disabled editor can show grey text.
    pal.setColor(QPalette::Active, QPalette::Text, ToQColor(font.Color()));
    pal.setColor(QPalette::Inactive, QPalette::Text, ToQColor(font.Color()));
    pal.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
    pal.setColor(QPalette::Highlight, ToQColor(clHighlight));
    pal.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
    Edit->setPalette(pal);
  }

  void ApplyStyle(TComboBoxStyle style, bool focused, const AnsiString& text) override
  {
    QWidget* w = ControlWidget(Combo);
    if (!w || !Edit) return;
    if (style == csDropDownList) {
      // No typing: the box itself takes the focus and the keys.
      w->setFocusProxy(nullptr);
      // The proxy is removed first, or the focus would go straight back to the editor. It moves
      // before the editor is hidden, because Qt passes on the focus of a widget that hides.
      if (focused) w->setFocus(Qt::OtherFocusReason);
      Edit->hide();
    } else {
      // The right margin keeps typed text from running under the arrow button.
      Edit->setTextMargins(2, 0, style == csDropDown ? kComboArrowWidth + 1 : 1, 0);
      Edit->setText(ToQString(text));
      Edit->show();
      // From here on, focus given to the box goes to the editor.
      w->setFocusProxy(Edit);
      if (focused) Edit->setFocus(Qt::OtherFocusReason);
    }
  }

  bool ListShown() const override { return Popup && Popup->isVisible(); }

  void OpenList() override
  {
    // Made at the first opening and then reused.
    if (!Popup) Popup = new TComboPopup(Combo, ControlWidget(Combo));
    Popup->Open();
  }

  // Needs an existing popup. SetDroppedDown gets here only when ListShown() is true, which ensures
  // one.
  void CloseList() override { Popup->hide(); }

  void ItemsChanged() override
  {
    if (TComboPopup* popup = Popup; popup && popup->isVisible()) {
      // If the list has shrunk, the highlight moves to the last item, or to -1 when none is left.
      popup->Hot = std::min(popup->Hot, Combo->Items()->Count() - 1);
      popup->Layout();
      popup->update();
    }
  }

  void Detach() override
  {
    QObject::disconnect(EditConnection);
    if (TComboPopup* popup = Popup) {
      // Cleared before the delete, so that nothing the popup still does reaches the box.
      popup->Combo = nullptr;
      delete popup;
    }
  }

  QLineEdit* Edit = nullptr;  // the typed text; a child of the box's widget
  QMetaObject::Connection EditConnection;
  // Becomes null by itself when the popup is deleted, here or along with its parent widget.
  QPointer<TComboPopup> Popup;
};

std::unique_ptr<TFlatComboBox::TParts> TFlatComboBox::TParts::Make(TFlatComboBox* combo)
{
  return std::make_unique<TQtParts>(combo);
}
