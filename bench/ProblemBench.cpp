// Loading a problem (its data file and its 440 x 460 JPEG picture) and making the game
// screen's 335 x 350 preview of the picture, against decoding that JPEG alone.
//
// The inputs are a sample problem of the game folder the content builder lays out (a real
// drawing, so the decoder meets the picture it meets in play), copied into a fresh folder.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ImageKit.h"
#include "MyGameClasses.h"
#include "TestUtil.h"

namespace {

constexpr Word SampleId = 101;

struct Sample {
  TempDir dir{"bench-problem"};
  std::string image, data;
  std::uintmax_t imageBytes = 0, dataBytes = 0;

  Sample()
  {
    const std::filesystem::path game = TAZ_BENCH_GAME_DIR;
    const std::string id = std::to_string(SampleId);
    std::filesystem::copy_file(game / "Images" / (id + ".jpg"), dir / (id + ".jpg"));
    std::filesystem::copy_file(game / "Data" / (id + ".dat"), dir / (id + ".dat"));
    image = dir.Str() + "\\" + id + ".jpg";
    data = dir.Str() + "\\" + id + ".dat";
    imageBytes = std::filesystem::file_size(dir / (id + ".jpg"));
    dataBytes = std::filesystem::file_size(dir / (id + ".dat"));
  }
  std::string ImagePath() const { return (dir / (std::to_string(SampleId) + ".jpg")).string(); }
};

// The machine may be busy with other work: the fastest repetition shows the code's own cost.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

Sample& TheSample()
{
  static Sample s;
  return s;
}

void Sizes(benchmark::State& state, const Sample& s)
{
  state.counters["jpeg_bytes"] = static_cast<double>(s.imageBytes);
  state.counters["data_bytes"] = static_cast<double>(s.dataBytes);
}

// The preview the game screen shows beside the text: the picture through a DIB, scaled
// smoothly, back into the preview bitmap.
void MakePreview(const TBitmap* picture, TBitmap& preview)
{
  HGLOBAL dib = BitmapToDIB(picture);
  HGLOBAL scaled = ScaleDIB(dib, 335, 350);
  GlobalFree(dib);
  if (!scaled) std::abort();
  DIBToBitmap(scaled, &preview);
  GlobalFree(scaled);
}

void BM_LoadProblemAndPreview(benchmark::State& state)
{
  Sample& s = TheSample();
  TProblem problem(SampleId, dfEasy, "", s.image, s.data);
  // The game screen makes its preview bitmap once and fills it again at every selection.
  TBitmap preview;
  preview.SetSize(335, 350);
  for (auto _ : state) {
    problem.LoadData();
    MakePreview(problem.FImage.get(), preview);
    if (problem.FImage->Width() != 440 || preview.Width() != 335 || problem.GetText().empty()) std::abort();
    problem.UnloadData();
  }
  Sizes(state, s);
}
BENCHMARK(BM_LoadProblemAndPreview)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

// The baseline: the same file through the decoder the layer's JPEG reader drives, straight
// into an image, nothing else. (ReadJpegFile itself is not the bare decode: it checks the
// file and wraps the picture in a bitmap; its own figure is below.)
void BM_DecodeJpegOnly(benchmark::State& state)
{
  Sample& s = TheSample();
  const QString path = QString::fromStdString(s.ImagePath());
  for (auto _ : state) {
    QImage image;
    if (!image.load(path, "JPEG") || image.width() != 440) std::abort();
    benchmark::DoNotOptimize(image.constBits());
  }
  Sizes(state, s);
}
BENCHMARK(BM_DecodeJpegOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

// What the preview cannot do without: the same decode and one smooth scaling to the
// preview's size, with the toolkit alone.
void BM_DecodeAndScaleOnly(benchmark::State& state)
{
  Sample& s = TheSample();
  const QString path = QString::fromStdString(s.ImagePath());
  for (auto _ : state) {
    QImage image;
    if (!image.load(path, "JPEG") || image.width() != 440) std::abort();
    const QImage scaled = image.scaled(335, 350, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
  Sizes(state, s);
}
BENCHMARK(BM_DecodeAndScaleOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

// Where the time of the first goes: the load alone, the layer's JPEG reader alone, the
// preview alone (from a loaded picture).
void BM_LoadProblemOnly(benchmark::State& state)
{
  Sample& s = TheSample();
  TProblem problem(SampleId, dfEasy, "", s.image, s.data);
  for (auto _ : state) {
    problem.LoadData();
    benchmark::DoNotOptimize(problem.FImage.get());
    problem.UnloadData();
  }
  Sizes(state, s);
}
BENCHMARK(BM_LoadProblemOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

void BM_ReadJpegFileOnly(benchmark::State& state)
{
  Sample& s = TheSample();
  for (auto _ : state) {
    TBitmap picture;
    if (!ReadJpegFile(s.image, 24, &picture, 0)) std::abort();
    benchmark::DoNotOptimize(&picture);
  }
  Sizes(state, s);
}
BENCHMARK(BM_ReadJpegFileOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

void BM_PreviewOnly(benchmark::State& state)
{
  Sample& s = TheSample();
  TBitmap picture;
  if (!ReadJpegFile(s.image, 24, &picture, 0)) std::abort();
  TBitmap preview;
  preview.SetSize(335, 350);
  for (auto _ : state) {
    MakePreview(&picture, preview);
    benchmark::DoNotOptimize(&preview);
  }
}
BENCHMARK(BM_PreviewOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

}  // namespace
