// Display modes: a scripted display, the presented 800x600 mode where nothing can switch, and
// XRandR on a real (virtual) X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DisplayModes.h"
#include "Windows.h"
#include "XvfbServer.h"

namespace {

DEVMODEA Mode(DWORD w, DWORD h, DWORD bits, DWORD rate)
{
  DEVMODEA m{};
  m.dmSize = sizeof m;
  m.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  m.dmPelsWidth = w;
  m.dmPelsHeight = h;
  m.dmBitsPerPel = bits;
  m.dmDisplayFrequency = rate;
  return m;
}

std::vector<DEVMODEA> Enumerate()
{
  std::vector<DEVMODEA> modes;
  for (DWORD i = 0;; ++i) {
    DEVMODEA m{};
    m.dmSize = sizeof m;
    if (!EnumDisplaySettingsA(nullptr, i, &m)) break;
    modes.push_back(m);
  }
  return modes;
}

class DisplayModesTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    unsetenv("TAZMERIN_DISPLAY");
    ResetDisplayModes();
  }
};

TEST_F(DisplayModesTest, ScriptListsItsModesInOrderAndKeepsTheCallersSize)
{
  std::vector<DEVMODEA> script = {Mode(640, 480, 16, 60), Mode(800, 600, 16, 75), Mode(800, 600, 32, 60)};
  script[1].dmDisplayFlags = 2;
  SetScriptedDisplayModes(script);
  EXPECT_EQ(DisplayBackend(), TDisplayBackend::Scripted);

  std::vector<DEVMODEA> seen;
  for (DWORD i = 0;; ++i) {
    DEVMODEA m{};
    m.dmSize = 100;  // whatever the caller says stays
    m.dmDriverExtra = 7;
    if (!EnumDisplaySettingsA(nullptr, i, &m)) break;
    EXPECT_EQ(m.dmSize, 100);
    EXPECT_EQ(m.dmDriverExtra, 7);
    seen.push_back(m);
  }
  ASSERT_EQ(seen.size(), script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(seen[i].dmPelsWidth, script[i].dmPelsWidth) << i;
    EXPECT_EQ(seen[i].dmBitsPerPel, script[i].dmBitsPerPel) << i;
    EXPECT_EQ(seen[i].dmDisplayFrequency, script[i].dmDisplayFrequency) << i;
    EXPECT_EQ(seen[i].dmDisplayFlags, script[i].dmDisplayFlags) << i;
  }
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, nullptr));
}

TEST_F(DisplayModesTest, ScriptDecidesEachChangeAndLogsIt)
{
  // A driver that refuses any explicit rate above 60: the game's second attempt, without the
  // rate, must get through.
  SetScriptedDisplayModes({Mode(1024, 768, 32, 60), Mode(800, 600, 16, 100)}, [](const DEVMODEA* m, DWORD) {
    if (!m) return DISP_CHANGE_SUCCESSFUL;
    return (m->dmFields & DM_DISPLAYFREQUENCY) && m->dmDisplayFrequency > 60 ? DISP_CHANGE_FAILED
                                                                           : DISP_CHANGE_SUCCESSFUL;
  });
  DEVMODEA want = Mode(800, 600, 16, 85);
  EXPECT_EQ(ChangeDisplaySettingsA(&want, 0), DISP_CHANGE_FAILED);
  DEVMODEA cur{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur));
  EXPECT_EQ(cur.dmPelsWidth, 1024u);  // a failed change changes nothing

  want.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  EXPECT_EQ(ChangeDisplaySettingsA(&want, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur));
  EXPECT_EQ(cur.dmPelsWidth, 800u);
  EXPECT_EQ(cur.dmBitsPerPel, 16u);
  DEVMODEA desk{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &desk));
  EXPECT_EQ(desk.dmPelsWidth, 1024u);

  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur));
  EXPECT_EQ(cur.dmPelsWidth, 1024u);

  const auto& log = ScriptedDisplayChanges();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].HasMode);
  EXPECT_EQ(log[0].Mode.dmDisplayFrequency, 85u);
  EXPECT_EQ(log[0].Result, DISP_CHANGE_FAILED);
  EXPECT_EQ(log[1].Mode.dmFields, 0x1C0000u);
  EXPECT_EQ(log[1].Result, DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(log[2].HasMode);
  EXPECT_EQ(log[2].Flags, 0u);
}

TEST_F(DisplayModesTest, ScriptWithoutDeciderMatchesLikeADisplay)
{
  SetScriptedDisplayModes({Mode(800, 600, 32, 60), Mode(800, 600, 32, 75)});
  struct Case {
    DWORD Fields, W, H, Bits, Rate;
    LONG Result;
  } cases[] = {
      {0x5C0000, 800, 600, 32, 75, DISP_CHANGE_SUCCESSFUL},
      {0x5C0000, 800, 600, 32, 85, DISP_CHANGE_BADMODE},  // no such rate
      {0x1C0000, 800, 600, 32, 85, DISP_CHANGE_SUCCESSFUL},  // rate not asked for
      {0x5C0000, 800, 600, 16, 60, DISP_CHANGE_BADMODE},
      {0x5C0000, 800, 600, 32, 0, DISP_CHANGE_SUCCESSFUL},  // 0: any rate
      {0x5C0000, 640, 480, 32, 60, DISP_CHANGE_BADMODE},
      {0x400000, 0, 0, 0, 75, DISP_CHANGE_SUCCESSFUL},  // size and depth stay as they are
  };
  for (const Case& c : cases) {
    DEVMODEA m = Mode(c.W, c.H, c.Bits, c.Rate);
    m.dmFields = c.Fields;
    EXPECT_EQ(ChangeDisplaySettingsA(&m, 0), c.Result) << c.W << "x" << c.H << " " << c.Bits << " " << c.Rate;
  }
}

// Where the display cannot switch, one 800x600 mode is presented and every request for it
// succeeds without touching the desktop.
TEST_F(DisplayModesTest, WindowModeWhenAskedForOrOnTheOffscreenPlatform)
{
  for (bool byEnvironment : {true, false}) {
    SCOPED_TRACE(byEnvironment ? "TAZMERIN_DISPLAY=window" : "offscreen platform");
    if (byEnvironment)
      setenv("TAZMERIN_DISPLAY", "window", 1);
    else
      unsetenv("TAZMERIN_DISPLAY");
    ResetDisplayModes();
    EXPECT_EQ(DisplayBackend(), TDisplayBackend::Window);

    const std::vector<DEVMODEA> modes = Enumerate();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].dmPelsWidth, 800u);
    EXPECT_EQ(modes[0].dmPelsHeight, 600u);
    EXPECT_EQ(modes[0].dmBitsPerPel, 32u);
    EXPECT_EQ(modes[0].dmDisplayFrequency, 60u);
    EXPECT_EQ(modes[0].dmFields & 0x5C0000u, 0x5C0000u);
    EXPECT_EQ(modes[0].dmSize, sizeof(DEVMODEA));

    DEVMODEA m = modes[0];
    EXPECT_EQ(ChangeDisplaySettingsA(&m, 0), DISP_CHANGE_SUCCESSFUL);
    m.dmFields = 0x1C0000;
    EXPECT_EQ(ChangeDisplaySettingsA(&m, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);  // already there
    DEVMODEA other = Mode(1024, 768, 32, 60);
    EXPECT_EQ(ChangeDisplaySettingsA(&other, 0), DISP_CHANGE_BADMODE);
  }
}

// Connects the display layer to the server; a server under heavy load may take a moment to
// answer its first client, so a failed connection is tried again before it counts.
::testing::AssertionResult UseServer(const TXvfbServer& server)
{
  std::string why;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (UseXRandRDisplay(server.Display(), &why)) return ::testing::AssertionSuccess();
    usleep(200 * 1000);
  }
  return ::testing::AssertionFailure() << "cannot use " << server.Display() << ": " << why;
}


// Xvfb offers XRandR with one 800x600 mode that reports no rate and cannot really switch:
// the mode already in use must still be "switched" to and back.
TEST_F(DisplayModesTest, XRandROnAVirtualServer)
{
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  TXvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ASSERT_TRUE(UseServer(server));
  EXPECT_EQ(DisplayBackend(), TDisplayBackend::XRandR);

  const std::vector<DEVMODEA> modes = Enumerate();
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].dmPelsWidth, 800u);
  EXPECT_EQ(modes[0].dmPelsHeight, 600u);
  EXPECT_EQ(modes[0].dmBitsPerPel, 24u);
  EXPECT_EQ(modes[0].dmDisplayFrequency, 0u);

  DEVMODEA cur{};
  cur.dmSize = sizeof cur;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur));
  EXPECT_EQ(cur.dmPelsWidth, 800u);

  DEVMODEA m = modes[0];
  EXPECT_EQ(ChangeDisplaySettingsA(&m, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(ChangeDisplaySettingsA(&m, 0), DISP_CHANGE_SUCCESSFUL);
  DEVMODEA other = Mode(640, 480, 24, 0);
  EXPECT_EQ(ChangeDisplaySettingsA(&other, 0), DISP_CHANGE_BADMODE);
  DEVMODEA deeper = modes[0];
  deeper.dmBitsPerPel = 32;
  EXPECT_EQ(ChangeDisplaySettingsA(&deeper, 0), DISP_CHANGE_BADMODE);  // X cannot change depth
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

DEVMODEA Current()
{
  DEVMODEA m{};
  m.dmSize = sizeof m;
  EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m));
  return m;
}

// Given a second, smaller mode the virtual server switches for real: the desktop mode comes
// back on request, and when the display is closed without one.
TEST_F(DisplayModesTest, XRandRSwitchesAndRestoresTheDesktopMode)
{
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  TXvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ASSERT_TRUE(UseServer(server));
  ASSERT_TRUE(AddXRandRMode(640, 480, 60));

  const std::vector<DEVMODEA> modes = Enumerate();
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[1].dmPelsWidth, 640u);
  EXPECT_EQ(modes[1].dmDisplayFrequency, 60u);

  DEVMODEA small = modes[1];
  EXPECT_EQ(ChangeDisplaySettingsA(&small, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current().dmPelsWidth, 800u);  // a test changes nothing
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(ChangeDisplaySettingsA(&small, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmPelsWidth, 640u);
    EXPECT_EQ(Current().dmPelsHeight, 480u);
    DEVMODEA desk{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &desk));
    EXPECT_EQ(desk.dmPelsWidth, 800u);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmPelsWidth, 800u);
    EXPECT_EQ(Current().dmPelsHeight, 600u);
  }

  // Switched, then closed (as at program exit): the next connection finds the desktop mode.
  EXPECT_EQ(ChangeDisplaySettingsA(&small, 0), DISP_CHANGE_SUCCESSFUL);
  ResetDisplayModes();
  ASSERT_TRUE(UseServer(server));
  EXPECT_EQ(Current().dmPelsWidth, 800u);
  EXPECT_EQ(Current().dmPelsHeight, 600u);
}

}  // namespace
