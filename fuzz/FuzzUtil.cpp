/*
 * Gives the harnesses their file, reporting and counting helpers. The scratch folder, the log
 * stream and the outcome counts are function-local statics, each made by the first call that needs
 * it and shared by the whole process. Failed checks and unexpected exceptions write to the log and
 * then abort, which skips static destructors, so such a run leaves its scratch folder behind and
 * prints no counts.
 */
#include "FuzzUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

struct TScratch {
  fs::path Path;
  TScratch()
  {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "taz-fuzz-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
    // pattern.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::fprintf(stderr, "fuzz: cannot make a scratch folder in %s: %s\n", base.c_str(), std::strerror(errno));
      std::abort();
    }
    Path = buf.data();
  }
  ~TScratch()
  {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
};

}  // namespace

const fs::path& ScratchDir()
{
  static TScratch scratch;
  return scratch.Path;
}

void WriteFile(const fs::path& path, const void* data, std::size_t size)
{
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "fuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::abort();
  }
  const char* p = static_cast<const char*>(data);
  // A short write is no error: with 10 bytes left and n = 4, p moves on by 4 and 6 remain.
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "fuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      std::abort();
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::FILE* Log()
{
  // The first call makes the copy, so it must come before standard error is closed.
  static std::FILE* log = [] {
    const int fd = ::dup(2);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!f) return stderr;
    // Unbuffered, because abort need not flush a stream and the last message could be lost.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }();
  return log;
}

void Unexpected(const char* harness, const std::exception& e)
{
  std::fprintf(Log(), "%s: unexpected exception %s: %s\n", harness, typeid(e).name(), e.what());
  std::abort();
}

void UnexpectedUnknown(const char* harness)
{
  std::fprintf(Log(), "%s: unexpected exception of no known class\n", harness);
  std::abort();
}

void Check(bool condition, const char* harness, const char* what)
{
  if (condition) return;
  std::fprintf(Log(), "%s: check failed: %s\n", harness, what);
  std::abort();
}

namespace {

struct TStats {
  bool Enabled = std::getenv("FUZZ_STATS") != nullptr;
  std::map<std::string, unsigned long> Counts;
  ~TStats()
  {
    // Outcomes print in name order; with counting off the map stays empty and nothing prints.
    for (const auto& [outcome, n] : Counts) std::fprintf(Log(), "%10lu  %s\n", n, outcome.c_str());
  }
};

TStats& Stats()
{
  static TStats stats;
  return stats;
}

}  // namespace

void Count(const char* outcome)
{
  TStats& s = Stats();
  if (s.Enabled) ++s.Counts[outcome];
}

fs::path SourceDir() { return FUZZ_SOURCE_DIR; }

}  // namespace fuzz
