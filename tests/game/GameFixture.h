// Shared set-up for the window tests: the game folder that the build lays out, loaded as the
// program loads it, and a way to act on a modal window while its loop runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Forms.h"
#include "TestUtil.h"

// The game folder of the build (the program's folder: list.lst, Data, Images, Media.dll,
// Fonts, cursor.cur, hand.cur).
const std::string& GameDir();

// Once per test program: the working directory becomes the game folder (as the launcher
// starts the game there), the media module and the five sounds are loaded into the model's
// globals, the font is added and the shared message box is made through
// Application->CreateForm. They stay for the whole run.
void PrepareGame();

// Each game test: PrepareGame, and a registry store of its own (XDG_CONFIG_HOME in a fresh
// temporary folder).
class GameTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TempDir> Config;
};

// Calls `act` once with the next modal form that shows after this call (a form whose modal
// loop runs, other than the one on top now), from inside its loop; polls every 10 ms. The
// test fails when none shows within `timeoutMs`. `act` drives the form with real input
// (QTest on ControlWindow(form)) or ends it. Calls pending together all take the same next
// form: for a form that the first one opens, call WhenModal again from inside `act`.
void WhenModal(std::function<void(TForm* form)> act, int timeoutMs = 5000);

// The start screen as start-up makes it: the application made as new with the game's title,
// MainForm created as its main form and shown.
void ShowStartScreen();

// Presses a key on the window of a form (or of the form a control is on), as a user does.
void PressKey(TControl* window, int qtKey);
// Types a 1251 text on the window of a control, key by key, as a user does: each character
// goes to whichever control has the focus.
void TypeText(TControl* window, const AnsiString& text);
// Clicks the left button on a control, at its centre, through its window.
void ClickControl(TControl* control);
// Moves the mouse onto a control's centre (enter and leave events follow as for a user).
void MoveMouseTo(TControl* control);

// Lets the event loop run for `ms` milliseconds (timers included).
void RunEventsFor(int ms);
// Lets the event loop run until `done` holds or `timeoutMs` have passed; returns `done()`.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
