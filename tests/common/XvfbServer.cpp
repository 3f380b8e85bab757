/*
 * Looks up programs on PATH and runs a private Xvfb for as long as an object lives. The
 * constructor passes the server one end of a pipe and reads the chosen display number from the
 * other; the destructor stops the process and waits for it.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "DisplayModes.h"

extern char** environ;

bool OnPath(const char* program)
{
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets the last folder, which has no colon after it, be tried before start passes the
  // end.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

TXvfbServer::TXvfbServer(const std::string& screen)
{
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  const std::string geometry = screen + "x24";
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its chatter
  const int rc = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our copy of the write end closed, a server that dies gives end of file at once instead of
  // a wait for the timeout.
  close(fds[1]);
  if (rc != 0) {
    FPid = -1;
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each byte. The number ends at a newline, so "99\n" gives display
  // ":99".
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) FDisplay = ":" + number;
}

TXvfbServer::~TXvfbServer()
{
  ResetDisplayModes();  // our connection goes before the server does
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    // Collects the exit status so that no zombie process is left.
    waitpid(FPid, nullptr, 0);
  }
}
