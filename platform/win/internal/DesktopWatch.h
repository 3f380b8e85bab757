// Layer-internal: a small process of its own that gives the desktop its display mode back
// when the game ends in any way, a kill included.
//
// The watcher (the program tazdisplaywatch beside the game, or the build's) is started with
// the first configuration it is told, on one end of a socket whose other end only this
// process holds. It keeps the last line it was told; when the socket closes (the game
// ended: returned, crashed or was killed) it applies that configuration unless the line was
// empty or the display already shows it, then exits.
#pragma once

#include <string>

// Tells the watcher what to give back: a line of TDisplaySource::SavedDesktop, or empty for
// nothing. Starts the watcher for the first non-empty line. Does nothing when the watcher
// cannot be started (the game then only gives the desktop back on a normal exit).
void WatchDesktop(const std::string& saved);

// The watcher's process id, or 0 when none runs (tests).
int DesktopWatcherPid();
