// AnswerFormUnit: the solution viewer. Both problem screens open it with a problem's
// solution text; it shows the text in the problem text format with a font zoom of five
// steps, scrolls by the wheel, and closes by its button, Enter or Esc. It frees itself.
#pragma once

#include "Forms.h"
#include "ExtCtrls.h"
#include "RxRichEd.h"
#include "StdCtrls.h"
#include "TFlatButtonUnit.h"
#include "TFlatSpeedButtonUnit.h"

class TAnswerForm : public TForm {
public:
  TShape* Shape1 = nullptr;
  TRxRichEdit* AnswerText = nullptr;
  TFlatButton* OkButton = nullptr;
  TFlatSpeedButton* ZoomOutBtn = nullptr;
  TFlatSpeedButton* ZoomInBtn = nullptr;
  // Zero wide, never seen: it holds the keyboard focus so the text is never typed into.
  TButton* Focus = nullptr;

  TAnswerForm(TComponent* AOwner, const AnsiString& Text);
  ~TAnswerForm() override;

  // The zoom step: enables both buttons but the one that would leave 1..5, sets the level
  // and formats the whole text again.
  void SetFontLevel(Byte Level);
  Byte FontLevel() const { return FFontLevel; }

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void AnswerTextChange(TObject* Sender);
  void AnswerTextEnter(TObject* Sender);
  void OkButtonClick(TObject* Sender);
  void ZoomOutBtnClick(TObject* Sender);
  void ZoomInBtnClick(TObject* Sender);

private:
  AnsiString FText;
  Byte FFontLevel = 3;
};

extern TAnswerForm* AnswerForm;
