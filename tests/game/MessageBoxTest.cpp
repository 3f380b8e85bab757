// The shared message box through its real window: layout, results, keys, sounds, pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>

#include "CaptionFit.h"
#include "ControlsQt.h"
#include "DialogsTestUtil.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "Sound.h"
#include "SysUtils.h"
#include "VclHooks.h"

namespace {

// Drives the one shared MessageBoxForm through its real modal loop and checks its geometry,
// results, sounds and picture. A show call blocks until the box is answered, so a test first hands
// WhenModal a callback, then makes the call. The callback runs while the box is up, copies what it
// needs into locals and ends the loop with a key, a button or a window close, and the assertions
// follow. The form, ErrorSound and MediaModule are shared state, so a test that swaps a global has
// to put it back.
class MessageBoxTest : public GameTest {};

// What the box looked like while it was shown.
struct TSeen {
  // Starts false, so a callback that never ran shows up as a box that was not shown.
  bool Shown = false;
  int FormWidth = 0, FormHeight = 0, FormLeft = 0, FormTop = 0;
  int TextWidth = 0, TextLeft = 0, TextTop = 0;
  int RamkaWidth = 0, RamkaLeft = 0;
  int OkLeft = 0, OkTop = 0, CancelLeft = 0;
  bool ImageVisible = false, CancelVisible = false;
  AnsiString OkCaption;
  bool StaysOnTop = false;
};

// Copies plain values instead of keeping the form, because the form is hidden again by the time
// the show call returns.
TSeen Look(TMessageBoxForm* f)
{
  TSeen s;
  s.Shown = f->Visible();
  s.FormWidth = f->Width();
  s.FormHeight = f->Height();
  s.FormLeft = f->Left();
  s.FormTop = f->Top();
  s.TextWidth = f->Text->Width();
  s.TextLeft = f->Text->Left();
  s.TextTop = f->Text->Top();
  s.RamkaWidth = f->Ramka->Width();
  s.RamkaLeft = f->Ramka->Left();
  s.OkLeft = f->OKButton->Left();
  s.OkTop = f->OKButton->Top();
  s.CancelLeft = f->CancelBtn->Left();
  s.ImageVisible = f->Image->Visible();
  s.CancelVisible = f->CancelBtn->Visible();
  s.OkCaption = f->OKButton->Caption();
  s.StaysOnTop = f->FormStyle() == fsStayOnTop;
  return s;
}

// Runs `show` and, once the box is up, records it, saves a picture and presses `key`.
TSeen ShowAndPress(const std::function<void()>& show, int key, const std::string& shot = {})
{
  TSeen seen;
  // Has to be registered before show(), which does not return until this callback has answered the
  // box.
  WhenModal([&](TForm* form) {
    seen = Look(MessageBoxForm);
    ExpectCaptionsFit(MessageBoxForm);
    EXPECT_EQ(form, MessageBoxForm);
    if (!shot.empty()) SaveControlShot(form, shot);
    // Comes last: the key ends the modal loop, so the look and the picture must be taken before
    // it.
    PressKey(form, key);
  });
  show();
  return seen;
}

const AnsiString kShort = "Да?";
const AnsiString kLong = "Очень длинное сообщение, которое раздвигает рамку и кнопки вправо до самого края";

TEST_F(MessageBoxTest, EachOperationLaysItselfOutAroundItsText)
{
  struct Case {
    const char* Name;
    std::function<void(const AnsiString&)> Show;
    // Ask sets both flags: a question is laid out like a picture notice, with a second button
    // added.
    bool Picture, Question;
  };
  const Case cases[] = {
      {"ShowError", [](const AnsiString& m) { MessageBoxForm->ShowError(m); }, false, false},
      {"ShowPicture", [](const AnsiString& m) { MessageBoxForm->ShowPicture("LEVELUP", m); }, true, false},
      {"ShowPictureId", [](const AnsiString& m) { MessageBoxForm->ShowPictureId(3, m); }, true, false},
      {"Ask", [](const AnsiString& m) { MessageBoxForm->Ask(m); }, true, true},
  };
  for (const Case& c : cases) {
    int widths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const AnsiString& msg = i == 0 ? kShort : kLong;
      SCOPED_TRACE(std::string(c.Name) + (i == 0 ? " short" : " long"));
      // Esc closes the plain notices too, although they show no cancel button.
      const TSeen s = ShowAndPress([&] { c.Show(msg); }, Qt::Key_Escape,
                                   std::string("messagebox-") + c.Name + (i == 0 ? "-short" : "-long"));
      ASSERT_TRUE(s.Shown);
      const int w = s.TextWidth;
      EXPECT_GT(w, 0);
      widths[i] = s.FormWidth;
      // Height and tops are the same for both texts and all four operations; only widths and the
      // button positions follow the text.
      EXPECT_EQ(s.FormHeight, 78);
      EXPECT_EQ(s.TextTop, 17);
      EXPECT_EQ(s.OkTop, 42);
      EXPECT_TRUE(s.StaysOnTop);
      EXPECT_EQ(s.ImageVisible, c.Picture);
      EXPECT_EQ(s.CancelVisible, c.Question);
      EXPECT_EQ(s.OkCaption, c.Question ? "Да" : "Ok");
      // Centred on the screen, as every time it shows.
      EXPECT_EQ(s.FormLeft, (Screen->Width() - s.FormWidth) / 2);
      EXPECT_EQ(s.FormTop, (Screen->Height() - 78) / 2);
      if (!c.Picture) {
        EXPECT_EQ(s.TextLeft, 18);
        // With a text 100 pixels wide the form is 136, the frame 120, and the button starts at 55.
        EXPECT_EQ(s.FormWidth, w + 36);
        EXPECT_EQ(s.RamkaWidth, w + 20);
        EXPECT_EQ(s.OkLeft, w - 45);
        continue;
      }
      EXPECT_EQ(s.TextLeft, 77);
      // With a text 100 pixels wide the frame is 175 and the form 191, so the frame starts at 8
      // and ends at 183. The right button starts at 110 and, being 65 wide, ends at 175, 8 before
      // the frame's edge. In a question the left button then starts at 38.
      EXPECT_EQ(s.RamkaWidth, w + 50 + 25);
      EXPECT_EQ(s.FormWidth, s.RamkaWidth + 16);
      // The frame keeps 8 pixels to the form's edges, the right button 8 to the frame.
      EXPECT_EQ(s.RamkaLeft + s.RamkaWidth + 8, s.FormWidth);
      const int right = c.Question ? s.CancelLeft : s.OkLeft;
      EXPECT_EQ(right, w + 10);
      EXPECT_EQ(right + 65 + 8, s.RamkaLeft + s.RamkaWidth);
      if (c.Question) {
        EXPECT_EQ(s.OkLeft, s.CancelLeft - 72);  // "Да" left of "Нет", 7 px apart
      }
    }
    EXPECT_GT(widths[1], widths[0] + 200) << "a long text widens the box";
  }
}

TEST_F(MessageBoxTest, AVeryShortErrorPutsTheButtonLeftOfTheBox)
{
  // No minimum width: under 45 pixels of text the button's Left becomes negative.
  const TSeen s = ShowAndPress([] { MessageBoxForm->ShowError("!"); }, Qt::Key_Return);
  // Checks the precondition of the case: only a text narrower than 45 gives a negative Left, for
  // example 10 - 45 = -35.
  EXPECT_LT(s.TextWidth, 45);
  EXPECT_EQ(s.OkLeft, s.TextWidth - 45);
  EXPECT_LT(s.OkLeft, 0);
}

TEST_F(MessageBoxTest, AskAnswersByKeysButtonsAndTheSystemClose)
{
  struct Case {
    const char* How;
    std::function<void(TForm*)> Answer;
    // 1 stands for yes and 2 for no; closing the window by the system counts as no.
    int Result;
    bool Click;
  };
  const Case cases[] = {
      {"Enter", [](TForm* f) { PressKey(f, Qt::Key_Return); }, 1, false},
      {"Esc", [](TForm* f) { PressKey(f, Qt::Key_Escape); }, 2, false},
      {"Да", [](TForm*) { ClickControl(MessageBoxForm->OKButton); }, 1, true},
      {"Нет", [](TForm*) { ClickControl(MessageBoxForm->CancelBtn); }, 2, true},
      {"system close", [](TForm* f) { ControlWindow(f)->close(); }, 2, false},
  };
  // Restored after the loop. The checks in between are EXPECTs, which do not leave the test, so a
  // failed one still reaches the restore.
  HGLOBAL error = ErrorSound;
  ErrorSound = nullptr;  // the question itself then plays nothing and stops what plays
  for (const Case& c : cases) {
    SCOPED_TRACE(c.How);
    bool clicked = false;
    SoundLog sounds;
    WhenModal([&](TForm* f) {
      c.Answer(f);
      // Counted right after the answer, while Ask has not yet returned.
      clicked = sounds.Count(ClickSound) == 1;
    });
    EXPECT_EQ(MessageBoxForm->Ask("Вопрос?"), c.Result);
    EXPECT_EQ(MessageBoxForm->ModalResult(), c.Result) << "the answer stays in ModalResult";
    EXPECT_FALSE(MessageBoxForm->Visible());
    EXPECT_EQ(clicked, c.Click) << "only the buttons click";
    // A null sound stops whatever is playing, so a click does not run on into the next case.
    PlaySoundA(nullptr, nullptr, 0);
  }
  ErrorSound = error;
}

TEST_F(MessageBoxTest, ANoticeAfterAQuestionHasOnlyOk)
{
  // Leaves the shared form in its question state, with two buttons and "Да", which the following
  // notice has to undo.
  ShowAndPress([] { MessageBoxForm->Ask("Вопрос?"); }, Qt::Key_Return);
  for (auto show : {std::function<void()>([] { MessageBoxForm->ShowError("Ошибка"); }),
                    std::function<void()>([] { MessageBoxForm->ShowPicture("QUESTION", "Картинка"); })}) {
    const TSeen s = ShowAndPress(show, Qt::Key_Return);
    EXPECT_FALSE(s.CancelVisible);
    EXPECT_EQ(s.OkCaption, "Ok");
    // Holds for both layouts: without a picture and with a text of 100, 55 + 65 + 8 = 128, which
    // is the frame's 8 + 120.
    EXPECT_EQ(s.OkLeft + 65 + 8, s.RamkaLeft + s.RamkaWidth) << "at the right of the frame";
    // Brings the question state back, so that the second kind of notice also follows a question.
    ShowAndPress([] { MessageBoxForm->Ask("Ещё?"); }, Qt::Key_Escape);
  }
}

TEST_F(MessageBoxTest, AnswerNoticesPlayTheirSoundAndShowTheirPicture)
{
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    bool playing = false;
    AnsiString text;
    SoundLog sounds;
    WhenModal([&](TForm* f) {
      // Read inside the callback, before the key is pressed, so the count covers only what was
      // played up to the showing of the box.
      playing = sounds.Count(right ? TrueAnswerSound : FalseAnswerSound) == 1;
      text = MessageBoxForm->Text->Caption();
      SaveControlShot(f, right ? "messagebox-ShowTrueAnswer" : "messagebox-ShowFalseAnswer");
      PressKey(f, Qt::Key_Return);
    });
    PlaySoundA(nullptr, nullptr, 0);
    right ? MessageBoxForm->ShowTrueAnswer() : MessageBoxForm->ShowFalseAnswer();
    EXPECT_TRUE(playing) << "the sound starts before the box shows";
    EXPECT_EQ(text, right ? "Поздравляем с правильным ответом!" : "Ответ неправильный, подумайте получше!");
    TBitmap expected;
    expected.LoadFromResourceName(MediaModule, right ? "TRUEANSWERB" : "FALSEANSWERB");
    TBitmap* shown = MessageBoxForm->Image->Picture()->Bitmap();
    // Compares a single pixel with a freshly loaded copy of the resource, not the whole picture.
    EXPECT_EQ(shown->Canvas()->Pixels(10, 10), expected.Canvas()->Pixels(10, 10));
  }
}

// The picture is drawn from its top-left corner, clipped to 50 x 50, and leaves out the colour
// of its bottom-left pixel.
TEST_F(MessageBoxTest, PictureIsClippedAndTransparentByItsBottomLeftPixel)
{
  TBitmap big;
  big.LoadFromResourceName(MediaModule, "StartScreen");
  // The picture must be wider than the box, or clipping at the right would not be tested.
  ASSERT_GT(big.Width(), 50);
  QImage shot;
  WhenModal([&](TForm* f) {
    shot = ComposeWindow(f);
    PressKey(f, Qt::Key_Return);
  });
  MessageBoxForm->ShowPicture("StartScreen", "Большая картинка");
  ASSERT_FALSE(shot.isNull());
  const TColor key = big.Canvas()->Pixels(0, big.Height() - 1);
  int drawn = 0, keyed = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      const TColor want = big.Canvas()->Pixels(x, y);
      // The picture's corner lies at (14, 14) in the window, so its pixel (49, 49) is expected at
      // (63, 63).
      const QRgb got = shot.pixel(14 + x, 14 + y);
      // QRgb and TColor keep red and blue at opposite ends, so the channels are repacked before
      // comparing. In TColor order 0xC4EDFD is blue C4, green ED, red FD.
      const TColor seen = RGB(qRed(got), qGreen(got), qBlue(got));
      if (want == key) {
        ++keyed;
        EXPECT_EQ(seen, TColor(0xC4EDFD)) << x << "," << y;
      } else {
        ++drawn;
        EXPECT_EQ(seen, want) << x << "," << y;
      }
    }
  // Without this the loop would also pass for a picture made up of the left-out colour alone.
  EXPECT_GT(drawn, 0);
  // Beyond the 50 x 50 box the box's own colour shows (the text starts at 77).
  const QRgb beyond = shot.pixel(14 + 55, 30);
  EXPECT_EQ(RGB(qRed(beyond), qGreen(beyond), qBlue(beyond)), TColor(0xC4EDFD));
}

TEST_F(MessageBoxTest, AMissingPictureFailsBeforeTheBoxShows)
{
  // Had the box shown, its modal loop would wait here for an answer that never comes.
  for (auto op : {std::function<void()>([] { MessageBoxForm->ShowPicture("NOSUCHPICTURE", "x"); }),
                  std::function<void()>([] { MessageBoxForm->ShowPictureId(999, "x"); })}) {
    // The exception has to leave the call itself, before the modal loop is entered.
    EXPECT_THROW(op(), Exception);
    EXPECT_FALSE(MessageBoxForm->Visible());
  }
  HMODULE media = MediaModule;
  MediaModule = nullptr;  // no media module: every picture fails, the error notice still works
  // Ask fails here because a question carries a picture; ShowError has none and so does not need
  // the module.
  EXPECT_THROW(MessageBoxForm->Ask("?"), Exception);
  const TSeen s = ShowAndPress([] { MessageBoxForm->ShowError("Ошибка"); }, Qt::Key_Return);
  EXPECT_TRUE(s.Shown);
  // Later pictures and sounds are looked up through this global, so it must not stay null after
  // the test.
  MediaModule = media;
}

}  // namespace
