// The bytes as a problem's data file, loaded with its picture (a tiny JPEG made at start-up).
// A file that is not in the format raises ELoadError; one that ends early raises the stream's
// read error. Whatever loads must be what the file holds, and nothing else may escape.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzUtil.h"
#include "MyGameClasses.h"

namespace {

const char kName[] = "fuzz_datafile";

std::string DataPath() { return (fuzz::ScratchDir() / "problem.dat").string(); }
std::string PicturePath() { return (fuzz::ScratchDir() / "problem.jpg").string(); }

void CheckLoaded(const TProblem& p, std::size_t size)
{
  // Every byte that went into the problem came from the file: the fixed fields, the two
  // texts and each string with at least its size byte cannot be longer than the file.
  fuzz::Check(p.FText && p.FAnswerText && p.FQuestions, kName, "a finished load has all its parts");
  std::size_t used = 1 + 4 + 1 + 32 + 1 + 4 + p.GetText().size() + p.GetAnswerText().size();
  for (int i = 0; i < p.FQuestions->Count(); ++i) {
    const std::size_t n = p.FQuestions->Get(i).size();
    fuzz::Check(n <= 254, kName, "a string entry holds at most 254 characters");
    used += 1 + n;
  }
  fuzz::Check(used <= size, kName, "what was loaded fits in the file");
  fuzz::Check(p.FImage && p.FImage->Width() == 3 && p.FImage->Height() == 2, kName, "the picture loaded");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(qRgb(200, 120, 40));
  if (!picture.save(QString::fromStdString(PicturePath()), "JPEG")) {
    std::fprintf(stderr, "%s: cannot write the picture (no JPEG support in Qt?)\n", kName);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = DataPath();
  fuzz::WriteFile(path, data, size);
  TProblem problem(7, dfMedium, "fuzz", PicturePath(), path);
  try {
    problem.LoadData();
    CheckLoaded(problem, size);
    fuzz::Count("loaded");
    volatile bool right = problem.CheckAnswer(nullptr, TAnswerBlock{});
    (void)right;
  } catch (const ELoadError&) {
    fuzz::Count("ELoadError");
  } catch (const EStreamError&) {  // EReadError among them
    fuzz::Count("EStreamError");
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  problem.UnloadData();
  problem.UnloadData();
  return 0;
}
