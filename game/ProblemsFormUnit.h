// The collection screen: every problem of the catalogue, judged without a player, every
// solution free. Nothing of it outlives the screen.
#pragma once

#include <memory>

#include "GameFormUnit.h"

class TProblemsForm : public TAbstractForm {
public:
  explicit TProblemsForm(TComponent* AOwner);
  ~TProblemsForm() override;

  void FillAll();
  void RefreshView() override;

  // Handlers.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void CloseButtonClick(TObject* Sender);
  void DecideButtonClick(TObject* Sender);
  void AnswerButtonClick(TObject* Sender);
  void ProblemTextEnter(TObject* Sender);
  void ProblemsListChangeItem(TObject* Sender);
  void ProblemsListDblClick(TObject* Sender);

  // Components, in the order of the form description.
  TFlatTabControl* FlatTabControl1 = nullptr;
  TShape* PanelImage = nullptr;
  TLabel* ProblemName = nullptr;
  TImage* DiffImage = nullptr;
  TShape* Shape1 = nullptr;
  TImage* ProblemImage = nullptr;
  TShape* Ramka = nullptr;
  TdxButton* CloseButton = nullptr;
  TdxButton* AnswerButton = nullptr;
  TdxButton* DecideButton = nullptr;

private:
  void CreateComponents();
  void BindEvents();

  std::unique_ptr<TBitmap> FPanelBitmap;
  std::unique_ptr<TBitmap> FTextureBitmap;
};

extern TProblemsForm* ProblemsForm;
