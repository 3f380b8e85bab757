// The launcher's splash window: a picture and two buttons. The game starts on a click of
// "СТАРТ!" or of the picture, or by itself on the 30th tick of the timer; "Выход" asks first.
#pragma once

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"

class TForm1 : public TForm {
public:
  TBevel* Bevel1 = nullptr;
  TImage* Image1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TTimer* Timer1 = nullptr;

  explicit TForm1(TComponent* AOwner);

  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);
};

extern TForm1* Form1;

// The tick on which the game starts by itself.
constexpr int AutoStartTick = 30;
