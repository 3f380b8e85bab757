// The about box: a picture, a few words about the program and its maker, and two links (the
// maker's web page and a contact address) that open in the desktop's own programs.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TFlatButtonUnit.h"

// The two link targets, kept here and nowhere else.
inline constexpr const char* AboutWebAddress = "http://www.brenvoll.example";
inline constexpr const char* AboutMailAddress = "info@brenvoll.example";

class TAboutForm : public TForm {
public:
  TImage* Image1 = nullptr;
  TShape* Shape1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TFlatButton* OKButton = nullptr;

  explicit TAboutForm(TComponent* AOwner);

  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void OKButtonClick(TObject* Sender);
  void Label2Click(TObject* Sender);
  void Label3Click(TObject* Sender);
};

extern TAboutForm* AboutForm;
