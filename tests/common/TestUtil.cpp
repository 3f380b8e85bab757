/*
 * Gives the tests their files, shell commands and little-endian bytes. The text functions go
 * through the byte functions, so nothing is translated on the way, and the wider Put functions are
 * built on PutU8. Failed writes throw, whereas failed reads give an empty result.
 */
#include "TestUtil.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag)
{
  std::string pattern = (fs::temp_directory_path() / ("taz-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  FPath = buf.data();
}

TempDir::~TempDir()
{
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes)
{
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

void WriteFileText(const fs::path& path, const std::string& text)
{
  WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFileBytes(const fs::path& path)
{
  std::ifstream f(path, std::ios::binary);
  // A missing file gives empty bytes, the same as an empty file.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const fs::path& path)
{
  Bytes b = ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

int RunCommand(const std::string& command)
{
  int rc = std::system(command.c_str());
  if (rc == -1) return -1;
  // A command ended by a signal has no exit status and counts as -1.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void PutU8(Bytes& b, unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
void PutU16(Bytes& b, unsigned v)
{
  PutU8(b, v & 0xFF);
  PutU8(b, (v >> 8) & 0xFF);
}
void PutU32(Bytes& b, unsigned long v)
{
  // Low half first: 0x12345678 becomes 78 56 34 12.
  PutU16(b, v & 0xFFFF);
  PutU16(b, (v >> 16) & 0xFFFF);
}
void PutI32(Bytes& b, long v) { PutU32(b, static_cast<unsigned long>(v) & 0xFFFFFFFFUL); }
void PutBytes(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
