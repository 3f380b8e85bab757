// tazdisplaywatch: gives the desktop its display configuration back once the game is gone.
//
// Standard input is a socket from the game. Each line is a configuration to give back (as
// the XRandR source describes it) or empty for nothing. At end of input the last line is
// applied on a connection of the watcher's own, and the watcher exits.
#include <csignal>
#include <iostream>
#include <string>

#include "DisplayBackend.h"

int main()
{
  // The game's end is what counts: signals meant for its terminal are not for the watcher.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::string line, last;
  while (std::getline(std::cin, line)) last = line;
  if (last.empty()) return 0;
  return RestoreSavedDesktop(last) ? 0 : 1;
}
