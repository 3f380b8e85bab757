// Font files added to the application from the current directory, the face they stand in
// for, and the font-change broadcast.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include <filesystem>
#include <vector>

#include "Fonts.h"
#include "TestUtil.h"
#include "Windows.h"

namespace fs = std::filesystem;

namespace {

// From Debian's fonts-dejavu-core, which every Qt desktop install pulls in.
const fs::path kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

class FontTest : public ::testing::Test {
protected:
  TempDir dir{"font"};
  fs::path oldCwd;

  void SetUp() override
  {
    if (!fs::exists(kSans) || !fs::exists(kSerif))
      GTEST_SKIP() << "DejaVu fonts are not installed (Debian package fonts-dejavu-core)";
    if (QFontDatabase::families().contains("Comic Sans MS", Qt::CaseInsensitive))
      GTEST_SKIP() << "this system has Comic Sans MS itself";
    // The game names its font relative to the current directory.
    oldCwd = fs::current_path();
    fs::create_directories(dir / "Fonts");
    fs::copy_file(kSans, dir / "Fonts" / "comic.ttf");
    fs::copy_file(kSerif, dir / "Fonts" / "Other.ttf");
    fs::current_path(dir.Path());
  }
  void TearDown() override
  {
    if (!oldCwd.empty()) fs::current_path(oldCwd);
  }
};

TEST_F(FontTest, AddedFileStandsInForComicSansUntilRemoved)
{
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "Comic Sans MS");  // nothing added: left to the system

  ASSERT_EQ(AddFontResourceA("Fonts\\comic.ttf"), 1);
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "DejaVu Sans");
  EXPECT_EQ(FontFamilyFor("comic sans ms"), "DejaVu Sans");
  EXPECT_EQ(FontFamilyFor("DejaVu Serif"), "DejaVu Serif");  // installed faces are themselves
  EXPECT_EQ(FontFamilyFor("Arial"), "Arial");               // other missing faces are not mapped

  // Added twice, removed twice: the first removal leaves it in place.
  EXPECT_EQ(AddFontResourceA("FONTS\\Comic.TTF"), 1);
  EXPECT_TRUE(RemoveFontResourceA("Fonts\\comic.ttf"));
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "DejaVu Sans");
  EXPECT_TRUE(RemoveFontResourceA("Fonts\\comic.ttf"));
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "Comic Sans MS");
  EXPECT_FALSE(RemoveFontResourceA("Fonts\\comic.ttf"));
}

TEST_F(FontTest, ComicSansFollowsItsOwnFileBeforeTheLatestOne)
{
  // A file of another name: the latest one added serves.
  ASSERT_EQ(AddFontResourceA("Fonts\\Other.ttf"), 1);
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "DejaVu Serif");
  ASSERT_EQ(AddFontResourceA("Fonts\\comic.ttf"), 1);
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "DejaVu Sans");
  // comic.ttf is Comic Sans MS's own file: a later file does not take its place.
  ASSERT_EQ(AddFontResourceA("Fonts\\Other.ttf"), 1);
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "DejaVu Sans");
  EXPECT_TRUE(RemoveFontResourceA("Fonts\\Other.ttf"));
  EXPECT_TRUE(RemoveFontResourceA("Fonts\\Other.ttf"));
  EXPECT_TRUE(RemoveFontResourceA("Fonts\\comic.ttf"));
}

TEST_F(FontTest, FilesThatAreNoFontsAddNothing)
{
  WriteFileText(dir / "Fonts" / "junk.ttf", "not a font at all");
  EXPECT_EQ(AddFontResourceA("Fonts\\junk.ttf"), 0);
  EXPECT_EQ(AddFontResourceA("Fonts\\missing.ttf"), 0);
  EXPECT_EQ(AddFontResourceA("Fonts"), 0);  // a folder
  EXPECT_EQ(AddFontResourceA(nullptr), 0);
  EXPECT_FALSE(RemoveFontResourceA("Fonts\\missing.ttf"));
  EXPECT_EQ(FontFamilyFor("Comic Sans MS"), "Comic Sans MS");
}

TEST_F(FontTest, FontChangeBroadcastReachesTheWidgetLayerWhenThereIsOne)
{
  EXPECT_EQ(SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0), 0);  // no windows yet: harmless

  struct Call {
    HWND Wnd;
    UINT Msg;
    WPARAM W;
    LPARAM L;
  };
  std::vector<Call> calls;
  SetSendMessageHandler([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    calls.push_back({w, m, wp, lp});
    return 5;
  });
  EXPECT_EQ(SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 1, -2), 5);
  SetSendMessageHandler({});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(calls[0].Wnd), 0xFFFFu);
  EXPECT_EQ(calls[0].Msg, 0x001Du);
  EXPECT_EQ(calls[0].W, 1u);
  EXPECT_EQ(calls[0].L, -2);
}

}  // namespace
