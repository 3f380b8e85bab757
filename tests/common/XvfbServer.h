// A virtual X server of a test's own, for tests that run real programs or the XRandR
// display layer on a display.
#pragma once

#include <sys/types.h>

#include <string>

// True when `program` is an executable file in one of PATH's folders.
bool OnPath(const char* program);

// Starts Xvfb with one screen of the given size at 24 bits, on a display number the server
// picks itself, and waits until it accepts connections; Display() is empty when it did not
// start. The server is stopped when the object goes, after the display layer has let go of
// it (ResetDisplayModes), so no connection of ours outlives it.
class TXvfbServer {
public:
  explicit TXvfbServer(const std::string& screen = "800x600");
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;
  const std::string& Display() const { return FDisplay; }

private:
  pid_t FPid = -1;
  std::string FDisplay;
};
