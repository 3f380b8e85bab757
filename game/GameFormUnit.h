// The problem screens' common base and the game screen of one player.
//
// TAbstractForm holds what both problem screens share: the program's folder, the two modes
// (0 the problem list, 1 the selected problem's text), the catalogue read from list.lst, and
// the screen's list box and text view, which each descendant's component table makes.
//
// TGameForm shows the player's level: it deals levels (GameFormUnitLevels.h), lists them,
// opens the answer dialog and the solution viewer, moves the player up a level and saves the
// player when it closes. It borrows the player; the start screen owns it.
#pragma once

#include <memory>
#include <random>

#include "ExtCtrls.h"
#include "FLatListBoxEx.h"
#include "Forms.h"
#include "MyGameClasses.h"
#include "RxRichEditEx.h"
#include "StdCtrls.h"
#include "TFlatGaugeUnit.h"
#include "TFlatTabControlUnit.h"
#include "dxButton.h"

class TAbstractForm : public TForm {
public:
  explicit TAbstractForm(TComponent* AOwner);
  ~TAbstractForm() override;

  // Switches between list mode (0) and problem mode (1) and redraws; does nothing while no
  // problem is selected. Problem mode is refused, with a notice, for a selected problem
  // whose files failed to load.
  void SetMode(Byte Mode);
  Byte Mode() const { return FMode; }
  // Brings the screen in line with the mode and the selected problem.
  virtual void RefreshView() = 0;

  // Reads list.lst beside the program into FCatalogue (which must exist); raises on the
  // reader's failures, keeping the problems read before.
  void LoadCatalogue();
  // Frees the catalogue's problems and the list.
  void FreeCatalogue();

  const TList* Catalogue() const { return FCatalogue; }
  const AnsiString& ExeDir() const { return FExeDir; }

  // Bound by the descendant's component table.
  TRichEditEx* ProblemText = nullptr;
  TFlatListBoxEx* ProblemsList = nullptr;

protected:
  // The creation handlers' catalogue step: a new catalogue, read; on a failure the error
  // dialog and the close question. False when the screen closed (and is being released):
  // the creation handler stops then.
  bool OpenCatalogue();
  // The selected problem, when its files loaded (the list box keeps a copy that failed to
  // load selected, without announcing it).
  TProblem* LoadedProblem() const;
  // The screens' OnChangeItem calls this first: the selected copy has loaded.
  void ProblemLoaded() { FLoaded = ProblemsList ? ProblemsList->CurrentProblem() : nullptr; }
  // Before the list box is refilled, so that no stale copy counts as loaded.
  void ForgetLoaded() { FLoaded = nullptr; }
  // The notice for an action on a problem that failed to load.
  static void ShowNotLoaded();

  Byte FMode = 0;
  AnsiString FExeDir;
  TList* FCatalogue = nullptr;

private:
  TProblem* FLoaded = nullptr;
};

class TGameForm : public TAbstractForm {
public:
  TGameForm(TUser* User, TComponent* AOwner);
  ~TGameForm() override;

  void RefreshView() override;

  // Level dealing and progression.
  void BuildLevel(Byte Level);
  void FillList();
  TProblem* FindProblem(Word Id) const;
  void LevelComplete();
  void ShowLevelUp();

  // Handlers.
  void CloseButtonClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCreate(TObject* Sender);
  void BuyButtonClick(TObject* Sender);
  void DecideButtonClick(TObject* Sender);
  void GlobalFormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ProblemTextEnter(TObject* Sender);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void ProblemsListChangeItem(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void ProblemsListDblClick(TObject* Sender);

  TUser* User() const { return FUser; }
  const TBitmap* Preview() const { return FPreview.get(); }
  // The level dealing's generator; tests may seed it again.
  std::mt19937& Random() { return FRandom; }

  // Components, in the order of the form description.
  TImage* ProblemImage = nullptr;
  TShape* ImageShape = nullptr;
  TFlatTabControl* TopPanel = nullptr;
  TShape* PanelImage = nullptr;
  TLabel* ScoresLabel = nullptr;
  TLabel* NameLabel = nullptr;
  TImage* UserImage = nullptr;
  TLabel* LevelLabel = nullptr;
  TFlatGauge* ProgressBar = nullptr;
  TShape* Shape4 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* ProblemName = nullptr;
  TdxButton* CloseButton = nullptr;
  TdxButton* DecideButton = nullptr;
  TdxButton* BuyButton = nullptr;
  TFlatTabControl* StatusPanel = nullptr;
  TImage* DiffImage = nullptr;
  TImage* BonusImage = nullptr;
  TImage* AnswerImage = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TShape* Shape1 = nullptr;
  TShape* Shape2 = nullptr;
  TShape* Shape3 = nullptr;

private:
  void CreateComponents();
  void BindEvents();
  // The selected copy, a TProblemEx in game mode, or null.
  TProblemEx* Current() const;

  TUser* FUser = nullptr;
  std::unique_ptr<TBitmap> FPreview;
  std::unique_ptr<TBitmap> FPanelBitmap;
  std::unique_ptr<TBitmap> FTextureBitmap;
  std::mt19937 FRandom;
};

extern TGameForm* GameForm;
