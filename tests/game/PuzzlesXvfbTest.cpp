// The real game program on a virtual X server whose display can switch modes: started from
// the game folder, left with Esc and Enter given as X input, killed outright, and run in a
// window where it is told not to switch. The desktop's 1024 x 768 must come back each time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DisplayModes.h"
#include "GameFixture.h"
#include "RealGame.h"
#include "TestUtil.h"
#include "Windows.h"
#include "XvfbServer.h"

namespace {

std::pair<DWORD, DWORD> CurrentSize()
{
  DEVMODEA m{};
  m.dmSize = sizeof m;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m)) return {0, 0};
  return {m.dmPelsWidth, m.dmPelsHeight};
}

class PuzzlesXvfbTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    ASSERT_EQ(access((GameDir() + "/Puzzles").c_str(), X_OK), 0) << GameDir() << "/Puzzles";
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
    Game.reset();
    Server.reset();
  }

  // Starts the game as the launcher does: in its own folder, on the virtual display, with
  // this test's store.
  void Start(bool inWindow = false)
  {
    std::vector<std::string> settings{"XDG_CONFIG_HOME=" + Config.Str()};
    if (inWindow) settings.push_back("TAZMERIN_DISPLAY=window");
    Game = std::make_unique<TRealGame>(Server->Display(), settings);
    ASSERT_TRUE(Game->Started());
  }

  bool WithGameMode = true;
  std::unique_ptr<TXvfbServer> Server;
  std::unique_ptr<TRealGame> Game;
  TempDir Config{"xvfb-config"};
};

const std::pair<DWORD, DWORD> kDesktop{1024, 768}, kGame{800, 600};

TEST_F(PuzzlesXvfbTest, EscThenEnterLeavesWithCodeZeroAndTheDesktopBack)
{
  Start();
  EXPECT_TRUE(WaitFor([] { return CurrentSize() == kGame; }, 20000)) << "the game switched to 800 x 600";
  const std::string window = Game->WaitForWindow();
  ASSERT_FALSE(window.empty()) << "no start screen";
  // The start screen covers the whole 800 x 600 screen.
  const std::string geometry = Game->Xdotool("getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  Game->Xdotool("windowfocus --sync " + window);
  Game->Xdotool("key Escape");
  // The question box comes up over the start screen and takes the keys.
  ASSERT_TRUE(WaitFor([&] { return Game->VisibleWindows() >= 2; }, 10000)) << "no question after Esc";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Game->Xdotool("key Return");
  EXPECT_EQ(Game->WaitForExit(15000), 0);
  EXPECT_TRUE(WaitFor([] { return CurrentSize() == kDesktop; }, 5000));
}

// Killed outright, stopped by the system or crashed: the game itself undoes nothing.
TEST_F(PuzzlesXvfbTest, AKilledGameStillGivesTheDesktopBack)
{
  for (int sig : {SIGKILL, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    Start();
    ASSERT_TRUE(WaitFor([] { return CurrentSize() == kGame; }, 20000)) << "the game switched to 800 x 600";
    ASSERT_FALSE(Game->WaitForWindow().empty());
    const rlimit noCore{0, 0};
    prlimit(Game->Pid(), RLIMIT_CORE, &noCore, nullptr);  // a crash here leaves no core file behind
    Game->Signal(sig);
    EXPECT_EQ(Game->WaitForExit(5000), 128 + sig);
    EXPECT_TRUE(WaitFor([] { return CurrentSize() == kDesktop; }, 10000)) << "the watcher put the desktop back";
  }
}

TEST_F(PuzzlesXvfbTest, ToldNotToSwitchItPlaysInAnEightHundredWindow)
{
  Start(/*inWindow=*/true);
  const std::string window = Game->WaitForWindow();
  ASSERT_FALSE(window.empty()) << "no start screen";
  const std::string geometry = Game->Xdotool("getwindowgeometry " + window);
  EXPECT_NE(geometry.find("800x600"), std::string::npos) << geometry;
  EXPECT_EQ(CurrentSize(), kDesktop);
  Game->Xdotool("windowfocus --sync " + window);
  Game->Xdotool("key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Game->Xdotool("key Return");
  EXPECT_EQ(Game->WaitForExit(15000), 0);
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
  const std::string box = Game->WaitForWindow();
  ASSERT_FALSE(box.empty()) << "no error box";
  EXPECT_EQ(Game->Xdotool("getwindowname " + box), "Error\n");
  Game->Xdotool("windowfocus --sync " + box);
  Game->Xdotool("key Return");
  EXPECT_EQ(Game->WaitForExit(15000), 0);
  EXPECT_EQ(CurrentSize(), kDesktop);
}

}  // namespace
