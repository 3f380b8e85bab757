// ReplyFormUnit: the answer dialog. A problem screen opens it with its player (none on the
// collection screen) and the selected, loaded problem. It shows the question line, offers the
// entry of the problem's answer kind, builds the 32-byte reply from it and has the problem
// judge it. A wrongly formed entry is refused with an error notice and the dialog stays open.
//
// ShowModal returns mrYes (6) for a right reply, mrNo (7) for a wrong one and mrCancel (2)
// when cancelled. The dialog frees itself when it closes; the opener never frees it.
#pragma once

#include <memory>

#include "ExtCtrls.h"
#include "Forms.h"
#include "MyGameClasses.h"
#include "MyMaskEdit.h"
#include "RAFlatEdit.h"
#include "StdCtrls.h"
#include "TFlatButtonUnit.h"
#include "TFlatComboBoxUnit.h"

class TQForm : public TForm {
public:
  TShape* Shape1 = nullptr;
  TShape* Ramka = nullptr;
  TLabel* QText = nullptr;
  TLabel* Label1 = nullptr;
  TShape* TimeRamka = nullptr;
  TMyMaskEdit* TimeEdit = nullptr;
  TFlatButton* OkButton = nullptr;
  TFlatButton* CancelButton = nullptr;
  TRAFlatEdit* Edit = nullptr;
  TFlatComboBox* List = nullptr;

  // The player and the problem are borrowed; the player may be null.
  TQForm(TComponent* AOwner, TUser* User, TProblem* Problem);
  ~TQForm() override;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void OkButtonClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void ListChange(TObject* Sender);
  void EditExit(TObject* Sender);
  void CharFilter(TObject* Sender, char& Key);
  // Text answers are one line: discards the line breaks Enter would type.
  void LineFilter(TObject* Sender, char& Key);

  // The stored texts of the named numbers (integer-list problems only, else null).
  TStringList* Values() const { return FValues.get(); }

private:
  TUser* FUser = nullptr;
  TProblem* FProblem = nullptr;
  std::unique_ptr<TStringList> FValues;
};

extern TQForm* QForm;

// Reading the entries into a reply, without the window.
namespace Reply {
// A signed 32-bit decimal integer: leading blanks, an optional sign, digits, nothing after.
// False for an empty text, anything else, or a value out of range.
bool ReadInteger(const AnsiString& text, Integer& value);
// A time of day as the time edit shows it (" 9:05:00": blanks before a number or a colon
// ignored, one or two digits each, hours 0-23, minutes and seconds 0-59, nothing but blanks
// after the seconds), as a fraction of a day. False for any other text.
bool ReadTime(const AnsiString& text, double& time);
// The names of the numbers of an integer-list problem that the reply can hold: its strings
// from index 1 on, at most seven.
int NamedNumbers(const TStrings* questions);
}  // namespace Reply
