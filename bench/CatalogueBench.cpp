// Reading a catalogue of 1,000 problems (list.lst as the content builder writes it), against
// parsing the same file with a plain INI parser into a list of its entries.
#include <benchmark/benchmark.h>

#include <ini.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "MyGameClasses.h"
#include "TestUtil.h"

namespace {

constexpr int Sections = 1000;

// Names of the length and alphabet of the sample puzzles' (this file is compiled into 1251).
const char* const Names[] = {"Яблоки в корзинах", "Часы на башне", "Весы и гири", "Переправа через реку",
                             "Кто где живёт", "Спички", "Лжецы и рыцари", "Старинная монета"};

struct Catalogue {
  TempDir dir{"bench-catalogue"};
  std::uintmax_t bytes = 0;

  Catalogue()
  {
    std::string text;
    for (int i = 0; i < Sections; ++i) {
      const std::string id = std::to_string(101 + i);
      text += "[" + id + "]\r\nDifficult=" + std::to_string(i % 3) + "\r\nName=" + Names[i % 8] + " " +
              std::to_string(i / 8 + 1) + "\r\nImageFN=" + id + ".jpg\r\nDataFN=" + id + ".dat\r\n\r\n";
    }
    WriteFileText(dir / "list.lst", text);
    bytes = text.size();
  }
  std::string File() const { return (dir / "list.lst").string(); }
};

// The machine may be busy with other work: the fastest repetition shows the code's own cost.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

Catalogue& TheCatalogue()
{
  static Catalogue c;
  return c;
}

void BM_LoadCatalogue(benchmark::State& state)
{
  Catalogue& c = TheCatalogue();
  for (auto _ : state) {
    TList* list = new TList;
    LoadCatalogue(list, c.dir.Str());
    if (list->Count() != Sections) std::abort();
    benchmark::DoNotOptimize(list->Get(Sections - 1));
    FreeCatalogue(list);
  }
  state.counters["file_bytes"] = static_cast<double>(c.bytes);
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

// The simplest equivalent result: every entry of the file, in file order.
struct Entry {
  std::string section, key, value;
};

int StoreEntry(void* user, const char* section, const char* key, const char* value)
{
  static_cast<std::vector<Entry>*>(user)->push_back({section, key, value});
  return 1;
}

void BM_InihEntries(benchmark::State& state)
{
  Catalogue& c = TheCatalogue();
  const std::string file = c.File();
  for (auto _ : state) {
    std::vector<Entry> entries;
    if (ini_parse(file.c_str(), StoreEntry, &entries) != 0 || entries.size() != 4 * Sections) std::abort();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["file_bytes"] = static_cast<double>(c.bytes);
}
BENCHMARK(BM_InihEntries)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();
