/*
 * Creates the splash form before Run, which serves it until closed.
 */
#include "KivrandeRun.h"

#include "Forms.h"
#include "Orvandel.h"

int RunKivrande()
{
  Application->Initialize();
  Application->SetTitle("Tazmerin");
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
