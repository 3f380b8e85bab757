// The built game program, run as the launcher runs it, on a test's virtual X server.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Polls `done` every 50 ms for up to `ms` milliseconds; true as soon as it holds.
bool WaitFor(const std::function<bool()>& done, int ms);

class TRealGame {
public:
  // Starts the game folder's Puzzles in that folder on `display`, with this process's
  // environment less what would point it elsewhere (display, platform, session, display
  // mode, sanitizer options), plus `settings` ("NAME=value", which replace the inherited
  // ones of the same name). Started() tells whether it runs.
  TRealGame(const std::string& display, const std::vector<std::string>& settings = {});
  // Kills it when it still runs.
  ~TRealGame();
  TRealGame(const TRealGame&) = delete;
  TRealGame& operator=(const TRealGame&) = delete;

  bool Started() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }
  // Runs xdotool with `args` on the game's display and returns what it prints.
  std::string Xdotool(const std::string& args) const;
  // How many of the game's windows are visible (the start screen, a dialog over it...).
  int VisibleWindows() const;
  // The id of the game's first visible window once it is mapped (empty after `ms`).
  std::string WaitForWindow(int ms = 20000) const;
  // The exit status once the game has ended (128 + the signal when a signal ended it), -1
  // when it did not end within `ms`.
  int WaitForExit(int ms);
  // Sends the game a signal; WaitForExit then tells how it ended.
  void Signal(int signal);

private:
  std::string FDisplay;
  pid_t FPid = -1;
};
