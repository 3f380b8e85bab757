#include "AboutFormUnit.h"

#include <algorithm>
#include <cstring>

#include "Windows.h"

// The box's picture, 400 x 228 at 24 bits, made by the build from content/forms/About.svg.
extern const unsigned char AboutPictureBmp[];
extern const unsigned long AboutPictureBmpSize;

TAboutForm* AboutForm = nullptr;

namespace {

constexpr TColor kBoxColour = 0x01F7FF;   // strong yellow
constexpr TColor kDownColour = 0xC4EDFD;  // the pressed button, cream

// Paragraphs before the address block start with four blanks; "Web Site: " and "E-Mail: "
// end where the two link labels stand.
constexpr const char* kAboutText =
    "    Эту программу создала студия Brenvoll.\r\n"
    "\r\n"
    "    Мы хотели сделать развлечение для всех: для детей и для взрослых, для тех, кто любит "
    "поломать голову в одиночку, и для тех, кто решает задачи всей семьёй.\r\n"
    "    Много сил ушло на рисунки, оформление и удобство: пусть ничто не мешает думать, а "
    "каждая головоломка радует глаз.\r\n"
    "    Задачи собраны со всего света: старинные и новые головоломки многих стран.\r\n"
    "\r\n"
    "Наши адреса в Интернет:\r\n"
    "Web Site: \r\n"
    "E-Mail: \r\n"
    "\r\n"
    "С наилучшими пожеланиями,\r\n"
    "студия Brenvoll, 2003";
constexpr const char* kWebHeading = "Web Site: ";
constexpr const char* kMailHeading = "E-Mail: ";

void ArialFont(TFont* font)
{
  font->SetName("Arial");
  font->SetHeight(-11);
  font->SetCharset(RUSSIAN_CHARSET);
}

TLabel* Link(TAboutForm* form, const char* name, int left, int top, int width, const char* caption)
{
  auto* l = PlaceControl<TLabel>(form, name, form, left, top, width, 14);
  l->SetAutoSize(false);
  l->SetTransparent(true);
  l->SetCaption(caption);
  ArialFont(l->Font());
  l->Font()->SetColor(clBlue);
  l->Font()->SetStyle(TFontStyles{fsUnderline});
  l->SetCursor(crHandPoint);
  return l;
}

// Puts the link at the end of its heading's line of the about text, where the text's font
// lays that line out: a face other than the one the box was drawn with wraps the text and
// spaces its lines otherwise, and the link would stand off its heading. The link is at
// least a line high, so its underline shows.
void StandAfterHeading(TLabel* link, const TLabel* text, const char* heading)
{
  const char* caption = text->Caption().c_str();
  const char* at = std::strstr(caption, heading);
  if (!at) return;
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(text->Font());
  // The text up to the end of the heading, laid out as the label lays out its caption: its
  // last line is the heading's.
  RECT through{0, 0, text->Width(), 0};
  const int length = static_cast<int>(at - caption + std::strlen(heading));
  DrawTextA(c->Handle(), caption, length, &through, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  const int line = c->TextHeight(heading);
  link->SetBounds(text->Left() + c->TextWidth(heading), text->Top() + through.Bottom - line, link->Width(),
                  std::max(link->Height(), line));
}

}  // namespace

TAboutForm::TAboutForm(TComponent* AOwner) : TForm(AOwner)
{
  BeginLoading();
  SetName("AboutForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetClientWidth(560);
  SetClientHeight(484);
  SetColor(kBoxColour);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetScaled(false);

  // Not stretched: drawn from the top left, its last three rows cut off by the box.
  Image1 = PlaceControl<TImage>(this, "Image1", this, 78, 12, 409, 225);
  constexpr unsigned long kFileHeader = 14;  // the .bmp file's own header, before the DIB
  Image1->Picture()->Bitmap()->LoadFromDIB(AboutPictureBmp + kFileHeader, AboutPictureBmpSize - kFileHeader);

  Shape1 = PlaceControl<TShape>(this, "Shape1", this, 8, 8, 544, 468);
  Shape1->Brush()->SetStyle(bsClear);

  Label1 = PlaceControl<TLabel>(this, "Label1", this, 19, 252, 513, 225);
  Label1->SetAutoSize(false);
  Label1->SetWordWrap(true);
  Label1->SetTransparent(true);
  Label1->SetCaption(kAboutText);
  ArialFont(Label1->Font());

  Label2 = Link(this, "Label2", 69, 405, 181, AboutWebAddress);
  Label3 = Link(this, "Label3", 56, 420, 166, AboutMailAddress);
  StandAfterHeading(Label2, Label1, kWebHeading);
  StandAfterHeading(Label3, Label1, kMailHeading);

  OKButton = PlaceControl<TFlatButton>(this, "OKButton", this, 451, 443, 90, 23);
  OKButton->SetCaption("OK");
  OKButton->SetColor(kBoxColour);
  OKButton->SetColorFocused(clYellow);
  OKButton->SetColorDown(kDownColour);
  OKButton->SetColorBorder(clBlack);
  OKButton->SetColorHighLight(clBlack);
  OKButton->Font()->SetName("Comic Sans MS");
  OKButton->Font()->SetHeight(-11);
  OKButton->Font()->SetColor(clBlack);
  OKButton->SetCursor(crArrow);
  OKButton->SetTabOrder(0);
  EndLoading();

  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
  Label2->OnClick = [this](TObject* s) { Label2Click(s); };
  Label3->OnClick = [this](TObject* s) { Label3Click(s); };
}

void TAboutForm::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TAboutForm::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key == 13 || Key == 27) Close();
}

void TAboutForm::OKButtonClick(TObject*) { Close(); }

// Whether anything opens is the desktop's business: the result is not looked at.
void TAboutForm::Label2Click(TObject*)
{
  ShellExecuteA(Handle(), "open", AboutWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void TAboutForm::Label3Click(TObject*)
{
  const AnsiString mail = AnsiString("mailto:") + AboutMailAddress;
  ShellExecuteA(Handle(), "open", mail.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
