/*
 * Builds the splash window in code and turns a click, or enough timer ticks, into the start of the
 * game. The picture, the start button and the timer all end in SpeedButton1Click, which launches
 * the game and closes the window. The form's Tag counts the ticks; the exit button resets it and
 * stops the timer while it asks.
 */
#include "Orvandel.h"

#include "Classes.h"
#include "Jpeg.h"
#include "SysUtils.h"
#include "Windows.h"

// The splash picture is stored with the window, as its form description stores it: the
// build embeds the JPEG made from content/forms/Splash.svg.
extern const unsigned char SplashJpeg[];
extern const unsigned long SplashJpegSize;

TForm1* Form1 = nullptr;

namespace {

constexpr TColor kFormColor = 0x8080FF;
constexpr int kPictureSize = 400;

void SetButtonFont(TSpeedButton* button, TFontStyles style, TColor color)
{
  TFont* font = button->Font();
  font->SetName("Arial");
  font->SetHeight(-20);
  font->SetStyle(style);
  font->SetColor(color);
  // The captions are Russian, so the font is asked for with a Cyrillic character set.
  font->SetCharset(RUSSIAN_CHARSET);
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
  BeginLoading();
  SetName("Form1");
  SetBorderStyle(bsNone);
  SetClientWidth(415);
  SetClientHeight(458);
  SetPosition(poDesktopCenter);
  SetColor(kFormColor);
  SetCaption("Form1");
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-13);
  SetScaled(false);

  Bevel1 = PlaceControl<TBevel>(this, "Bevel1", this, 1, 1, 412, 456);

  Image1 = PlaceControl<TImage>(this, "Image1", this, 8, 8, kPictureSize, kPictureSize);
  Image1->SetAutoSize(true);
  Image1->SetCursor(crHandPoint);
  Image1->SetHint("Кликните здесь, чтобы начать игру");
  Image1->SetShowHint(true);
  {
    TJPEGImage splash;
    splash.LoadFromData(SplashJpeg, SplashJpegSize);
    Image1->Picture()->SetGraphic(&splash);
  }

  SpeedButton1 = PlaceControl<TSpeedButton>(this, "SpeedButton1", this, 264, 416, 129, 33);
  SpeedButton1->SetCaption("СТАРТ!");
  SpeedButton1->SetFlat(true);
  SetButtonFont(SpeedButton1, TFontStyles() << fsBold, clYellow);
  SpeedButton1->SetCursor(crHandPoint);
  SpeedButton1->SetHint("Начать игру");
  SpeedButton1->SetShowHint(true);

  SpeedButton2 = PlaceControl<TSpeedButton>(this, "SpeedButton2", this, 16, 416, 129, 33);
  SpeedButton2->SetCaption("Выход");
  SpeedButton2->SetFlat(true);
  SetButtonFont(SpeedButton2, TFontStyles(), clWindowText);
  SpeedButton2->SetCursor(crHandPoint);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  EndLoading();

  // Attached after EndLoading, so no handler can run on a half-built form.
  Image1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
  Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TForm1::Timer1Timer(TObject*)
{
  SetTag(Tag() + 1);
  // Tested for equality, so the automatic start fires once, on tick 30, and not again on tick 31
  // should the window still be open.
  if (Tag() == AutoStartTick) SpeedButton1->Click();
}

void TForm1::SpeedButton1Click(TObject*)
{
  // The game lies beside the launcher and runs with that folder as its working directory,
  // whatever the launcher's own was: it finds its font and cursors there.
  const AnsiString folder = ExtractFileDir(Application->ExeName());
  const AnsiString path = folder + "\\Puzzles.exe";
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, ExtractFileDir(path).c_str(), SW_SHOW);
  Close();
}

void TForm1::SpeedButton2Click(TObject*)
{
  // A message box keeps dispatching messages, timer ticks included. With the timer running, the
  // game could start behind the question. Because Tag is cleared as well, answering no gives the
  // player the full 30 ticks again.
  SetTag(0);
  Timer1->SetEnabled(false);
  if (MessageBoxA(nullptr, "Вы действительно хотите покинуть Tazmerin?", "Выход",
                  MB_YESNO | MB_ICONINFORMATION) == IDYES)
    Close();
  Timer1->SetEnabled(true);
}
