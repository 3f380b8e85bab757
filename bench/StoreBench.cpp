// Saving a player into a store of 100 players, against writing the same bytes the simplest
// safe way (temporary file, flush, rename).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MyGameClasses.h"
#include "ResourceModule.h"

namespace {

// The shared fixture, filled once by its constructor; player is declared last, so it is destroyed
// before the two directories.
struct Store {
  TempDir config{"bench-store"};
  TempDir media{"bench-media"};
  std::unique_ptr<TUser> player;

  Store()
  {
    // Set before the first SaveToRegistry below, with overwrite on, so that File() finds the store
    // under the temporary directory even if the variable already had a value.
    setenv("XDG_CONFIG_HOME", config.Str().c_str(), 1);
    std::string rc;
    for (int i = 1; i <= 5; ++i) {
      WriteFileBytes(media / ("l" + std::to_string(i) + ".bmp"), MakeBmp24(50, 50, 0x336699));
      rc += std::to_string(i) + " BITMAP \"l" + std::to_string(i) + ".bmp\"\n";
    }
    if (!BuildResourceModule(media.Path(), rc, media / "Media.dll")) std::abort();
    MediaModule = LoadLibraryA((media.Str() + "/Media.dll").c_str());
    // 100 players in the middle of a game: a level of 20 problems, 60 dealt ids each.
    for (int p = 0; p < 100; ++p) {
      // Levels cycle through 1 to 5, the same range as the bitmap ids above: p = 7 gives 1 + 7 % 5
      // = 3.
      TUser u("Игрок " + std::to_string(p), static_cast<Byte>(1 + p % 5));
      for (int i = 0; i < 60; ++i) u.FUsedProblems->Add(static_cast<Word>(100 + i));
      for (int i = 0; i < 20; ++i) u.FProblemsOnLevel->Add(static_cast<Word>(140 + i));
      u.FScores = 100 + p;
      u.SaveToRegistry();
    }
    // Same name and level as the loop's p = 50 (1 + 50 % 5 = 1), with the same ids.
    player = std::make_unique<TUser>("Игрок 50", 1);
    for (int i = 0; i < 60; ++i) player->FUsedProblems->Add(static_cast<Word>(100 + i));
    for (int i = 0; i < 20; ++i) player->FProblemsOnLevel->Add(static_cast<Word>(140 + i));
  }
  std::filesystem::path File() const { return config.Path() / "tazmerin" / "registry.reg"; }
};

Store& TheStore()
{
  // Built on the first call, which both benchmarks make ahead of their timed loop, so filling the
  // store is not measured.
  static Store s;
  return s;
}

void BM_SavePlayerInStoreOf100(benchmark::State& state)
{
  Store& s = TheStore();
  int score = 0;
  for (auto _ : state) {
    s.player->FScores = ++score;  // a real change each time
    s.player->SaveToRegistry();
  }
  state.counters["store_bytes"] = static_cast<double>(std::filesystem::file_size(s.File()));
}
BENCHMARK(BM_SavePlayerInStoreOf100)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_WriteSameBytesAtomically(benchmark::State& state)
{
  Store& s = TheStore();
  // Read once, outside the timing; the constructor has filled the store even when this benchmark
  // runs alone.
  const Bytes bytes = ReadFileBytes(s.File());
  const std::string tmp = (s.config.Path() / "raw.tmp").string();
  const std::string dst = (s.config.Path() / "raw.reg").string();
  for (auto _ : state) {
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed open is caught here too, since write on -1 returns -1.
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    // The data is flushed before the rename, so the final name cannot come to stand for contents
    // not yet on disk.
    fsync(fd);
    close(fd);
    std::rename(tmp.c_str(), dst.c_str());
    // The rename changes the directory, which needs its own flush to survive a crash.
    int dir = open(s.config.Str().c_str(), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
  }
  state.counters["store_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteSameBytesAtomically)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
