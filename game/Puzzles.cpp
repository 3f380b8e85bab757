// Puzzles: the game.
#include "Forms.h"
#include "PuzzlesRun.h"

int main(int argc, char** argv)
{
  InitializeToolkit(argc, argv);
  return RunPuzzles();
}
