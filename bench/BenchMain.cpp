// The main of the benchmarks that run the toolkit: headless, silent, with the toolkit started
// the way the game's main starts it, before any font, picture or window is made.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Forms.h"

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  InitializeToolkit(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
