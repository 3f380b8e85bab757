// The logo picker: loading and its buttons, the ring of five logos by real clicks, the wrap
// of indexes, the blank state, read-only, and failures that are swallowed.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "ButtonInk.h"
#include "LabelImage.h"
#include "MyGameClasses.h"
#include "ResourceModule.h"
#include "TestUtil.h"

namespace {

// Logo N is a 50 x 50 square of LogoColour[N], named LogoName[N].
constexpr TColor LogoColour[6] = {0, 0x2040E0, 0x20A040, 0xE08020, 0x9030A0, 0x10C0D0};
const char* const LogoName[6] = {"", "Лиса", "Ёжик в тумане", "Сова", "Кот", "Заяц"};
// The same names as the resource script holds them (UTF-8).
const char8_t* const LogoNameUtf8[6] = {u8"", u8"Лиса", u8"Ёжик в тумане", u8"Сова", u8"Кот", u8"Заяц"};

constexpr TColor Design = 0xB0B0B0;  // the design-time picture
constexpr TColor Focused = 10150396;
constexpr TColor Down = 12905981;

// A shown form with a windowed panel, and on it a picker made as the player dialog's form
// description makes it, with the media module of five logos.
class LabelImageTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Dir = new TempDir("logos");
    std::string rc = "#pragma code_page(65001)\n";
    for (int i = 1; i <= 5; ++i) {
      WriteFileBytes(*Dir / ("logo" + std::to_string(i) + ".bmp"), MakeBmp24(50, 50, static_cast<unsigned>(LogoColour[i])));
      rc += std::to_string(i) + " BITMAP \"logo" + std::to_string(i) + ".bmp\"\n";
    }
    rc += "STRINGTABLE\nBEGIN\n";
    for (int i = 1; i <= 5; ++i)
      rc += "  " + std::to_string(i) + " \"" + reinterpret_cast<const char*>(LogoNameUtf8[i]) + "\"\n";
    rc += "END\n";
    ASSERT_TRUE(BuildResourceModule(Dir->Path(), rc, *Dir / "Media.dll"));
    Module = LoadLibraryA((Dir->Str() + "/Media.dll").c_str());
    ASSERT_NE(Module, nullptr);
  }
  static void TearDownTestSuite()
  {
    FreeLibrary(Module);
    Module = nullptr;
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override
  {
    Saved = MediaModule;
    MediaModule = Module;
  }
  void TearDown() override { MediaModule = Saved; }

  static inline TempDir* Dir = nullptr;
  static inline HMODULE Module = nullptr;
  HMODULE Saved = nullptr;

  static constexpr int PickerLeft = 264, PickerTop = 8;
  TShownForm F{340, 70};
  TTestPanel* Panel = nullptr;
  TLabelImage* Picker = nullptr;
  // What OnLabelChange saw: the index and name at each call.
  std::vector<std::pair<int, std::string>> Changes;
  int ButtonsAtFirstChange = -1;

  void Make()
  {
    F.Form->BeginLoading();
    Panel = new TTestPanel(F.Form);
    Panel->SetParent(F.Form);
    Panel->SetBounds(0, 0, 340, 70);
    Panel->SetColor(clCream);
    Picker = new TLabelImage(F.Form);
    Picker->SetParent(Panel);
    Picker->SetBounds(PickerLeft, PickerTop, 50, 50);
    Picker->SetCursor(crArrow);
    TBitmap design;
    design.SetPixelFormat(pf24bit);
    design.SetSize(50, 50);
    design.Canvas()->Brush()->SetColor(Design);
    design.Canvas()->FillRect(TRect(0, 0, 50, 50));
    Picker->Picture()->SetBitmap(&design);
    Picker->SetBorderColor(clGray);
    Picker->SetFocusedColor(Focused);
    Picker->SetDownColor(Down);
    // The description reads the event with the properties, so it is there when loading ends.
    Picker->OnLabelChange = [this](TObject* sender) {
      EXPECT_EQ(sender, Picker);
      if (Changes.empty()) ButtonsAtFirstChange = static_cast<int>(Buttons().size());
      Changes.emplace_back(Picker->LabelIndex(), Picker->LabelCaption());
    };
    EXPECT_EQ(Picker->LabelIndex(), 0);
    F.Form->EndLoading();
  }
  void MakeShown()
  {
    Make();
    F.Show();
    Changes.clear();
  }
  std::vector<TFlatButton*> Buttons() const
  {
    std::vector<TFlatButton*> v;
    for (int i = 0; i < Panel->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TFlatButton*>(Panel->Controls(i))) v.push_back(b);
    return v;
  }
  TFlatButton* Button(const char* caption) const
  {
    for (TFlatButton* b : Buttons())
      if (b->Caption() == caption) return b;
    return nullptr;
  }
  // A real click in the middle of a button.
  void ClickButton(const char* caption)
  {
    TFlatButton* b = Button(caption);
    ASSERT_NE(b, nullptr) << caption;
    ClickAt(b, b->Width() / 2, b->Height() / 2);
    QApplication::processEvents();
  }
  // What the picker shows at a point of its own.
  TColor At(int x, int y) const { return PixelOf(Shot(Panel), PickerLeft + x, PickerTop + y); }
  // The picker shows logo `i`: its colour inside, the grey frame on the edge, its name.
  void ExpectLogo(int i, const std::string& where)
  {
    EXPECT_EQ(Picker->LabelIndex(), i) << where;
    EXPECT_EQ(Picker->LabelCaption(), LogoName[i]) << where;
    EXPECT_EQ(At(25, 25), LogoColour[i]) << where;
    EXPECT_EQ(At(1, 25), LogoColour[i]) << where;
    // The frame shows along the top and the bottom; the buttons' borders cover the sides.
    EXPECT_EQ(At(25, 0), clGray) << where;
    EXPECT_EQ(At(25, 49), clGray) << where;
  }
};

}  // namespace

TEST_F(LabelImageTest, LoadingShowsLogoOneAndReportsItOnceBeforeMakingTheButtons)
{
  Make();
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0], std::make_pair(1, std::string(LogoName[1])));
  EXPECT_EQ(ButtonsAtFirstChange, 0);
  F.Show();
  ExpectLogo(1, "after loading");
  EXPECT_EQ(Changes.size(), 1u);
  SaveControlShot(Panel, "LabelImage-logo1");
}

TEST_F(LabelImageTest, ButtonsSitBesideThePictureOnItsParentInItsColours)
{
  Make();
  ASSERT_EQ(Buttons().size(), 2u);
  struct TCase {
    const char* Caption;
    TRect Bounds;
  };
  for (const TCase& c : {TCase{"<", TRect(255, 8, 265, 58)}, TCase{">", TRect(313, 8, 323, 58)}}) {
    TFlatButton* b = Button(c.Caption);
    ASSERT_NE(b, nullptr) << c.Caption;
    EXPECT_EQ(b->BoundsRect(), c.Bounds) << c.Caption;
    EXPECT_EQ(b->Owner(), Panel) << c.Caption;
    EXPECT_EQ(b->Parent(), Panel) << c.Caption;
    EXPECT_EQ(b->ColorBorder(), clGray) << c.Caption;
    EXPECT_EQ(b->ColorFocused(), Focused) << c.Caption;
    EXPECT_EQ(b->ColorHighLight(), clGray) << c.Caption;
    EXPECT_EQ(b->ColorShadow(), clGray) << c.Caption;
    EXPECT_EQ(b->ColorDown(), Down) << c.Caption;
    EXPECT_EQ(b->Font()->Name(), "Comic Sans MS") << c.Caption;
    EXPECT_EQ(b->Font()->Color(), clGray) << c.Caption;
    EXPECT_EQ(b->Font()->Size(), 14) << c.Caption;
    EXPECT_EQ(b->Cursor(), crArrow) << c.Caption;
    EXPECT_TRUE(b->Enabled()) << c.Caption;
  }
  EXPECT_FALSE(Picker->ReadOnly());
  // The buttons go with their parent.
  FreeAndNil(Panel);
  EXPECT_EQ(F.Form->ComponentCount(), 0);
}

TEST_F(LabelImageTest, ButtonsStepThroughTheRingBothWays)
{
  MakeShown();
  for (int want : {2, 3, 4, 5, 1}) {
    ClickButton(">");
    ExpectLogo(want, "> to " + std::to_string(want));
  }
  for (int want : {5, 4, 3, 2, 1}) {
    ClickButton("<");
    ExpectLogo(want, "< to " + std::to_string(want));
  }
  std::vector<std::pair<int, std::string>> want;
  for (int i : {2, 3, 4, 5, 1, 5, 4, 3, 2, 1}) want.emplace_back(i, LogoName[i]);
  EXPECT_EQ(Changes, want);
}

TEST_F(LabelImageTest, IndexesWrapIntoTheRingAndTheCurrentOneChangesNothing)
{
  MakeShown();
  struct TCase {
    int From, Set, Shows;
  };
  for (const TCase& c : {TCase{3, 6, 1}, TCase{3, 0, 5}, TCase{3, 100, 1}, TCase{3, -5, 5}, TCase{1, 6, 1}}) {
    Picker->SetLabelIndex(c.From);
    Changes.clear();
    Picker->SetLabelIndex(c.Set);
    ExpectLogo(c.Shows, std::to_string(c.Set) + " from " + std::to_string(c.From));
    // Even wrapping onto the logo shown reloads it.
    EXPECT_EQ(Changes.size(), 1u) << c.Set;
  }

  // The index shown: no reload, no event, even when the picture was changed meanwhile.
  Picker->SetLabelIndex(4);
  Picker->Canvas()->Brush()->SetColor(clRed);
  Picker->Canvas()->FillRect(TRect(0, 0, 50, 50));
  Changes.clear();
  Picker->SetLabelIndex(4);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(At(25, 25), clRed);
  EXPECT_EQ(At(25, 0), clGray);  // framed again at the paint
}

TEST_F(LabelImageTest, BlankIsWhiteInItsFrameWithNoNameAndNoEventAndStepsToLogoFive)
{
  MakeShown();
  Picker->SetLabelIndex(3);
  Changes.clear();
  Picker->SetLabelIndex(-1);
  EXPECT_EQ(Picker->LabelIndex(), -1);
  EXPECT_EQ(Picker->LabelCaption(), "");
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Picker->Picture()->Width(), 50);
  EXPECT_EQ(Picker->Picture()->Height(), 50);
  EXPECT_EQ(At(25, 25), clWhite);
  EXPECT_EQ(At(1, 1), clWhite);
  EXPECT_EQ(At(25, 0), clGray);
  EXPECT_EQ(At(25, 49), clGray);
  SaveControlShot(Panel, "LabelImage-blank");
  Picker->SetLabelIndex(-1);
  EXPECT_TRUE(Changes.empty());

  // From blank, "<" asks for -2 and ">" for 0: both land on logo 5.
  ClickButton("<");
  ExpectLogo(5, "< from blank");
  Picker->SetLabelIndex(-1);
  ClickButton(">");
  ExpectLogo(5, "> from blank");
  EXPECT_EQ(Changes.size(), 2u);
}

TEST_F(LabelImageTest, ReadOnlyDisablesBothButtonsButNotTheIndex)
{
  MakeShown();
  Picker->SetReadOnly(true);
  EXPECT_TRUE(Picker->ReadOnly());
  for (TFlatButton* b : Buttons()) EXPECT_FALSE(b->Enabled()) << b->Caption();
  ClickButton(">");
  ClickButton("<");
  ExpectLogo(1, "clicks while read-only");
  EXPECT_TRUE(Changes.empty());
  Picker->SetLabelIndex(3);
  ExpectLogo(3, "set while read-only");
  EXPECT_EQ(Changes.size(), 1u);
  SaveControlShot(Panel, "LabelImage-read-only");

  Picker->SetReadOnly(false);
  for (TFlatButton* b : Buttons()) EXPECT_TRUE(b->Enabled()) << b->Caption();
  ClickButton(">");
  ExpectLogo(4, "after read-only");
}

TEST_F(LabelImageTest, SignsFitTheirButtonsAndLookDisabledWhenReadOnly)
{
  MakeShown();
  auto inkOf = [this](const char* caption) {
    TFlatButton* b = Button(caption);
    return InkOf(Shot(Panel), b->BoundsRect(), b->Color());
  };
  const TButtonInk prev = inkOf("<"), next = inkOf(">");
  for (const TButtonInk& ink : {prev, next}) {
    // Inside the 10-pixel button, a pixel clear of its frame, in the middle.
    ASSERT_GT(ink.Pixels, 3);
    EXPECT_GE(ink.Box.Left, 2);
    EXPECT_LE(ink.Box.Right, 8);
    EXPECT_LE(std::abs(ink.OffX2), 1);
    EXPECT_LE(std::abs(ink.OffY2), 1);
  }
  Picker->SetReadOnly(true);
  for (const char* caption : {"<", ">"}) {
    const TButtonInk& was = *caption == '<' ? prev : next;
    const TButtonInk ink = inkOf(caption);
    EXPECT_EQ(ink.Box, was.Box) << caption;
    // Plainly fainter than the enabled grey, yet there; no highlight lighter than the face.
    EXPECT_GE(ink.Darkest, was.Darkest + 30) << caption;
    EXPECT_LE(ink.Darkest, ink.FaceLevel - 25) << caption;
    EXPECT_LE(ink.Brightest, ink.FaceLevel) << caption;
  }
}

TEST_F(LabelImageTest, FailuresToLoadOrInTheHandlerAreSwallowed)
{
  MakeShown();
  Picker->SetLabelIndex(2);
  Changes.clear();
  // Without the media module the logo cannot be read: the index moves, nothing else does.
  MediaModule = nullptr;
  EXPECT_FALSE(Picker->LoadLabel(3));
  Picker->SetLabelIndex(4);
  EXPECT_EQ(Picker->LabelIndex(), 4);
  EXPECT_EQ(Picker->LabelCaption(), LogoName[2]);
  EXPECT_EQ(At(25, 25), LogoColour[2]);
  EXPECT_TRUE(Changes.empty());
  MediaModule = Module;

  Picker->OnLabelChange = [](TObject*) { throw Exception("handler failed"); };
  EXPECT_FALSE(Picker->LoadLabel(5));
  EXPECT_EQ(Picker->LabelCaption(), LogoName[5]);
  EXPECT_NO_THROW(Picker->SetLabelIndex(1));
  ExpectLogo(1, "after a failing handler");
  Picker->OnLabelChange = nullptr;
  EXPECT_TRUE(Picker->LoadLabel(2));
}
