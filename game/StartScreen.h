// The start screen, the application's main form: the game's two modes, the way out and the
// about box, three labels that fade in beside the big buttons, and the application-wide
// activation cycle (minimised: desktop mode; restored: 800 x 600).
#pragma once

#include <memory>

#include "AlphaLabel.h"
#include "AppEvnts.h"
#include "Buttons.h"
#include "Forms.h"
#include "MyGameClasses.h"
#include "dxButton.h"

class TMainForm : public TForm {
public:
  TdxButton* NewGameButton = nullptr;
  TdxButton* GolovolomkiButton = nullptr;
  TdxButton* ExitButton = nullptr;
  TSpeedButton* AboutButton = nullptr;
  TAlphaLabel* GameLabel = nullptr;
  TAlphaLabel* ProblemsLabel = nullptr;
  TAlphaLabel* ExitLabel = nullptr;
  TApplicationEvents* ApplicationEvents = nullptr;

  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FlatButton1Click(TObject* Sender);
  void NewGameButtonClick(TObject* Sender);
  void GolovolomkiButtonClick(TObject* Sender);
  void AboutButtonClick(TObject* Sender);
  void NewGameButtonMouseEnter(TObject* Sender);
  void NewGameButtonMouseLeave(TObject* Sender);
  void GolovolomkiButtonMouseEnter(TObject* Sender);
  void GolovolomkiButtonMouseLeave(TObject* Sender);
  void FlatButton1MouseEnter(TObject* Sender);
  void FlatButton1MouseLeave(TObject* Sender);
  void ApplicationEventsDeactivate(TObject* Sender);
  void ApplicationEventsMinimize(TObject* Sender);
  void ApplicationEventsRestore(TObject* Sender);

  // The background picture; null while the screen is closed or when it did not load.
  TBitmap* Background() const { return FBackground.get(); }

protected:
  // The pointer over the screen's own surface is the custom cursor.
  void CreateParams(TCreateParams& Params) override;

private:
  std::unique_ptr<TBitmap> FBackground;
};

extern TMainForm* MainForm;

// The player of the game started last. The start screen owns it: it takes the player over
// from the player dialog (freeing the one before) and frees it when the screen goes. The
// game screen only borrows the raw pointer (CurrentUser.get()).
extern std::unique_ptr<TUser> CurrentUser;

// Switches the display to the enumerated mode of exactly Width x Height with the highest rate
// (at most 85 Hz is asked for), then depth, in enumeration order; true when the switch was
// made. Without such a mode nothing changes and the result is false.
bool SetDisplayMode(Word Width, Word Height);
