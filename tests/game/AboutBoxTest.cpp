// The about box through its real window: its picture, the three ways to close it and the links.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AboutFormUnit.h"
#include "CaptionFit.h"
#include "ControlsQt.h"
#include "GameFixture.h"
#include "VclHooks.h"
#include "WinMisc.h"

namespace {

class AboutBoxTest : public GameTest {
protected:
  void TearDown() override
  {
    SetOpenUrlHandler({});
    SetMessageBoxHook({});
    GameTest::TearDown();
  }

  // Shows a new box as the start screen does and runs `act` on it while it is up.
  void ShowBox(const std::function<void(TForm*)>& act)
  {
    WhenModal(act);
    Application->CreateForm(AboutForm);
    AboutForm->ShowModal();
    QCoreApplication::processEvents();
  }
};

TEST_F(AboutBoxTest, EnterEscAndOkCloseAndFreeTheBox)
{
  const std::pair<const char*, std::function<void(TForm*)>> ways[] = {
      {"Enter", [](TForm* f) { PressKey(f, Qt::Key_Return); }},
      {"Esc", [](TForm* f) { PressKey(f, Qt::Key_Escape); }},
      {"OK", [](TForm*) { ClickControl(AboutForm->OKButton); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    const int forms = Screen->FormCount();
    bool shown = false;
    ShowBox([&, way = way](TForm* f) {
      shown = f->Visible();
      way(f);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Screen->FormCount(), forms) << "freed once closed";
  }
}

TEST_F(AboutBoxTest, ShowsItsPictureFromTheTopLeftCutToTheImageBox)
{
  QImage shown;
  TForm* box = nullptr;
  ShowBox([&](TForm* f) {
    box = f;
    EXPECT_EQ(f->ClientWidth(), 560);
    EXPECT_EQ(f->ClientHeight(), 484);
    ExpectCaptionsFit(f);  // the about text and both addresses within their boxes
    shown = ComposeWindow(f);
    SaveControlShot(f, "aboutbox");
    PressKey(f, Qt::Key_Escape);
  });
  ASSERT_FALSE(shown.isNull());
  TBitmap* picture = nullptr;
  (void)box;
  // The picture as the build embedded it, read back from a fresh box.
  Application->CreateForm(AboutForm);
  picture = AboutForm->Image1->Picture()->Bitmap();
  ASSERT_EQ(picture->Width(), 400);
  ASSERT_EQ(picture->Height(), 228);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{399, 0}, std::pair{200, 100}, std::pair{10, 224}, std::pair{399, 224}}) {
    const QRgb p = shown.pixel(78 + x, 12 + y);
    EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), picture->GetPixel(x, y)) << x << "," << y;
  }
  // Right of the 400 pixels, and below the image box's 225 rows, the box's own yellow shows.
  for (auto [x, y] : {std::pair{78 + 404, 100}, std::pair{300, 12 + 226}}) {
    const QRgb p = shown.pixel(x, y);
    EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), TColor(0x01F7FF)) << x << "," << y;
  }
  // The frame: a black line 8 pixels inside the box's edges.
  for (auto [x, y] : {std::pair{8, 300}, std::pair{551, 300}, std::pair{300, 8}, std::pair{300, 475}}) {
    const QRgb p = shown.pixel(x, y);
    EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), clBlack) << x << "," << y;
  }
  FreeAndNil(AboutForm);
}

// Each address stands on its heading's line, whatever face "Arial" is here: the tops of the
// heading's black letters and of the address's blue ones are one row, and the blue underline
// shows under the address.
TEST_F(AboutBoxTest, EachAddressStandsOnItsHeadingsLineUnderlined)
{
  QImage shown;
  ShowBox([&](TForm* f) {
    shown = ComposeWindow(f);
    PressKey(f, Qt::Key_Escape);
  });
  ASSERT_FALSE(shown.isNull());
  // Not the box's yellow: the text's ink, smoothed edges and all.
  auto ink = [&](int x, int y, bool blue) {
    const QRgb p = shown.pixel(x, y);
    const bool dark = qRed(p) < 140 && qGreen(p) < 140;
    return dark && (blue ? qBlue(p) > qRed(p) + 60 : qBlue(p) < 90);
  };
  auto firstRow = [&](int left, int right, int top, int bottom, bool blue) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (ink(x, y, blue)) return y;
    return -1;
  };
  // Where this build lays the links out is what is looked at, not the designed numbers.
  Application->CreateForm(AboutForm);
  for (TLabel* link : {AboutForm->Label2, AboutForm->Label3}) {
    SCOPED_TRACE(link->Name().c_str());
    const int left = link->Left(), top = link->Top(), bottom = top + link->Height();
    const int address = firstRow(left, left + link->Width(), top, bottom, true);
    ASSERT_GE(address, 0) << "the address shows";
    const int heading = firstRow(19, left - 1, address - 6, address + 6, false);
    ASSERT_GE(heading, 0) << "the heading shows beside it";
    EXPECT_LE(std::abs(heading - address), 1) << "heading ink from row " << heading << ", address ink from row " << address;
    // The underline: a row of blue under the letters, most of the address's length.
    int from = link->Left() + link->Width(), to = 0, longest = 0;
    for (int y = address; y < bottom; ++y) {
      int row = 0;
      for (int x = left; x < left + link->Width(); ++x) {
        if (!ink(x, y, true)) continue;
        ++row;
        from = std::min(from, x);
        to = std::max(to, x);
      }
      longest = std::max(longest, row);
    }
    EXPECT_GE(longest, (to - from) * 8 / 10) << "the underline shows";
  }
  FreeAndNil(AboutForm);
}

TEST_F(AboutBoxTest, LinksGoToTheDesktopsOpenerAndNothingIsSaidIfNoneOpens)
{
  std::vector<std::string> opened;
  SetOpenUrlHandler([&](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return false;  // no program for it
  });
  int boxes = 0;
  SetMessageBoxHook([&](QMessageBox& box) {
    ++boxes;
    box.close();
  });
  ShowBox([&](TForm* f) {
    EXPECT_EQ(AboutForm->Label2->Caption(), AboutWebAddress);
    EXPECT_EQ(AboutForm->Label3->Caption(), AboutMailAddress);
    EXPECT_EQ(AboutForm->Label2->Cursor(), crHandPoint);
    ClickControl(AboutForm->Label2);
    ClickControl(AboutForm->Label3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->Visible());
    PressKey(f, Qt::Key_Escape);
  });
  EXPECT_EQ(opened, (std::vector<std::string>{AboutWebAddress, std::string("mailto:") + AboutMailAddress}));
  EXPECT_EQ(boxes, 0);
}

}  // namespace
