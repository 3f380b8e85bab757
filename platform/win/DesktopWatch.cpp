// Starting the desktop-mode watcher and telling it what to give back.
#include "DesktopWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

extern char** environ;

namespace {

constexpr const char* kWatcherName = "tazdisplaywatch";

struct TWatcher {
  int Fd = -1;
  pid_t Pid = 0;
  bool Failed = false;
  std::string Told;
};

TWatcher& Watcher()
{
  static TWatcher w;
  return w;
}

std::string ProgramDir()
{
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Beside the program first (the game folder), then where the build put it.
std::string WatcherPath()
{
  const std::string beside = ProgramDir() + "/" + kWatcherName;
  if (access(beside.c_str(), X_OK) == 0) return beside;
#ifdef TAZ_DISPLAY_WATCH
  if (access(TAZ_DISPLAY_WATCH, X_OK) == 0) return TAZ_DISPLAY_WATCH;
#endif
  return {};
}

bool Start(TWatcher& w)
{
  const std::string path = WatcherPath();
  if (path.empty()) return false;
  int fds[2];
  // Both ends close on exec: programs the game starts (a browser for a link) never hold the
  // socket open after the game is gone. The watcher gets its end as standard input.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own: the terminal's Ctrl+C or hang-up that ends the game spares it.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  w.Fd = fds[0];
  w.Pid = pid;
  return true;
}

bool Send(int fd, const std::string& line)
{
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void WatchDesktop(const std::string& saved)
{
  TWatcher& w = Watcher();
  if (saved == w.Told || w.Failed) return;
  if (w.Fd < 0) {
    if (saved.empty()) return;
    if (!Start(w)) {
      w.Failed = true;
      return;
    }
  }
  if (!Send(w.Fd, saved)) {
    close(w.Fd);
    w.Fd = -1;
    w.Failed = true;
    return;
  }
  w.Told = saved;
}

int DesktopWatcherPid() { return static_cast<int>(Watcher().Pid); }
