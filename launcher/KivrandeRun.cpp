#include "Kivrande.h"

#include "Forms.h"
#include "Orvandel.h"
#include "SysUtils.h"

int RunKivrande(int argc, char** argv)
{
  SetCommandLine(argc, argv);
  Application->Initialize();
  Application->SetTitle("Tazmerin");
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
