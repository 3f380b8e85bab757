// Kivrande: the splash window that starts the game.
#include "Forms.h"
#include "KivrandeRun.h"

int main(int argc, char** argv)
{
  InitializeToolkit(argc, argv);
  return RunKivrande();
}
