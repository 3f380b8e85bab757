// Layer-internal access for tests and tools: the toolkit objects behind controls and a way
// to look at what a control shows.
#pragma once

#include <string>

class QWidget;
class QWindow;
class TControl;

// The widget showing the control.
QWidget* ControlWidget(TControl* control);
// The toolkit window of a form (or of the form a control is on); null before it was shown.
QWindow* ControlWindow(TControl* control);
// When the environment variable TAZMERIN_SHOTS names a folder, writes there a PNG of what the
// control shows (name + ".png"); otherwise does nothing.
void SaveControlShot(TControl* control, const std::string& name);

// Makes ParamStr(0) (and with it Application->ExeName and the program's folder) answer this
// file name instead of the running program's; an empty name undoes it. For tests that run the
// game's windows from the test program.
void SetProgramFileName(const std::string& fileName);

// Makes the application object as new: not terminated, no main form (for tests that run the
// application's loop).
void RestartApplication();
