// The real built game on a virtual X server, played with synthetic X input (xdotool) through
// one level: "Продолжить игру" with a stored player, every problem of the level answered
// right by keyboard, the level-up, then away to the start screen and out. The store then
// holds the player of level 2.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScreenTestUtil.h"
#include "TestUtil.h"
#include "XvfbServer.h"

extern char** environ;

using namespace screens;

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, int ms)
{
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class LevelXvfbTest : public GameTest {
protected:
  void SetUp() override
  {
    GameTest::SetUp();
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    Game = GameDir() + "/Puzzles";
    ASSERT_EQ(access(Game.c_str(), X_OK), 0) << Game;
    Server = std::make_unique<TXvfbServer>("800x600");
    ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start";
  }
  void TearDown() override
  {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    Server.reset();
    GameTest::TearDown();
  }

  // In the game folder, on the virtual display, in an 800 x 600 window, with this test's store.
  void Start()
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* name : {"DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "TAZMERIN_DISPLAY=", "ASAN_OPTIONS="})
        drop = drop || v.rfind(name, 0) == 0;
      if (!drop) env.push_back(v);
    }
    env.push_back("DISPLAY=" + Server->Display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("TAZMERIN_DISPLAY=window");
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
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

  std::string X(const std::string& args)
  {
    std::string out;
    if (FILE* f = popen(("DISPLAY=" + Server->Display() + " xdotool " + args + " 2>/dev/null").c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, f)) out += buf;
      pclose(f);
    }
    return out;
  }
  int Windows()
  {
    const std::string all = X("search --onlyvisible --pid " + std::to_string(Pid));
    return static_cast<int>(std::count(all.begin(), all.end(), '\n'));
  }
  void Click(int x, int y, int settle = 400)
  {
    X("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Pause(settle);
  }
  void Key(const std::string& key, int settle = 400)
  {
    X("key " + key);
    Pause(settle);
  }
  int WaitForExit(int ms)
  {
    int status = 0;
    if (!WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, ms)) return -1;
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Game;
  std::unique_ptr<TXvfbServer> Server;
  pid_t Pid = -1;
};

}  // namespace

TEST_F(LevelXvfbTest, ALevelPlayedByKeyboardAndMouseIsStoredAtClose)
{
  // A stored player whose level 1 holds four easy and one medium problem with number answers.
  std::vector<Word> level;
  std::vector<AnsiString> answers;
  for (TDifficulty d : {dfEasy, dfMedium})
    for (Word id : IdsOf(d)) {
      if (static_cast<int>(level.size()) == (d == dfEasy ? 4 : 5)) break;
      const TAnswerKey key = AnswerKeyOf(id);
      if (key.Kind != akInteger) continue;
      level.push_back(id);
      answers.push_back(key.Right[0]);
    }
  ASSERT_EQ(level.size(), 5u);
  {
    TUser player("Xvfb", 2);
    for (Word id : level) {
      player.FProblemsOnLevel->Add(id);
      player.FUsedProblems->Add(id);
    }
    player.SaveToRegistry();
  }

  Start();
  ASSERT_TRUE(WaitFor([&] { return Windows() >= 1; }, 20000)) << "no start screen";
  Pause(500);
  Click(396, 460, 1000);  // "Новая игра"
  ASSERT_TRUE(WaitFor([&] { return Windows() >= 2; }, 5000)) << "no player dialog";
  // The dialog is centred: "Продолжить игру", then the stored player from the list.
  Click(267, 244);
  Click(407, 275);
  Key("Down");
  Key("Return");
  Key("Return", 1500);  // OK: the game screen
  for (std::size_t i = 0; i < level.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    Click(100, 102 + 22 * static_cast<int>(i));
    Key("Return");          // the problem's text
    Key("Return", 700);     // the answer dialog
    X("type --delay 30 " + answers[i]);
    Pause(300);
    Key("Return", 700);     // judged: the right-answer notice
    Key("Return", 700);     // the notice closes
  }
  Key("Return", 1000);  // the level-up notice closes; level 2 is listed
  Key("Escape");        // the close question
  Key("Return", 1000);  // "Да": the player is saved, back on the start screen
  Key("Escape");
  Key("Return");
  EXPECT_EQ(WaitForExit(15000), 0);

  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + "Xvfb\\"));
  EXPECT_EQ(stored->FLevel, 2);
  EXPECT_EQ(stored->FScores, 30 + 4 * 10 + 20);
  EXPECT_EQ(stored->FLD, 4);
  EXPECT_EQ(stored->FMD, 1);
  EXPECT_EQ(stored->FLU + stored->FMU + stored->FHU, 0);
  EXPECT_EQ(stored->FProblemsOnLevel->FCount, 7);
  EXPECT_EQ(stored->FUsedProblems->FCount, 12);
}
