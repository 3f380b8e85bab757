/*
 * Prepares the game's globals once per run and gives tests the means to act on its windows as a
 * user would. Input goes to the top-level QWindow, and Qt passes it on to the control under the
 * mouse or with the focus. A modal window blocks the call that opened it, so WhenModal is armed
 * beforehand and polls with a timer that keeps firing inside the modal loop. RunEventsFor and
 * RunEventsUntil serve waits outside such a loop.
 */
#include "GameFixture.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

#include "ControlsQt.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "StartScreen.h"
#include "SysUtils.h"
#include "VclHooks.h"
#include "Windows.h"

#ifndef TAZ_GAME_DIR
#error "the game tests need TAZ_GAME_DIR, the game folder of the build"
#endif

const std::string& GameDir()
{
  static const std::string dir = TAZ_GAME_DIR;
  return dir;
}

void PrepareGame()
{
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a failed load is reported once and not tried again by each
  // later test.
  done = true;
  // Has to come first: the media module and the font below are named relative to the working
  // directory.
  std::filesystem::current_path(GameDir());
  MediaModule = LoadLibraryA("Media.dll");
  ASSERT_NE(MediaModule, nullptr) << "no Media.dll in " << GameDir();
  auto sound = [](const char* name) { return LoadResource(MediaModule, FindResourceA(MediaModule, name, "WAVE")); };
  ClickSound = sound("CLICK");
  ErrorSound = sound("ERROR");
  LevelUpSound = sound("LEVELUP");
  TrueAnswerSound = sound("TRUEANSWER");
  FalseAnswerSound = sound("FALSEANSWER");
  EXPECT_NE(AddFontResourceA("Fonts\\comic.ttf"), 0);
  Application->CreateForm(MessageBoxForm);
}

void GameTest::SetUp()
{
  PrepareGame();
  Config = std::make_unique<TempDir>("config");
  setenv("XDG_CONFIG_HOME", Config->Str().c_str(), 1);
}

void GameTest::TearDown() { QCoreApplication::processEvents(); }

namespace {

// Gives null for no widget, for a widget that belongs to no form, and for a form whose modal loop
// is not running.
TForm* ModalFormOf(QWidget* w)
{
  if (!w) return nullptr;
  auto* form = dynamic_cast<TForm*>(ControlOfWidget(w));
  if (!form || !form->FormState().Contains(fsModal)) return nullptr;
  return form;
}

}  // namespace

void WhenModal(std::function<void(TForm* form)> act, int timeoutMs)
{
  // The QPointer turns null if that window is deleted, so a new window at the same address is not
  // taken for the old one.
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* timer = new QTimer(qApp);
  auto elapsed = std::make_shared<int>(0);
  timer->setInterval(10);
  auto shownFor = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, before, elapsed, shownFor, timeoutMs, act = std::move(act)]() {
    QWidget* top = QApplication::activeModalWidget();
    TForm* form = top != before.data() ? ModalFormOf(top) : nullptr;
    // A window is activated a moment after it shows, and only then does its focused control
    // have the keyboard: act once it is active (or, should it never be, after a second).
    if (form && form->Visible()) *shownFor += 10;
    if (form && form->Visible() && (QApplication::activeWindow() == top || *shownFor > 1000)) {
      // Stopped before act runs, because act may start an event loop of its own in which the timer
      // would fire again. Deletion is deferred since this code runs from the timer's own signal.
      timer->stop();
      timer->deleteLater();
      act(form);
      return;
    }
    *elapsed += 10;
    if (*elapsed >= timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal form showed within " << timeoutMs << " ms";
    }
  });
  timer->start();
}

void PressKey(TControl* window, int qtKey)
{
  QWindow* w = ControlWindow(window);
  ASSERT_NE(w, nullptr) << "the window is not shown";
  QTest::keyClick(w, static_cast<Qt::Key>(qtKey));
}

void ShowStartScreen()
{
  RestartApplication();
  Application->SetTitle("Tazmerin");
  Application->CreateForm(MainForm);
  MainForm->Show();
  QCoreApplication::processEvents();
}

void TypeText(TControl* window, const AnsiString& text)
{
  QWindow* w = ControlWindow(window);
  ASSERT_NE(w, nullptr) << "the window is not shown";
  for (QChar ch : QString::fromStdString(AnsiToUtf8(text))) {
    // The key code comes from the upper-case letter, as Qt names its keys: both a and A give 65,
    // Qt::Key_A. The event's text carries the character as typed.
    const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, w, key, QString(ch), Qt::NoModifier);
  }
}

namespace {

// Mouse events are sent to the whole window, so the control's centre is turned into window
// coordinates.
QPoint CentreInWindow(TControl* control)
{
  QWidget* widget = ControlWidget(control);
  QWidget* top = widget->window();
  return widget->mapTo(top, widget->rect().center());
}

}  // namespace

void ClickControl(TControl* control)
{
  QWindow* w = ControlWindow(control);
  ASSERT_NE(w, nullptr) << "the window is not shown";
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, CentreInWindow(control));
}

void MoveMouseTo(TControl* control)
{
  QWindow* w = ControlWindow(control);
  ASSERT_NE(w, nullptr) << "the window is not shown";
  QTest::mouseMove(w, CentreInWindow(control));
}

void RunEventsFor(int ms)
{
  QTest::qWait(ms);
}

bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
  return QTest::qWaitFor(done, timeoutMs);
}
