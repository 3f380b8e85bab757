// The real built game on a virtual X server, played with synthetic X input (xdotool) through
// one level: "Продолжить игру" with a stored player, every problem of the level answered
// right by keyboard, the level-up, then away to the start screen and out. The store then
// holds the player of level 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RealGame.h"
#include "ScreenTestUtil.h"
#include "TestUtil.h"
#include "XvfbServer.h"

using namespace screens;

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class LevelXvfbTest : public GameTest {
protected:
  void SetUp() override
  {
    GameTest::SetUp();
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    ASSERT_EQ(access((GameDir() + "/Puzzles").c_str(), X_OK), 0) << GameDir() << "/Puzzles";
    Server = std::make_unique<TXvfbServer>("800x600");
    ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start";
  }
  void TearDown() override
  {
    Game.reset();
    Server.reset();
    GameTest::TearDown();
  }

  // In the game folder, on the virtual display, in an 800 x 600 window, with this test's store.
  void Start()
  {
    Game = std::make_unique<TRealGame>(Server->Display(), std::vector<std::string>{"TAZMERIN_DISPLAY=window"});
    ASSERT_TRUE(Game->Started());
  }
  std::string X(const std::string& args) { return Game->Xdotool(args); }
  int Windows() { return Game->VisibleWindows(); }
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

  std::unique_ptr<TXvfbServer> Server;
  std::unique_ptr<TRealGame> Game;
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
  EXPECT_EQ(Game->WaitForExit(15000), 0);

  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + "Xvfb\\"));
  EXPECT_EQ(stored->FLevel, 2);
  EXPECT_EQ(stored->FScores, 30 + 4 * 10 + 20);
  EXPECT_EQ(stored->FLD, 4);
  EXPECT_EQ(stored->FMD, 1);
  EXPECT_EQ(stored->FLU + stored->FMU + stored->FHU, 0);
  EXPECT_EQ(stored->FProblemsOnLevel->FCount, 7);
  EXPECT_EQ(stored->FUsedProblems->FCount, 12);
}
