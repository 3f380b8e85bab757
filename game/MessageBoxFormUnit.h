// The game's own message box: every notice and yes/no question of the game goes through the
// one instance, MessageBoxForm, which the application owns. Each operation lays the box out
// afresh for its text, optional picture and buttons, plays its sound and shows it modally.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TFlatButtonUnit.h"

class TMessageBoxForm : public TForm {
public:
  TShape* Ramka = nullptr;
  TLabel* Text = nullptr;
  TImage* Image = nullptr;
  TFlatButton* OKButton = nullptr;
  TFlatButton* CancelBtn = nullptr;

  explicit TMessageBoxForm(TComponent* AOwner);

  // A notice with the ERROR sound and an "Ok" button.
  void ShowError(const AnsiString& Msg);
  // A notice with a bitmap of the media module, by name or by number; no sound. A picture
  // the module lacks raises the resource-not-found error before the box shows.
  void ShowPicture(const AnsiString& PictureName, const AnsiString& Msg);
  void ShowPictureId(int PictureId, const AnsiString& Msg);
  // A question with "Да" and "Нет": 1 (mrOk) for yes, 2 (mrCancel) for no. ModalResult keeps
  // the answer afterwards.
  int Ask(const AnsiString& Msg);
  void ShowTrueAnswer();
  void ShowFalseAnswer();

  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void OKButtonClick(TObject* Sender);
  void CancelBtnClick(TObject* Sender);

private:
  // Puts back the notice layout that a question changes.
  void Reset();
  // Lays the box out around a picture of the media module already loaded into Image.
  void LayOutWithPicture(const AnsiString& Msg);
};

extern TMessageBoxForm* MessageBoxForm;
