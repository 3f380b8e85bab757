/*
 * Starts the game as a child process with an environment built by hand, drives its windows by
 * running xdotool through a shell, and collects its exit status. The child's pid ties the methods
 * together: the constructor sets it, the window searches filter by it, and it is -1 after a failed
 * start or once WaitForExit has collected the status. From then on Signal and the destructor do
 * nothing, since the system may give the old number to another process.
 */
#include "RealGame.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "GameFixture.h"

extern char** environ;

bool WaitFor(const std::function<bool()>& done, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts, and an `ms` of 0 still tests it once.
  return done();
}

namespace {

// Keeps the "=", so that "DISPLAY=" cannot match a longer name such as DISPLAY_X. Each setting
// must contain one: without it npos + 1 wraps to 0, and the empty name would match every inherited
// variable.
std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=') + 1); }

}  // namespace

TRealGame::TRealGame(const std::string& display, const std::vector<std::string>& settings)
    : FDisplay(display)
{
  std::vector<std::string> env;
  std::vector<std::string> dropped{"DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=",
                                   "TAZMERIN_DISPLAY=", "ASAN_OPTIONS="};
  for (const std::string& s : settings) dropped.push_back(NameOf(s));
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool drop = false;
    for (const std::string& name : dropped) drop = drop || v.rfind(name, 0) == 0;
    if (!drop) env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("SDL_AUDIODRIVER=dummy");
  // In a sanitizer build: the desktop's own libraries (D-Bus, fontconfig) keep memory to the
  // end, which is not ours to find; and a crash is to end the game as a crash does.
  env.push_back("ASAN_OPTIONS=detect_leaks=0:handle_segv=0");
  env.insert(env.end(), settings.begin(), settings.end());
  // These pointers lead into the strings of `env`, which must not change until the game is
  // spawned.
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string game = GameDir() + "/Puzzles";
  char* argv[] = {game.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child alone; the test process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, GameDir().c_str());
  if (posix_spawn(&FPid, game.c_str(), &actions, nullptr, argv, envp.data()) != 0) FPid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TRealGame::~TRealGame()
{
  if (FPid <= 0) return;
  kill(FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
}

void TRealGame::Signal(int signal)
{
  if (FPid > 0) kill(FPid, signal);
}

std::string TRealGame::Xdotool(const std::string& args) const
{
  std::string out;
  if (FILE* f = popen(("DISPLAY=" + FDisplay + " xdotool " + args + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

int TRealGame::VisibleWindows() const
{
  const std::string all = Xdotool("search --onlyvisible --pid " + std::to_string(FPid));
  // xdotool prints one window id per line.
  return static_cast<int>(std::count(all.begin(), all.end(), '\n'));
}

std::string TRealGame::WaitForWindow(int ms) const
{
  std::string id;
  WaitFor([&] {
    id = Xdotool("search --onlyvisible --pid " + std::to_string(FPid));
    return !id.empty();
  }, ms);
  if (const auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
  return id;
}

int TRealGame::WaitForExit(int ms)
{
  int status = 0;
  // With WNOHANG waitpid gives 0 while the game still runs.
  if (!WaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; }, ms)) return -1;
  FPid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
