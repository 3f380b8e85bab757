/*
 * Drives wheel turns, drop-down lists and error notices through Qt events, and finds sample
 * problems in the real catalogue. The list helpers act on the active popup, so the list has to
 * open before a key or a row click can reach it. Notices pairs a repeating guard timer with
 * WhenModal, and a shared counter tells the guard when a box is expected.
 */
#include "DialogsTestUtil.h"

#include <QApplication>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <QWheelEvent>
#include <QWidget>

#include <functional>

#include "Catalogue.h"
#include "Controls.h"
#include "TFlatComboBoxUnit.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "VclHooks.h"

void TurnWheel(TControl* over, int notches)
{
  QWidget* w = ControlWidget(over);
  const QPointF local = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(local);
  // One event of 120 units goes out per notch, so -3 sends three events of -120 and 0 sends none.
  for (int i = 0; i < std::abs(notches); ++i) {
    QWheelEvent e(local, global, QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }
}

namespace {

// Returns a copy because FreeCatalogue disposes of the listed problems. Data is loaded for one
// problem after another until one fits; without a match the result is null.
std::unique_ptr<TProblem> FindSample(const std::function<bool(const TProblem&)>& wanted)
{
  TList* catalogue = new TList;
  LoadCatalogue(catalogue, GameDir());
  std::unique_ptr<TProblem> found;
  for (int i = 0; i < catalogue->Count() && !found; ++i) {
    auto copy = std::make_unique<TProblem>(static_cast<TProblem*>(catalogue->Get(i)));
    copy->LoadData();
    if (wanted(*copy)) found = std::move(copy);
  }
  FreeCatalogue(catalogue);
  return found;
}

}  // namespace

std::unique_ptr<TProblem> SampleProblem(int id)
{
  return FindSample([id](const TProblem& p) { return p.FId == id; });
}

std::unique_ptr<TProblem> SampleProblemOfKind(int kind)
{
  return FindSample([kind](const TProblem& p) { return p.FAnswerKind == kind; });
}

void ChooseWithMouse(TFlatComboBox* box, int row)
{
  ClickControl(box);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the list did not open";
  // Aims at the middle of the row: with items 16 high, row 2 is clicked at 1 + 32 + 8 = 41.
  const QPoint at(10, 1 + row * box->ItemHeight() + box->ItemHeight() / 2);
  QTest::mouseMove(popup, at);
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
}

void PressInOpenList(int qtKey)
{
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "no list is open";
  QTest::keyClick(popup, static_cast<Qt::Key>(qtKey));
}

Notices::Notices() : FGuard(new QTimer(qApp))
{
  QObject::connect(FGuard, &QTimer::timeout, [expected = FExpected] {
    // A box already answered is on its way out.
    if (*expected == 0 && MessageBoxForm && MessageBoxForm->FormState().Contains(fsModal) && MessageBoxForm->Visible() &&
        MessageBoxForm->ModalResult() == mrNone) {
      ADD_FAILURE() << "unexpected notice: " << AnsiToUtf8(MessageBoxForm->Text->Caption());
      MessageBoxForm->SetModalResult(mrOk);
    }
  });
  FGuard->start(50);
}

Notices::~Notices() { delete FGuard; }

void Notices::Expect(const AnsiString& message)
{
  // Raised before the watcher starts, so that the guard does not report and close the expected box
  // first.
  ++*FExpected;
  WhenModal([message, expected = FExpected](TForm* box) {
    --*expected;
    EXPECT_EQ(box, MessageBoxForm);
    EXPECT_EQ(MessageBoxForm->Text->Caption(), message);
    PressKey(box, Qt::Key_Return);
  });
}
