// Helpers of the standard-control tests: where dark text lies in a picture, typing into the
// focused widget, message boxes written down.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRect>
#include <QTest>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "WinMisc.h"

// The bounding box of the pixels darker than `level` (text in black on a light ground)
// within `area` of the picture; empty when there are none.
inline QRect InkBox(const QImage& img, QRect area = QRect(), int level = 100)
{
  if (area.isNull()) area = img.rect();
  area = area.intersected(img.rect());
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(img.pixel(x, y)) < level) box = box.united(QRect(x, y, 1, 1));
  return box;
}

// What the screen shows where the control lies: the form's picture cut to the control (a
// windowless control grabbed alone would lack what shows through it).
inline QImage ShotOnForm(TControl* c)
{
  QWidget* w = ControlWidget(c);
  QWidget* top = w->window();
  const QImage whole = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return whole.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
}

// A key typed into whatever has the keyboard focus, as the keyboard would send it.
inline void TypeText(const QString& text)
{
  for (QChar ch : text) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    const int key = ch.isLetter() ? ch.toUpper().unicode() : ch.unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// Writes down every message box and answers it with its first button.
struct TBoxLog {
  std::vector<std::string> Texts;
  TBoxLog()
  {
    SetMessageBoxHook([this](QMessageBox& box) {
      Texts.push_back(box.text().toStdString());
      if (!box.buttons().isEmpty()) box.buttons().first()->click();
    });
  }
  ~TBoxLog() { SetMessageBoxHook({}); }
};
