// The real game program on a virtual X server whose display can switch modes: started from
// the game folder, left with Esc and Enter given as X input, killed outright, and run in a
// window where it is told not to switch. The desktop's 1024 x 768 must come back each time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DisplayModes.h"
#include "GameFixture.h"
#include "TestUtil.h"
#include "Windows.h"
#include "XvfbServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::pair<DWORD, DWORD> CurrentSize()
{
  DEVMODEA m{};
  m.dmSize = sizeof m;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m)) return {0, 0};
  return {m.dmPelsWidth, m.dmPelsHeight};
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string Output(const std::string& command)
{
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

class PuzzlesXvfbTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    Game = GameDir() + "/Puzzles";
    ASSERT_EQ(access(Game.c_str(), X_OK), 0) << Game;
    Server = std::make_unique<TXvfbServer>("1024x768");
    ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start";
    std::string why;
    bool connected = false;
    for (int attempt = 0; attempt < 5 && !connected; ++attempt) {
      connected = UseXRandRDisplay(Server->Display(), &why);
      if (!connected) usleep(200 * 1000);
    }
    ASSERT_TRUE(connected) << why;
    // The server drops a mode whose client has gone: this connection adds it and stays.
    if (WithGameMode) {
      ASSERT_TRUE(AddXRandRMode(800, 600, 60));
    }
    ASSERT_EQ(CurrentSize(), (std::pair<DWORD, DWORD>{1024, 768}));
  }

  void TearDown() override
  {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    Server.reset();
  }

  // Starts the game as the launcher does: in its own folder, on the virtual display.
  void Start(bool inWindow = false)
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      for (const char* drop : {"DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=",
                               "TAZMERIN_DISPLAY=", "XDG_CONFIG_HOME=", "ASAN_OPTIONS="})
        if (v.rfind(drop, 0) == 0) goto skip;
      env.push_back(v);
    skip:;
    }
    env.push_back("DISPLAY=" + Server->Display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_CONFIG_HOME=" + Config.Str());
    // In a sanitizer build: the desktop's own libraries (D-Bus, fontconfig) keep memory to the
    // end, which is not ours to find; and a crash is to end the game as a crash does.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:handle_segv=0");
    if (inWindow) env.push_back("TAZMERIN_DISPLAY=window");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {Game.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, GameDir().c_str());
    ASSERT_EQ(posix_spawn(&Pid, Game.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  std::string Xdotool(const std::string& args)
  {
    return Output("DISPLAY=" + Server->Display() + " xdotool " + args + " 2>/dev/null");
  }

  // The id of the game's visible start screen, once it is mapped.
  std::string WaitForWindow()
  {
    std::string id;
    WaitFor([&] {
      id = Xdotool("search --onlyvisible --pid " + std::to_string(Pid));
      return !id.empty();
    }, 20000);
    if (const auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
    return id;
  }

  // Exit status once the game has ended, -1 when it did not within `ms`.
  int WaitForExit(int ms)
  {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, ms);
    if (!ended) return -1;
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  bool WithGameMode = true;
  std::string Game;
  std::unique_ptr<TXvfbServer> Server;
  TempDir Config{"xvfb-config"};
  pid_t Pid = -1;
};

const std::pair<DWORD, DWORD> kDesktop{1024, 768}, kGame{800, 600};

TEST_F(PuzzlesXvfbTest, EscThenEnterLeavesWithCodeZeroAndTheDesktopBack)
{
  Start();
  EXPECT_TRUE(WaitFor([] { return CurrentSize() == kGame; }, 20000)) << "the game switched to 800 x 600";
  const std::string window = WaitForWindow();
  ASSERT_FALSE(window.empty()) << "no start screen";
  // The start screen covers the whole 800 x 600 screen.
  const std::string geometry = Xdotool("getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  Xdotool("windowfocus --sync " + window);
  Xdotool("key Escape");
  // The question box comes up over the start screen and takes the keys.
  ASSERT_TRUE(WaitFor([&] {
    const std::string all = Xdotool("search --onlyvisible --pid " + std::to_string(Pid));
    return std::count(all.begin(), all.end(), '\n') >= 2;
  }, 10000)) << "no question after Esc";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Xdotool("key Return");
  EXPECT_EQ(WaitForExit(15000), 0);
  EXPECT_TRUE(WaitFor([] { return CurrentSize() == kDesktop; }, 5000));
}

// Killed outright, stopped by the system or crashed: the game itself undoes nothing.
TEST_F(PuzzlesXvfbTest, AKilledGameStillGivesTheDesktopBack)
{
  for (int sig : {SIGKILL, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    Start();
    ASSERT_TRUE(WaitFor([] { return CurrentSize() == kGame; }, 20000)) << "the game switched to 800 x 600";
    ASSERT_FALSE(WaitForWindow().empty());
    const rlimit noCore{0, 0};
    prlimit(Pid, RLIMIT_CORE, &noCore, nullptr);  // a crash here leaves no core file behind
    kill(Pid, sig);
    EXPECT_EQ(WaitForExit(5000), 128 + sig);
    EXPECT_TRUE(WaitFor([] { return CurrentSize() == kDesktop; }, 10000)) << "the watcher put the desktop back";
  }
}

TEST_F(PuzzlesXvfbTest, ToldNotToSwitchItPlaysInAnEightHundredWindow)
{
  Start(/*inWindow=*/true);
  const std::string window = WaitForWindow();
  ASSERT_FALSE(window.empty()) << "no start screen";
  const std::string geometry = Xdotool("getwindowgeometry " + window);
  EXPECT_NE(geometry.find("800x600"), std::string::npos) << geometry;
  EXPECT_EQ(CurrentSize(), kDesktop);
  Xdotool("windowfocus --sync " + window);
  Xdotool("key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdotool("key Return");
  EXPECT_EQ(WaitForExit(15000), 0);
  EXPECT_EQ(CurrentSize(), kDesktop);
}

// A display that can switch but has no 800 x 600 mode: the error box, then a clean exit.
class PuzzlesXvfbNoModeTest : public PuzzlesXvfbTest {
protected:
  void SetUp() override
  {
    WithGameMode = false;
    PuzzlesXvfbTest::SetUp();
  }
};

TEST_F(PuzzlesXvfbNoModeTest, SaysTheModeCannotBeSetAndLeavesWithCodeZero)
{
  Start();
  const std::string box = WaitForWindow();
  ASSERT_FALSE(box.empty()) << "no error box";
  EXPECT_EQ(Xdotool("getwindowname " + box), "Error\n");
  Xdotool("windowfocus --sync " + box);
  Xdotool("key Return");
  EXPECT_EQ(WaitForExit(15000), 0);
  EXPECT_EQ(CurrentSize(), kDesktop);
}

}  // namespace
