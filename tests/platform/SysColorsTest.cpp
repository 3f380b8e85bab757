// The application's system colours: classic defaults, changes seen by ColorToRGB, the change
// notification, and a change undone as the game does at exit.
#include <gtest/gtest.h>

#include <vector>

#include "SysColorNames.h"
#include "SysColors.h"
#include "Windows.h"

namespace {

class SysColorsTest : public ::testing::Test {
protected:
  void SetUp() override { ResetSysColors(); }
  void TearDown() override
  {
    // The handler goes first: it captures locals of a test body that has already returned, so
    // nothing after this point may call it.
    SetSysColorsChangedHandler({});
    ResetSysColors();
  }
};

TEST_F(SysColorsTest, ClassicColoursAndNamesResolveThroughTheTable)
{
  // A COLORREF holds blue, green and red from high to low, so 0x6A240A is red 0x0A, green 0x24,
  // blue 0x6A, a dark blue.
  struct Case {
    int Index;
    TColor Name;
    COLORREF Classic;
  } cases[] = {
      {COLOR_SCROLLBAR, clScrollBar, 0xC8D0D4},   {COLOR_WINDOW, clWindow, 0xFFFFFF},
      {COLOR_WINDOWTEXT, clWindowText, 0x000000}, {COLOR_HIGHLIGHT, clHighlight, 0x6A240A},
      {COLOR_HIGHLIGHTTEXT, clHighlightText, 0xFFFFFF}, {COLOR_BTNFACE, clBtnFace, 0xC8D0D4},
      {COLOR_BTNSHADOW, clBtnShadow, 0x808080},   {COLOR_GRAYTEXT, clGrayText, 0x808080},
      {COLOR_BTNHIGHLIGHT, clBtnHighlight, 0xFFFFFF}, {COLOR_3DDKSHADOW, cl3DDkShadow, 0x404040},
      {COLOR_INFOBK, clInfoBk, 0xE1FFFF},         {COLOR_MENUBAR, clMenuBar, 0xC8D0D4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    // A named system colour is its index with the top bit set; for example, index 15 gives
    // 0x8000000F, clBtnFace.
    EXPECT_EQ(c.Name, static_cast<TColor>(0x80000000u | static_cast<unsigned>(c.Index)));
    EXPECT_EQ(GetSysColor(c.Index), c.Classic);
    EXPECT_EQ(ColorToRGB(c.Name), static_cast<std::int32_t>(c.Classic));
  }
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000Fu));
  EXPECT_EQ(GetSysColor(-1), 0u);
  // The index just past COLOR_MENUBAR, which is 30. An index out of range reads as 0, the same
  // value as black.
  EXPECT_EQ(GetSysColor(31), 0u);

  // Plain colours, and the two special values, are not references.
  for (TColor plain : {TColor{0}, TColor{0x0000FF}, TColor{0xC4EDFD}, TColor{0x1FFFFFFF}, TColor{0x20000000}})
    EXPECT_EQ(ColorToRGB(plain), plain);
}

TEST_F(SysColorsTest, GameChangesTwoColoursAndPutsThemBack)
{
  // Once per call, and already seeing the new table (the forms repaint from it).
  std::vector<COLORREF> seen;
  SetSysColorsChangedHandler([&] { seen.push_back(GetSysColor(COLOR_HIGHLIGHT)); });

  const INT elements[2] = {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
  // Read before the change, as these values are what the second call puts back.
  const COLORREF saved[2] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
  const COLORREF game[2] = {0xC4EDFD, 0x000000};
  ASSERT_TRUE(SetSysColors(2, elements, game));
  // A single entry although two colours changed: the handler runs once per call, after the table
  // is updated.
  EXPECT_EQ(seen, std::vector<COLORREF>{0xC4EDFD});
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0xC4EDFDu);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), 0u);
  EXPECT_EQ(ColorToRGB(clHighlight), 0xC4EDFD);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC8D0D4u);  // the others are untouched

  ASSERT_TRUE(SetSysColors(2, elements, saved));
  EXPECT_EQ(seen, (std::vector<COLORREF>{0xC4EDFD, 0x6A240A}));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x6A240Au);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), 0xFFFFFFu);
}

TEST_F(SysColorsTest, BadRequestsChangeNothing)
{
  int notified = 0;
  SetSysColorsChangedHandler([&] { ++notified; });
  // The valid index comes first on purpose. If entries were written while being checked, the
  // highlight colour would already have changed by the time 31 was refused.
  const INT withBadIndex[2] = {COLOR_HIGHLIGHT, 31};
  const COLORREF colors[2] = {0x123456, 0x654321};
  EXPECT_FALSE(SetSysColors(2, withBadIndex, colors));
  EXPECT_FALSE(SetSysColors(1, nullptr, colors));
  EXPECT_FALSE(SetSysColors(1, withBadIndex, nullptr));
  EXPECT_FALSE(SetSysColors(-1, withBadIndex, colors));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x6A240Au);
  EXPECT_EQ(notified, 0);

  const INT one[1] = {COLOR_WINDOW};
  // The top byte is not part of the colour and is dropped, so 0xFF102030 is stored as 0x102030 and
  // cannot be mistaken for a system colour reference.
  const COLORREF topByte[1] = {0xFF102030};
  ASSERT_TRUE(SetSysColors(1, one, topByte));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x102030u);
}

}  // namespace
