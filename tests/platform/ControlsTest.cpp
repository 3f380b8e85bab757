// Controls: mouse capture, clicks and double clicks, the wheel, enter and leave, context
// menus, colour and font inheritance, z-order, painting inside and outside Paint, window
// messages, cursors.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWheelEvent>

#include "SysColors.h"
#include "ControlsFixture.h"
#include "ExtCtrls.h"

namespace {

std::string Describe(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

void Record(TControl* c, TLog& log)
{
  const std::string n = c->Name();
  c->OnMouseDown = [&log, n](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back(n + " down" + Describe(b) + (s.Contains(ssDouble) ? " dbl " : " ") + std::to_string(x) + "," +
                  std::to_string(y));
  };
  c->OnMouseUp = [&log, n](TObject*, TMouseButton b, TShiftState, int x, int y) {
    log.push_back(n + " up" + Describe(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  c->OnMouseMove = [&log, n](TObject*, TShiftState s, int x, int y) {
    if (s.Contains(ssLeft)) log.push_back(n + " drag " + std::to_string(x) + "," + std::to_string(y));
  };
  c->OnClick = [&log, n](TObject*) { log.push_back(n + " click"); };
  c->OnDblClick = [&log, n](TObject*) { log.push_back(n + " dblclick"); };
}

class ControlsTest : public ::testing::Test {
protected:
  TLog Log;  // outlives the form
  TShownForm F;
};

}  // namespace

TEST_F(ControlsTest, PressedControlKeepsTheMouseUntilRelease)
{
  // A windowed and a windowless control side by side; the press starts on each in turn and
  // the pointer ends on the other one.
  auto* panel = new TTestPanel(F.Form);
  panel->SetName("panel");
  panel->SetParent(F.Form);
  panel->SetBounds(10, 10, 40, 40);
  auto* box = new TTestBox(F.Form);
  box->SetName("box");
  box->SetParent(F.Form);
  box->SetBounds(100, 10, 40, 40);
  Record(panel, Log);
  Record(box, Log);
  F.Show();

  Press(panel, 5, 5);
  Move(panel, 120, 20);  // over the box
  Release(panel, 120, 20);
  EXPECT_EQ(Log, (TLog{"panel downL 5,5", "panel drag 120,20", "panel upL 120,20"}));

  Log.clear();
  Press(box, 5, 5);
  Move(box, -80, 8);  // over the panel
  Release(box, -80, 8);
  EXPECT_EQ(Log, (TLog{"box downL 5,5", "box drag -80,8", "box upL -80,8"}));

  // Released inside, the press is a click, and the click comes before the release.
  Log.clear();
  ClickAt(box, 3, 4);
  EXPECT_EQ(Log, (TLog{"box downL 3,4", "box click", "box upL 3,4"}));
}

TEST_F(ControlsTest, SecondPressOfADoubleClickComesAsDblClk)
{
  auto* plain = new TTestPanel(F.Form);
  plain->SetName("plain");
  plain->SetParent(F.Form);
  plain->SetBounds(0, 0, 40, 40);
  auto* swallowing = new TTestPanel(F.Form, &Log);
  swallowing->SetName("own");
  swallowing->SetParent(F.Form);
  swallowing->SetBounds(50, 0, 40, 40);
  swallowing->Swallow = {WM_LBUTTONDBLCLK};
  Record(plain, Log);
  Record(swallowing, Log);
  F.Show();

  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(plain, 5, 6));
  EXPECT_EQ(Log, (TLog{"plain downL 5,6", "plain click", "plain upL 5,6", "plain dblclick", "plain downL dbl 5,6",
                       "plain upL 5,6"}));
  EXPECT_EQ(plain->Count(WM_LBUTTONDBLCLK), 1);

  Log.clear();
  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(swallowing, 5, 6));
  EXPECT_EQ(Log, (TLog{"own downL 5,6", "own click", "own upL 5,6", "own swallowed 515", "own upL 5,6"}));
}

namespace {

void Wheel(TControl* over, int delta)
{
  QWidget* w = ControlWidget(over);
  const QPointF local(2, 2);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// Handles the wheel itself, as a list box does: the form's wheel handlers must not run.
class TWheelPanel : public TTestPanel {
public:
  using TTestPanel::TTestPanel;
  std::vector<int> Deltas;
  void Dispatch(TMessage& m) override
  {
    if (m.Msg == WM_MOUSEWHEEL) {
      Deltas.push_back(GET_WHEEL_DELTA_WPARAM(m.WParam));
      return;
    }
    TTestPanel::Dispatch(m);
  }
};

}  // namespace

TEST_F(ControlsTest, WheelGoesToTheFocusedControlThenToTheForm)
{
  auto* plain = new TTestPanel(F.Form);
  plain->SetParent(F.Form);
  plain->SetBounds(0, 0, 40, 40);
  auto* own = new TWheelPanel(F.Form);
  own->SetParent(F.Form);
  own->SetBounds(50, 0, 40, 40);
  int downs = 0, ups = 0;
  F.Form->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    ++downs;
    handled = true;
  };
  F.Form->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& handled) {
    ++ups;
    handled = true;
  };
  F.Show();

  // The focused control gets the wheel wherever the pointer is; not handling it, it passes
  // the turn on to the form, one event per notch (a part of a notch waits for the rest).
  plain->SetFocus();
  Wheel(own, -240);
  Wheel(own, 60);
  Wheel(own, 60);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(own->Deltas.empty());

  own->SetFocus();
  Wheel(plain, -120);
  EXPECT_EQ(own->Deltas, (std::vector<int>{-120}));
  EXPECT_EQ(downs, 2);
}

TEST_F(ControlsTest, MouseEnterAndLeave)
{
  auto* a = new TTestPanel(F.Form);
  a->SetName("a");
  a->SetParent(F.Form);
  a->SetBounds(10, 10, 40, 40);
  auto* b = new TTestBox(F.Form);
  b->SetName("b");
  b->SetParent(F.Form);
  b->SetBounds(100, 10, 40, 40);
  for (TControl* c : {static_cast<TControl*>(a), static_cast<TControl*>(b)}) {
    const std::string n = c->Name();
    c->OnMouseEnter = [this, n](TObject*) { Log.push_back(n + " enter"); };
    c->OnMouseLeave = [this, n](TObject*) { Log.push_back(n + " leave"); };
  }
  F.Show();

  Move(F.Form, 2, 2);
  Move(a, 5, 5);
  Move(a, 6, 6);
  Move(b, 5, 5);
  Move(F.Form, 80, 80);
  EXPECT_EQ(Log, (TLog{"a enter", "a leave", "b enter", "b leave"}));

  // While the mouse is held only the control holding it hears of leaving and coming back.
  Log.clear();
  Move(a, 5, 5);
  Press(a, 5, 5);
  Move(b, 5, 5);
  Move(a, 6, 6);
  Move(b, 6, 6);
  Release(b, 6, 6);
  EXPECT_EQ(Log, (TLog{"a enter", "a leave", "a enter", "a leave", "b enter"}));
  EXPECT_EQ(b->Count(CM_MOUSEENTER), 2);
}

TEST_F(ControlsTest, RightClickAsksForAContextMenuUnlessSwallowed)
{
  auto* plain = new TTestPanel(F.Form);
  plain->SetParent(F.Form);
  plain->SetBounds(10, 10, 40, 40);
  auto* own = new TTestPanel(F.Form);
  own->SetParent(F.Form);
  own->SetBounds(60, 10, 40, 40);
  own->Swallow = {WM_CONTEXTMENU};
  TPoint at(-9, -9);
  plain->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
    at = p;
    handled = true;
  };
  int formPopups = 0;
  F.Form->OnContextPopup = [&](TObject*, TPoint, bool&) { ++formPopups; };
  F.Show();

  ClickAt(plain, 7, 8, Qt::RightButton);
  EXPECT_EQ(at, TPoint(7, 8));
  EXPECT_EQ(formPopups, 0);
  ClickAt(own, 7, 8, Qt::RightButton);
  EXPECT_EQ(own->Count(WM_CONTEXTMENU), 1);
  EXPECT_EQ(formPopups, 0);
  // Not handled by the control, the request goes on to its parent.
  plain->OnContextPopup = nullptr;
  ClickAt(plain, 7, 8, Qt::RightButton);
  EXPECT_EQ(formPopups, 1);
}

TEST_F(ControlsTest, ChildrenFollowParentColourAndFont)
{
  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  auto* inner = new TTestBox(F.Form);
  inner->SetParent(panel);
  auto* own = new TTestBox(F.Form);
  own->SetParent(panel);
  own->SetColor(clRed);
  EXPECT_TRUE(inner->ParentColor());
  EXPECT_EQ(inner->Color(), panel->Color());

  F.Form->SetColor(clNavy);
  EXPECT_EQ(panel->Color(), clNavy);
  EXPECT_EQ(inner->Color(), clNavy);
  EXPECT_EQ(own->Color(), clRed);
  EXPECT_EQ(inner->Count(CM_PARENTCOLORCHANGED), 2);  // when parented, and now
  EXPECT_TRUE(inner->ParentColor());

  F.Form->Font()->SetHeight(-20);
  F.Form->Font()->SetName("Arial");
  EXPECT_EQ(inner->Font()->Height(), -20);
  EXPECT_EQ(inner->Font()->Name(), "Arial");
  EXPECT_TRUE(inner->ParentFont());
  inner->Font()->SetHeight(-9);  // its own font from now on
  EXPECT_FALSE(inner->ParentFont());
  F.Form->Font()->SetHeight(-30);
  EXPECT_EQ(inner->Font()->Height(), -9);
  EXPECT_EQ(own->Font()->Height(), -30);
}

TEST_F(ControlsTest, SystemColourChangeRepaintsEveryControl)
{
  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  panel->SetBounds(0, 0, 50, 50);
  panel->SetColor(clBtnFace);
  auto* box = new TTestBox(F.Form);
  box->SetParent(panel);
  box->SetBounds(5, 5, 10, 10);
  box->SetColor(clHighlight);
  F.Show();
  EXPECT_EQ(PixelOf(Shot(F.Form), 30, 30), static_cast<TColor>(DefaultSysColor(COLOR_BTNFACE)));

  const INT elements[] = {COLOR_BTNFACE, COLOR_HIGHLIGHT};
  const COLORREF colors[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  ASSERT_TRUE(SetSysColors(2, elements, colors));
  EXPECT_EQ(panel->Count(CM_SYSCOLORCHANGE), 1);
  EXPECT_EQ(box->Count(CM_SYSCOLORCHANGE), 1);
  const QImage shot = Shot(F.Form);
  ResetSysColors();
  EXPECT_EQ(PixelOf(shot, 30, 30), static_cast<TColor>(RGB(1, 2, 3)));
  EXPECT_EQ(PixelOf(shot, 7, 7), static_cast<TColor>(RGB(4, 5, 6)));
}

TEST_F(ControlsTest, WindowlessControlsLieUnderWindowedOnes)
{
  // Created in this order; the windowed panel still covers both boxes, and the later box
  // covers the earlier one until that one is brought to the front.
  auto* early = new TTestBox(F.Form);
  early->SetParent(F.Form);
  early->SetBounds(0, 0, 40, 40);
  early->SetColor(clRed);
  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  panel->SetBounds(30, 0, 40, 40);
  panel->SetColor(clBlue);
  auto* late = new TTestBox(F.Form);
  late->SetParent(F.Form);
  late->SetBounds(20, 0, 40, 40);
  late->SetColor(clLime);
  F.Show();

  QImage shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 10, 10), clRed);
  EXPECT_EQ(PixelOf(shot, 25, 10), clLime);
  EXPECT_EQ(PixelOf(shot, 35, 10), clBlue);
  early->BringToFront();
  shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 25, 10), clRed);
  EXPECT_EQ(PixelOf(shot, 35, 10), clBlue);
  EXPECT_EQ(F.Form->Controls(0), late);  // windowless first, in z-order
  EXPECT_EQ(F.Form->Controls(2), panel);
  SaveControlShot(F.Form, "zorder");
}

TEST_F(ControlsTest, CanvasDrawsOutsidePaintUntilTheNextRepaint)
{
  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  panel->SetBounds(10, 10, 60, 40);
  panel->SetColor(clWhite);
  auto* box = new TTestBox(F.Form);
  box->SetParent(F.Form);
  box->SetBounds(100, 10, 30, 30);
  box->SetColor(clWhite);
  F.Show();
  const int panelPaints = panel->Paints;

  // Drawn from "a mouse handler", not from Paint: it shows at once and Paint does not run.
  panel->Canvas()->Brush()->SetColor(clRed);
  panel->Canvas()->FillRect(TRect(0, 0, 10, 10));
  box->Canvas()->Brush()->SetColor(clBlue);
  box->Canvas()->FillRect(TRect(5, 5, 15, 15));
  QImage shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 15, 15), clRed);
  EXPECT_EQ(PixelOf(shot, 110, 20), clBlue);
  EXPECT_EQ(panel->Paints, panelPaints);
  SaveControlShot(F.Form, "canvas-outside-paint");

  panel->Invalidate();
  box->Repaint();
  shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 15, 15), clWhite);
  EXPECT_EQ(PixelOf(shot, 110, 20), clWhite);
}

TEST_F(ControlsTest, SizeAndMoveMessagesFollowRealChangesOnceTheWindowExists)
{
  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  panel->SetBounds(1, 2, 30, 40);
  EXPECT_EQ(panel->Count(WM_SIZE), 0);  // no window yet
  int resizes = 0;
  panel->OnResize = [&](TObject*) { ++resizes; };
  F.Show();
  // Its window was made: it heard of its size and place once.
  ASSERT_EQ(panel->Count(WM_SIZE), 1);
  EXPECT_EQ(panel->Count(WM_MOVE), 1);
  EXPECT_EQ(resizes, 1);

  panel->SetBounds(1, 2, 30, 40);
  EXPECT_EQ(panel->Count(WM_SIZE), 1);
  panel->SetLeft(5);
  EXPECT_EQ(panel->Count(WM_SIZE), 1);
  EXPECT_EQ(panel->Count(WM_MOVE), 2);
  panel->SetHeight(44);
  ASSERT_EQ(panel->Count(WM_SIZE), 2);
  EXPECT_EQ(panel->Seen.back().Msg, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(HIWORD(panel->Seen.back().LParam), 44);
  EXPECT_EQ(resizes, 2);
}

TEST_F(ControlsTest, MessagesByHandleAndRegisteredNumbers)
{
  const UINT wheel = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  EXPECT_GE(wheel, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("mswheel_rollmsg"), wheel);
  EXPECT_NE(RegisterWindowMessageA("another"), wheel);

  auto* panel = new TTestPanel(F.Form);
  panel->SetParent(F.Form);
  SendMessageA(panel->Handle(), wheel, MAKEWPARAM(0, static_cast<WORD>(-120)), 7);
  ASSERT_FALSE(panel->Seen.empty());
  EXPECT_EQ(panel->Seen.back().Msg, wheel);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(panel->Seen.back().WParam), -120);
  EXPECT_EQ(panel->Seen.back().LParam, 7);
  // A handle the layer does not know reaches nobody.
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(panel->Seen.data()), wheel, 0, 0), 0);
}

TEST_F(ControlsTest, DisabledWindowlessControlLetsTheClickThrough)
{
  auto* box = new TTestBox(F.Form);
  box->SetParent(F.Form);
  box->SetBounds(10, 10, 30, 30);
  int boxClicks = 0, formClicks = 0;
  box->OnClick = [&](TObject*) { ++boxClicks; };
  F.Form->OnClick = [&](TObject*) { ++formClicks; };
  F.Show();
  box->SetEnabled(false);
  EXPECT_EQ(box->Count(CM_ENABLEDCHANGED), 1);
  ClickAt(box, 5, 5);
  EXPECT_EQ(boxClicks, 0);
  EXPECT_EQ(formClicks, 1);
  box->SetEnabled(true);
  ClickAt(box, 5, 5);
  EXPECT_EQ(boxClicks, 1);
}

TEST_F(ControlsTest, CursorsComeFromTheScreenTable)
{
  auto* box = new TTestBox(F.Form);
  box->SetParent(F.Form);
  box->SetCursor(crHandPoint);
  QWidget* w = ControlWidget(box);
  EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);

  HCURSOR before = Screen->Cursors(crDefault);
  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  Screen->SetCursors(crDefault, cross);
  // A slot set to null shows what crDefault shows; crDefault set to null is the arrow.
  Screen->SetCursors(crHandPoint, nullptr);
  EXPECT_EQ(Screen->Cursors(crHandPoint), cross);
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  Screen->SetCursors(crDefault, nullptr);
  EXPECT_EQ(Screen->Cursors(crDefault), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Screen->Cursors(crNone), nullptr);
  Screen->SetCursors(crHandPoint, LoadCursorA(nullptr, IDC_HAND));
  Screen->SetCursors(crDefault, before);

  // The screen's cursor shows over the whole application until it is crDefault again.
  Screen->SetCursor(crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
