// Selecting a problem on the game screen (the list box loads its data file and picture, the
// screen makes the 335 x 350 preview and redraws every control for it), against decoding that
// problem's JPEG alone. The screen is the real one, on the game folder's content, for a player
// whose level holds two sample problems; the selection goes back and forth between them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameFormUnit.h"
#include "MyGameClasses.h"
#include "VclHooks.h"
#include "Windows.h"

namespace {

constexpr Word SampleIds[2] = {101, 102};

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Screen {
  std::unique_ptr<TUser> User;
  TGameForm* Form = nullptr;

  Screen()
  {
    SetProgramFileName(std::string(TAZ_BENCH_GAME_DIR) + "/Puzzles");
    MediaModule = LoadLibraryA("Media.dll");
    User = std::make_unique<TUser>("Bench", 1);
    for (Word id : SampleIds) {
      User->FProblemsOnLevel->Add(id);
      User->FUsedProblems->Add(id);
    }
    Form = NewForm<TGameForm>(User.get(), Application);
  }
};

Screen& TheScreen()
{
  static Screen s;
  return s;
}

void BM_SelectProblemOnGameScreen(benchmark::State& state)
{
  Screen& s = TheScreen();
  int row = 0;
  for (auto _ : state) {
    row = 1 - row;
    s.Form->ProblemsList->SelectIndex(row);
    benchmark::DoNotOptimize(s.Form->Preview());
  }
}
BENCHMARK(BM_SelectProblemOnGameScreen)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void BM_DecodeItsJpegOnly(benchmark::State& state)
{
  const QString file = QString::fromStdString(std::string(TAZ_BENCH_GAME_DIR) + "/Images/101.jpg");
  for (auto _ : state) {
    QImage image(file);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_DecodeItsJpegOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

}  // namespace
