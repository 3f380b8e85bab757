// The game font as shipped: the file the font maker makes, made the same way every time; both
// faces with the line the windows were laid out for, read alike by the layer and by Qt; bold
// text in the real bold face; and "Comic Sans MS" mapping to it.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CaptionFit.h"
#include "Fonts.h"
#include "Graphics.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

fs::path GameDir()
{
  if (const char* env = std::getenv("TAZMERIN_GAME_DIR")) return env;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

int U16(const QByteArray& t, int at) { return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]); }
int S16(const QByteArray& t, int at) { return static_cast<std::int16_t>(U16(t, at)); }

QFont Face(bool bold)
{
  QFont f(FontFamilyFor("Comic Sans MS"));
  f.setPixelSize(100);
  f.setBold(bold);
  return f;
}

TEST(GameFont, TheGameFolderShipsTheMadeFileAndMakingItAgainGivesTheSameBytes)
{
  const Bytes made = ReadFileBytes(GameFontFile());
  ASSERT_GT(made.size(), 100000u);
  EXPECT_EQ(ReadFileBytes(GameDir() / "Fonts" / "comic.ttf"), made);
  const char* andika = "/usr/share/fonts/truetype/andika/Andika-";
  TempDir dir("font");
  ASSERT_EQ(RunCommand(std::string("/usr/bin/python3 ") + TAZ_TEST_SOURCE_DIR + "/../tools/makefont.py --regular " +
                       andika + "Regular.ttf --bold " + andika + "Bold.ttf --out " + (dir / "again.ttf").string()),
            0);
  EXPECT_EQ(ReadFileBytes(dir / "again.ttf"), made);
}

TEST(GameFont, BothFacesKeepTheDesignLineInEveryTableAndQtAgreesWithTheLayer)
{
  TGameFont font;
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    const QRawFont raw = QRawFont::fromFont(Face(bold));
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), FontFamilyFor("Comic Sans MS"));
    const QByteArray os2 = raw.fontTable("OS/2"), hhea = raw.fontTable("hhea");
    ASSERT_GE(os2.size(), 78);
    ASSERT_GE(hhea.size(), 10);
    const int winAscent = U16(os2, 74), winDescent = U16(os2, 76);
    const double em = raw.unitsPerEm();
    EXPECT_NEAR((winAscent + winDescent) / em, 1.39, 1.39 * 0.05);
    // Typographic and horizontal-header metrics say the same, so every reader lays out alike.
    EXPECT_EQ(S16(os2, 68), winAscent);
    EXPECT_EQ(S16(os2, 70), -winDescent);
    EXPECT_EQ(S16(os2, 72), 0) << "typographic line gap";
    EXPECT_EQ(S16(hhea, 4), winAscent);
    EXPECT_EQ(S16(hhea, 6), -winDescent);
    EXPECT_EQ(S16(hhea, 8), 0) << "line gap";
  }
  // The line heights at the windows' sizes: those of the boxes that fit one line of text.
  const std::pair<int, int> lines[] = {{11, 15}, {13, 18}, {16, 23}, {19, 27}, {20, 28}, {21, 29}, {27, 38}, {29, 40}};
  TBitmap bmp;
  bmp.SetSize(1, 1);
  TCanvas* c = bmp.Canvas();
  for (auto [px, line] : lines) {
    c->Font()->SetName("Comic Sans MS");
    c->Font()->SetHeight(-px);
    EXPECT_EQ(c->TextHeight("Ag"), line) << px << " px";
    QFont q(FontFamilyFor("Comic Sans MS"));
    q.setPixelSize(px);
    const QFontMetrics fm(q);
    // Qt reads the same line, rounding its two parts its own way.
    EXPECT_NEAR(fm.ascent() + fm.descent(), line, 1) << px << " px, as Qt lays it out";
  }
}

TEST(GameFont, BoldTextTakesTheBoldFaceAndTheNameIsTheGamesOwn)
{
  TGameFont font;
  const QString family = FontFamilyFor("Comic Sans MS");
  EXPECT_NE(family, "Comic Sans MS");
  EXPECT_FALSE(family.contains("Andika")) << "a modified font may not keep its reserved name";
  EXPECT_EQ(QFontInfo(Face(false)).styleName(), "Regular");
  EXPECT_EQ(QFontInfo(Face(true)).styleName(), "Bold");
  EXPECT_GE(QRawFont::fromFont(Face(true)).weight(), QFont::Bold);
  EXPECT_TRUE(QFontDatabase::styles(family).contains("Bold"));
}

}  // namespace
