// UserSelectUnit: the player dialog. The start screen opens it for a new game; it either
// makes a new player (name typed, logo picked) or loads a stored one from the players'
// registry keys, and hands that player to the start screen on OK.
//
// Two modes, chosen by the two options at the top: new game (a typed name, an editable logo,
// score 30 and level 1 shown) and continue (a list of the stored players; choosing one loads
// it and shows its logo, level, score and answer counters; it may be deleted). The dialog
// writes nothing to the store except deletions.
//
// Ownership: the dialog owns the player it holds. After ShowModal() == mrOk the caller takes
// it with TakeUser(); whatever the dialog still holds otherwise is freed with the dialog. The
// dialog does not free itself: the caller frees it right after ShowModal returns.
#pragma once

#include <memory>

#include "ExtCtrls.h"
#include "Forms.h"
#include "LabelImage.h"
#include "MyGameClasses.h"
#include "StdCtrls.h"
#include "TFlatButtonUnit.h"
#include "TFlatComboBoxUnit.h"
#include "TFlatRadioButtonUnit.h"
#include "TFlatTabControlUnit.h"

class TUserSelectDialog : public TForm {
public:
  TFlatTabControl* FlatTabControl1 = nullptr;
  TFlatRadioButton* NewGameRB = nullptr;
  TFlatRadioButton* LoadGameRB = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* LabelName = nullptr;
  TLabelImage* UserImage = nullptr;
  TFlatButton* OKButton = nullptr;
  TFlatButton* BackButton = nullptr;
  TLabel* Label1 = nullptr;
  TFlatComboBox* UserSelectComboBox = nullptr;
  TFlatButton* DeleteButton = nullptr;
  TFlatTabControl* FlatTabControl2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* LevelLabel = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* ScoresLabel = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* LDLabel = nullptr;
  TLabel* MDLabel = nullptr;
  TLabel* HDLabel = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* LULabel = nullptr;
  TLabel* MULabel = nullptr;
  TLabel* HULabel = nullptr;

  explicit TUserSelectDialog(TComponent* AOwner);
  ~TUserSelectDialog() override;

  // The player the dialog holds (null when none); it still belongs to the dialog.
  TUser* User() const { return FUser.get(); }
  // Hands the held player over to the caller; the dialog holds none afterwards.
  std::unique_ptr<TUser> TakeUser() { return std::move(FUser); }
  bool NewGame() const { return FNewGame; }

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void NewGameRBClick(TObject* Sender);
  void LoadGameRBClick(TObject* Sender);
  void UserSelectComboBoxChange(TObject* Sender);
  void OKButtonClick(TObject* Sender);
  void DeleteButtonClick(TObject* Sender);
  void UserImageLabelChange(TObject* Sender);
  void BackButtonClick(TObject* Sender);

  // Switches between new game (true) and continue (false); nothing happens when the mode
  // is already the one asked for.
  void SetNewGameMode(bool Value);

private:
  void ShowValues(const TUser& user);

  std::unique_ptr<TUser> FUser;
  bool FNewGame = false;
};

extern TUserSelectDialog* UserSelectDialog;
// The names of the stored players' keys, in the store's order, compared without regard to
// case; made when the dialog is created, freed when it closes (or is freed).
extern std::unique_ptr<TStringList> UserList;

// The message OK shows for a new name holding "\", which would name another key of the store.
extern const char* const BadUserNameMessage;
