// Small controls and helpers for the tests of the forms layer: a windowed panel and a
// windowless box that paint a plain colour and write down what reaches them.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "VclHooks.h"

// A log of what happened, shared by the controls of a test.
using TLog = std::vector<std::string>;

// A windowed control painting itself in its Color.
class TTestPanel : public TCustomControl {
public:
  explicit TTestPanel(TComponent* owner, TLog* log = nullptr) : TCustomControl(owner), Log(log)
  {
    SetBounds(0, 0, 50, 50);
    SetTabStop(true);
  }
  // Messages a test wants to swallow.
  std::vector<UINT> Swallow;
  std::vector<TMessage> Seen;
  int Paints = 0;
  TLog* Log;
  std::function<void(TCanvas*)> OnPaintHook;

  void Dispatch(TMessage& m) override
  {
    Seen.push_back(m);
    for (UINT s : Swallow)
      if (s == m.Msg) {
        if (Log) Log->push_back(Name() + " swallowed " + std::to_string(m.Msg));
        return;
      }
    TCustomControl::Dispatch(m);
  }
  int Count(UINT msg) const
  {
    int n = 0;
    for (const TMessage& m : Seen) n += m.Msg == msg;
    return n;
  }

protected:
  void Paint() override
  {
    ++Paints;
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    if (OnPaintHook) OnPaintHook(Canvas());
  }
};

// A windowless control painting a rectangle in its Color.
class TTestBox : public TGraphicControl {
public:
  explicit TTestBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 20, 20); }
  std::vector<UINT> Swallow;
  std::vector<TMessage> Seen;
  int Paints = 0;
  std::function<void(TTestBox*)> OnPaintHook;

  void Dispatch(TMessage& m) override
  {
    Seen.push_back(m);
    for (UINT s : Swallow)
      if (s == m.Msg) return;
    TGraphicControl::Dispatch(m);
  }
  int Count(UINT msg) const
  {
    int n = 0;
    for (const TMessage& m : Seen) n += m.Msg == msg;
    return n;
  }
  using TGraphicControl::Canvas;

protected:
  void Paint() override
  {
    ++Paints;
    if (OnPaintHook) {
      OnPaintHook(this);
      return;
    }
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
  }
};

// A plain form, shown and exposed, freed with the fixture.
struct TShownForm {
  TForm* Form;
  explicit TShownForm(int w = 200, int h = 150)
  {
    Form = NewForm<TForm>(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(10, 10, w, h);
    Form->SetColor(clWhite);
  }
  ~TShownForm() { FreeAndNil(Form); }
  void Show()
  {
    Form->Show();
    (void)QTest::qWaitForWindowExposed(ControlWidget(Form));
    QApplication::processEvents();
  }
  QWindow* Window() const { return ControlWindow(Form); }
};

// What a control shows, as the screen would (its widget grabbed with its children).
inline QImage Shot(TControl* c) { return ControlWidget(c)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline TColor PixelOf(const QImage& img, int x, int y)
{
  const QRgb p = img.pixel(x, y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Mouse input at a point of a control's client area, through the control's window so that
// modality and capture apply as for a real pointer.
inline QPoint WindowPoint(TControl* c, int x, int y)
{
  QWidget* w = ControlWidget(c);
  return w->mapTo(w->window(), QPoint(x, y));
}
inline void Press(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  QTest::mousePress(ControlWindow(c), b, Qt::NoModifier, WindowPoint(c, x, y));
}
inline void Release(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  QTest::mouseRelease(ControlWindow(c), b, Qt::NoModifier, WindowPoint(c, x, y));
}
inline void Move(TControl* c, int x, int y) { QTest::mouseMove(ControlWindow(c), WindowPoint(c, x, y)); }
inline void ClickAt(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  QTest::mouseClick(ControlWindow(c), b, Qt::NoModifier, WindowPoint(c, x, y));
}
