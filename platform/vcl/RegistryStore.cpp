#include "RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include "System.h"

namespace fs = std::filesystem;

namespace RegStore {

namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00";
const char kFileName[] = "registry.reg";

// ---------------------------------------------------------------------------------------------
// UTF-8 and UTF-16

// Offset of the first byte that is not part of valid UTF-8, or npos.
size_t InvalidUtf8At(std::string_view s)
{
  const char* p = s.data();
  const char* end = p + s.size();
  char32_t cp = 0;
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    size_t i = static_cast<size_t>(p - s.data());
    if (!DecodeUtf8(s, i, cp)) return i;
    p = s.data() + i;
  }
  return std::string_view::npos;
}

// The text as UTF-16LE with its terminating zero, as a REG_SZ holds it. The text is valid
// UTF-8 (it comes from the game through AnsiToUtf8, or from a parsed file).
std::string ToUtf16(std::string_view utf8)
{
  std::string out;
  auto put = [&out](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) {
      cp = 0xFFFD;
      ++i;
    }
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(static_cast<unsigned>(cp));
    }
  }
  put(0);
  return out;
}

bool FromUtf16(std::string_view bytes, std::string& utf8)
{
  if (bytes.size() % 2) return false;
  std::vector<char32_t> units;
  for (size_t i = 0; i < bytes.size(); i += 2)
    units.push_back(static_cast<unsigned char>(bytes[i]) |
                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
  if (!units.empty() && units.back() == 0) units.pop_back();  // the terminating zero
  utf8.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return false;
    }
    AppendUtf8(utf8, u);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Paths

bool StartsWithFold(const std::string& fold, const std::string& prefix)
{
  return fold.size() > prefix.size() && fold.compare(0, prefix.size(), prefix) == 0 &&
         fold[prefix.size()] == '\\';
}

std::vector<std::string_view> Split(std::string_view path)
{
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = path.find('\\', start);
    parts.push_back(path.substr(start, p == std::string_view::npos ? p : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------
// Writing the text

const char kHexDigits[] = "0123456789abcdef";

void AppendQuoted(std::string& out, std::string_view s)
{
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

bool HasControl(std::string_view s)
{
  return std::any_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
  });
}

// "hex:" or "hex(N):" and the bytes; long lists go on over lines as the export format does.
void AppendHex(std::string& out, size_t lineStart, const char* prefix, std::string_view bytes)
{
  out += prefix;
  size_t col = out.size() - lineStart;
  // Written through a pointer: this is the bulk of a store's text.
  size_t at = out.size();
  out.resize(at + bytes.size() * 8);
  char* p = out.data() + at;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    *p++ = kHexDigits[b >> 4];
    *p++ = kHexDigits[b & 0xF];
    col += 2;
    if (i + 1 < bytes.size()) {
      *p++ = ',';
      ++col;
      if (col > 76) {
        for (char c : {'\\', '\n', ' ', ' '}) *p++ = c;
        col = 2;
      }
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void AppendValue(std::string& out, const TValue& v)
{
  size_t lineStart = out.size();
  if (v.Name.empty())
    out += '@';
  else
    AppendQuoted(out, v.Name);
  out += '=';
  switch (v.Type) {
    case kString:
      if (HasControl(v.Data))
        AppendHex(out, lineStart, "hex(1):", ToUtf16(v.Data));
      else
        AppendQuoted(out, v.Data);
      break;
    case kExpandString:
      AppendHex(out, lineStart, "hex(2):", ToUtf16(v.Data));
      break;
    case kDword: {
      std::uint32_t d = 0;
      for (int k = 3; k >= 0; --k) d = (d << 8) | static_cast<unsigned char>(v.Data[k]);
      out += "dword:";
      for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(d >> shift) & 0xF];
      break;
    }
    case kBinary:
      AppendHex(out, lineStart, "hex:", v.Data);
      break;
    default: {
      char buf[24];
      std::snprintf(buf, sizeof buf, "hex(%x):", v.Type);
      AppendHex(out, lineStart, buf, v.Data);
      break;
    }
  }
  out += '\n';
}

// ---------------------------------------------------------------------------------------------
// Reading the text

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s)
{
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s)
{
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to maxDigits hex digits, the whole of s.
bool ParseHexNumber(std::string_view s, size_t maxDigits, std::uint32_t& v)
{
  if (s.empty() || s.size() > maxDigits) return false;
  v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// A quoted text at the start of s; moves s past the closing quote.
bool ParseQuoted(std::string_view& s, std::string& out)
{
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  size_t i = 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
      ++i;
    }
    out += s[i];
  }
  if (i >= s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

bool ParseBytes(std::string_view s, std::string& out)
{
  s = TrimLeft(TrimRight(s));
  out.resize(s.size() / 2 + 1);
  // Through pointers: byte lists are the bulk of a store's text.
  char* o = out.data();
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    while (p < end && IsBlank(*p)) ++p;
    // Two digits a byte, as the writer puts them: a lone digit is what is left of a byte cut
    // in half, and no reading of it can be trusted.
    int hi = p < end ? HexDigit(*p) : -1;
    int lo = p + 1 < end ? HexDigit(p[1]) : -1;
    if (hi < 0 || lo < 0) return false;
    *o++ = static_cast<char>(hi * 16 + lo);
    p += 2;
    while (p < end && IsBlank(*p)) ++p;
    if (p < end && *p++ != ',') return false;
    if (p == end && end[-1] == ',') return false;  // a comma with no byte after it
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return true;
}

// The value part after "=": its type and data.
bool ParseData(std::string_view s, std::uint32_t& type, std::string& data, std::string& why)
{
  if (!s.empty() && s.front() == '"') {
    type = kString;
    if (!ParseQuoted(s, data) || !TrimRight(s).empty()) {
      why = "a text value is not properly quoted";
      return false;
    }
    return true;
  }
  if (s.substr(0, 6) == "dword:") {
    // Always eight digits, as the writer puts them: fewer are a number cut short, and would
    // read as another number.
    std::uint32_t d = 0;
    std::string_view digits = TrimRight(s.substr(6));
    if (digits.size() != 8 || !ParseHexNumber(digits, 8, d)) {
      why = "a dword value is not 8 hex digits";
      return false;
    }
    type = kDword;
    data.clear();
    for (int k = 0; k < 4; ++k) data += static_cast<char>((d >> (8 * k)) & 0xFF);
    return true;
  }
  if (s.substr(0, 3) != "hex") {
    why = "a value of unknown form";
    return false;
  }
  s.remove_prefix(3);
  std::uint32_t hexType = kBinary;
  if (!s.empty() && s.front() == '(') {
    size_t close = s.find(')');
    if (close == std::string_view::npos || !ParseHexNumber(s.substr(1, close - 1), 8, hexType)) {
      why = "a bad hex(type)";
      return false;
    }
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != ':') {
    why = "a value of unknown form";
    return false;
  }
  std::string bytes;
  if (!ParseBytes(s.substr(1), bytes)) {
    why = "a bad byte list (each byte is two hex digits, the bytes separated by commas)";
    return false;
  }
  type = hexType;
  data = bytes;
  if (hexType == kString || hexType == kExpandString) {
    if (!FromUtf16(bytes, data)) {
      why = "a text value that is not UTF-16";
      return false;
    }
  } else if (hexType == kDword && bytes.size() != 4) {
    why = "a dword value that is not 4 bytes";
    return false;
  }
  return true;
}

// The limits Windows puts on keys: a name of at most 255 characters, at most 512 levels below
// the hive. They also bound what one key line may cost, since every key above a key is kept
// as a key of its own: unbounded, a few kilobytes of one deep path made millions of bytes of
// keys.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;

size_t CodePoints(std::string_view utf8)
{
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool ValidKeyPath(std::string_view path)
{
  if (static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) > kMaxKeyDepth) return false;
  std::vector<std::string_view> parts = Split(path);
  if (parts[0].size() < 6 || FoldName(parts[0].substr(0, 5)) != "HKEY_") return false;
  return std::none_of(parts.begin(), parts.end(), [](std::string_view p) {
    return p.empty() || CodePoints(p) > kMaxKeyNameLength;
  });
}

// ---------------------------------------------------------------------------------------------
// Files

std::string ErrnoText(int err) { return std::strerror(err); }

enum class TRead { Ok, Missing, Failed };

TRead ReadWhole(const fs::path& file, std::string& text, std::string& error)
{
  text.clear();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return TRead::Missing;
    error = "cannot open " + file.string() + ": " + ErrnoText(errno);
    return TRead::Failed;
  }
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + file.string() + ": " + ErrnoText(errno);
      ::close(fd);
      return TRead::Failed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return TRead::Ok;
}

bool WriteAll(int fd, std::string_view data)
{
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool SyncFolder(const fs::path& folder)
{
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The exclusive lock of the store's folder, held until destruction. It is on a file of its
// own because saving replaces the store file itself.
class TLock {
public:
  TLock() = default;
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
  ~TLock()
  {
    if (FFd >= 0) ::close(FFd);  // releases the lock
  }
  bool Acquire(const fs::path& folder, std::string& error)
  {
    fs::path file = folder / (std::string(kFileName) + ".lock");
    FFd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (FFd < 0) {
      error = "cannot open " + file.string() + ": " + ErrnoText(errno);
      return false;
    }
    while (::flock(FFd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error = "cannot lock " + file.string() + ": " + ErrnoText(errno);
      return false;
    }
    return true;
  }

private:
  int FFd = -1;
};

// Gives the store file's bytes a name of their own beside it, registry.reg.bad-<time>, with
// "-n" added while a name is taken; the caller holds the lock. place makes the name, and
// fails with errno EEXIST, and nothing done, when it exists: never over an earlier copy.
bool PutAside(const fs::path& file, const std::function<bool(const std::string&)>& place,
              std::string& target, std::string& error)
{
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = file.string() + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    target = n == 0 ? base : base + "-" + std::to_string(n);
    if (place(target)) {
      SyncFolder(file.parent_path());
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot keep " + file.string() + " aside: " + ErrnoText(errno);
      return false;
    }
  }
  error = "cannot keep " + file.string() + " aside: too many earlier copies";
  return false;
}

// Renames a store that cannot be parsed to a name of its own; the caller holds the lock.
bool MoveAside(const fs::path& file, const std::string& why, std::string& error)
{
  std::string target;
  auto move = [&file](const std::string& to) {
    // The rename refuses an existing name. Where the file system cannot refuse, the lock the
    // caller holds makes looking first safe among our programs.
    int rc = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      struct stat st{};
      if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
      } else {
        rc = ::rename(file.c_str(), to.c_str());
      }
    }
    return rc == 0;
  };
  if (!PutAside(file, move, target, error)) return false;
  std::fprintf(stderr,
               "tazmerin: the registry store %s could not be read (%s); it was moved to %s "
               "and a new store was started\n",
               file.c_str(), why.c_str(), target.c_str());
  return true;
}

// Gives a damaged store file a second name of its own, so that the store then written in its
// place replaces only the name registry.reg: the damaged bytes stay as they are, and no data
// need be written for them (a full disk is a likely cause of the damage). Where the file
// system has no hard links, bytes (the file as read under the lock) are copied. The caller
// holds the lock.
bool KeepAside(const fs::path& file, std::string_view bytes, const std::string& why,
               std::string& error)
{
  std::string target;
  auto keep = [&](const std::string& to) {
    if (::link(file.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    struct stat st{};
    mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      ::unlink(to.c_str());
      // Not EEXIST, whatever the write said: the name was free.
      errno = err == EEXIST ? EIO : err;
    }
    return ok;
  };
  if (!PutAside(file, keep, target, error)) return false;
  std::fprintf(stderr,
               "tazmerin: the registry store %s is damaged (%s); it was kept as %s, and the "
               "store goes on with the keys that were whole\n",
               file.c_str(), why.c_str(), target.c_str());
  return true;
}

// Replaces the store file with text: a temporary file, flushed, renamed over it, and the
// folder flushed. The caller holds the lock. On failure the file is as it was, unless only
// the folder's flush failed.
bool WriteStore(const fs::path& folder, const fs::path& file, std::string_view text,
                std::string& error)
{
  fs::path temp = folder / (std::string(kFileName) + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + temp.string() + ": " + ErrnoText(errno);
    return false;
  }
  struct stat st{};
  if (::stat(file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    error = "cannot write " + temp.string() + ": " + ErrnoText(err);
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    error = "cannot replace " + file.string() + ": " + ErrnoText(err);
    return false;
  }
  if (!SyncFolder(folder)) {
    error = "cannot flush " + folder.string() + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

// The store this program last read or wrote, with the file text it came from. Every open of
// a key reads the file afresh, and nearly always finds the text the last read found (or the
// last save wrote): parsing it again would be the whole cost of the open. The text itself is
// compared, so any change to the file, by anyone, is parsed.
class TLastStore {
public:
  // The store the text holds (TStore::Read). A fresh whole parse is remembered. A damaged
  // text is remembered only once it has been kept aside, and then reads as whole.
  TParse Parse(const std::string& text, TStore& store, std::string& why)
  {
    {
      std::lock_guard<std::mutex> guard(FMutex);
      if (FValid && FText == text) {
        store = FStore;
        return TParse::Whole;
      }
    }
    TParse result = store.Read(text, why);
    if (result == TParse::Whole) Remember(text, store);
    return result;
  }

  // As Parse, for a store about to be changed and saved (which Remember then gets back): the
  // remembered one is handed over rather than copied.
  TParse Take(const std::string& text, TStore& store, std::string& why)
  {
    {
      std::lock_guard<std::mutex> guard(FMutex);
      if (FValid && FText == text) {
        store = std::move(FStore);
        FValid = false;
        return TParse::Whole;
      }
    }
    return store.Read(text, why);
  }

  void Remember(std::string text, TStore store)
  {
    std::lock_guard<std::mutex> guard(FMutex);
    FText = std::move(text);
    FStore = std::move(store);
    FValid = true;
  }

  void Forget()
  {
    std::lock_guard<std::mutex> guard(FMutex);
    FValid = false;
    std::string().swap(FText);
    FStore = TStore();
  }

private:
  std::mutex FMutex;
  bool FValid = false;
  std::string FText;
  TStore FStore;
};

TLastStore& LastStore()
{
  static TLastStore last;
  return last;
}

}  // namespace

void ForgetLastStore() { LastStore().Forget(); }

namespace {

// The store as the file holds it, under the lock. A file that cannot be parsed is moved
// aside. A damaged file is kept aside, and damaged is set: the store then holds its whole
// records, to be written in its place. original receives the file text when there is a
// store file that stays in place, a damaged one included: its text never equals a store's.
bool LoadLocked(const fs::path& file, TStore& store, std::string& original, bool& existed,
                bool& damaged, std::string& error)
{
  store = TStore();
  existed = damaged = false;
  switch (ReadWhole(file, original, error)) {
    case TRead::Missing:
      return true;
    case TRead::Failed:
      return false;
    case TRead::Ok:
      break;
  }
  std::string why;
  switch (LastStore().Take(original, store, why)) {
    case TParse::Whole:
      existed = true;
      return true;
    case TParse::Damaged:
      if (!KeepAside(file, original, why, error)) return false;
      existed = damaged = true;
      return true;
    case TParse::Unreadable:
      break;
  }
  original.clear();
  return MoveAside(file, why, error);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

std::string FoldName(std::string_view utf8)
{
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char c = utf8[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      ++i;
      continue;
    }
    size_t start = i;
    char32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) {
      out += utf8[i++];
      continue;
    }
    unsigned char b = 0;
    if (UnicodeToAnsiChar(cp, b))
      AppendUtf8(out, AnsiCharToUnicode(AnsiUpperChar(b)));
    else
      out.append(utf8.substr(start, i - start));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// TStore

TKey* TStore::Find(std::string_view path)
{
  auto it = FIndex.find(FoldName(path));
  return it == FIndex.end() ? nullptr : &FKeys[it->second];
}

const TKey* TStore::FindKey(std::string_view path) const
{
  return const_cast<TStore*>(this)->Find(path);
}

bool TStore::KeyExists(std::string_view path) const
{
  if (path.find('\\') == std::string_view::npos || FindKey(path)) return true;
  std::string fold = FoldName(path);
  return std::any_of(FKeys.begin(), FKeys.end(),
                     [&](const TKey& k) { return StartsWithFold(k.Fold, fold); });
}

TKey& TStore::AddKey(std::string_view path, std::string fold)
{
  FIndex.emplace(fold, FKeys.size());
  FKeys.push_back(TKey{std::string(path), {}, std::move(fold)});
  return FKeys.back();
}

TKey& TStore::EnsureKey(std::string_view path)
{
  std::string fold = FoldName(path);
  if (auto it = FIndex.find(fold); it != FIndex.end()) return FKeys[it->second];
  // The keys above, below the hive, each before the keys under it. A stored key has all the
  // keys above it, so the search goes up only to the first one that exists: a file that
  // lists every key of a deep path, as the writer does, costs one look per line.
  // Names fold character by character and a separator folds to itself, so the folds of the
  // keys above are the fold's own beginnings, up to its separators.
  std::vector<std::pair<size_t, size_t>> ends;  // each separator: in the path, in the fold
  for (size_t p = path.find('\\'), f = fold.find('\\'); p != std::string_view::npos && f != std::string::npos;
       p = path.find('\\', p + 1), f = fold.find('\\', f + 1))
    ends.emplace_back(p, f);
  size_t missingFrom = ends.size();
  while (missingFrom > 1 && !FIndex.count(fold.substr(0, ends[missingFrom - 1].second))) --missingFrom;
  for (size_t i = missingFrom; i < ends.size(); ++i)
    AddKey(path.substr(0, ends[i].first), fold.substr(0, ends[i].second));
  return AddKey(path, std::move(fold));
}

bool TStore::DeleteTree(std::string_view path)
{
  std::string fold = FoldName(path);
  size_t before = FKeys.size();
  std::erase_if(FKeys,
                [&](const TKey& k) { return k.Fold == fold || StartsWithFold(k.Fold, fold); });
  if (FKeys.size() == before) return false;
  FIndex.clear();
  for (size_t i = 0; i < FKeys.size(); ++i) FIndex.emplace(FKeys[i].Fold, i);
  return true;
}

std::vector<std::string> TStore::SubkeyNames(std::string_view path) const
{
  const std::string fold = FoldName(path);
  const size_t depth = Split(path).size();
  std::vector<std::string> names;
  // Every key below lists its name at this depth; each name once, in store order.
  std::unordered_set<std::string_view> seen;
  for (const TKey& k : FKeys) {
    if (!StartsWithFold(k.Fold, fold)) continue;
    std::string_view f(k.Fold);
    f.remove_prefix(fold.size() + 1);
    f = f.substr(0, f.find('\\'));
    if (!seen.insert(f).second) continue;
    // The same name in the key's own spelling: the part after as many separators.
    std::string_view name(k.Path);
    for (size_t i = 0; i < depth; ++i) name.remove_prefix(name.find('\\') + 1);
    names.emplace_back(name.substr(0, name.find('\\')));
  }
  return names;
}

const TValue* TStore::FindValue(std::string_view path, std::string_view name) const
{
  const TKey* k = FindKey(path);
  if (!k) return nullptr;
  std::string fold = FoldName(name);
  for (const TValue& v : k->Values)
    if (v.Fold == fold) return &v;
  return nullptr;
}

void TStore::PutValue(TKey& key, std::uint32_t type, std::string_view name, std::string data)
{
  std::string fold = FoldName(name);
  for (TValue& v : key.Values)
    if (v.Fold == fold) {
      v.Type = type;
      v.Data = std::move(data);
      return;
    }
  key.Values.push_back(TValue{std::string(name), type, std::move(data), std::move(fold)});
}

void TStore::SetValue(std::string_view path, std::uint32_t type, std::string_view name,
                      std::string data)
{
  PutValue(EnsureKey(path), type, name, std::move(data));
}

bool TStore::DeleteValue(std::string_view path, std::string_view name)
{
  TKey* k = Find(path);
  if (!k) return false;
  std::string fold = FoldName(name);
  return std::erase_if(k->Values, [&](const TValue& v) { return v.Fold == fold; }) > 0;
}

std::string TStore::Serialize() const
{
  // Room for the usual text at once: hex bytes take about three characters each.
  size_t estimate = sizeof kHeader + 2;
  for (const TKey& k : FKeys) {
    estimate += k.Path.size() + 4;
    for (const TValue& v : k.Values) estimate += v.Name.size() + 3 * v.Data.size() + 24;
  }
  std::string out;
  out.reserve(estimate);
  out += kHeader;
  out += "\n\n";
  for (const TKey& k : FKeys) {
    out += '[';
    out += k.Path;
    out += "]\n";
    for (const TValue& v : k.Values) AppendValue(out, v);
    out += '\n';
  }
  return out;
}

bool TStore::Parse(std::string_view text, std::string& error)
{
  TStore whole;
  std::string why;
  switch (whole.Read(text, why)) {
    case TParse::Whole:
      *this = std::move(whole);
      return true;
    case TParse::Damaged:
      error = why;
      return false;
    case TParse::Unreadable:
      break;
  }
  error = why;
  return false;
}

TParse TStore::Read(std::string_view text, std::string& why)
{
  TStore fresh;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.empty()) {
    *this = std::move(fresh);
    return TParse::Whole;
  }
  // The writer ends every line with a line break, so a last line without one is where the
  // file was cut off. It never reaches the store, so it need not even be whole UTF-8: a cut
  // may fall inside a character.
  const size_t lastBreak = text.rfind('\n');
  const size_t bodyEnd = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  if (size_t bad = InvalidUtf8At(text.substr(0, bodyEnd)); bad != std::string_view::npos) {
    why = "line " + std::to_string(1 + std::count(text.begin(), text.begin() + bad, '\n')) +
          ": not UTF-8 text";
    return TParse::Unreadable;
  }
  size_t pos = 0;
  int lineNo = 0;
  bool cut = false;  // the line last read has no line break
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    cut = end == std::string_view::npos;
    if (cut) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    return true;
  };

  std::string_view line;
  nextLine(line);
  if (TrimRight(line) != kHeader) {
    why = "line 1: not a registry export file";
    return TParse::Unreadable;
  }

  // The file is read record by record: a key line and the values below it. A record with
  // any line the writer could not have written is kept out whole (a player with a value
  // missing or changed could load as another player); the records around it stay.
  TKey record;                // the record being read: its path and values
  bool inRecord = false;      // a key line, or a value before any key, was read
  bool recordDamaged = false;
  size_t damaged = 0;
  auto damage = [&](const char* what) {
    if (recordDamaged) return;
    recordDamaged = true;
    if (damaged++ == 0) why = "line " + std::to_string(lineNo) + ": " + what;
  };
  auto endRecord = [&] {
    if (inRecord && !recordDamaged) {
      TKey& key = fresh.EnsureKey(record.Path);
      if (key.Values.empty())
        key.Values = std::move(record.Values);
      else  // the key was listed before: later values replace earlier ones of their name
        for (TValue& v : record.Values) PutValue(key, v.Type, v.Name, std::move(v.Data));
    }
    record.Values.clear();
    inRecord = recordDamaged = false;
  };

  while (nextLine(line)) {
    line = TrimLeft(TrimRight(line));
    // Blank lines and comments hold nothing of a record, cut off or not.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      endRecord();
      inRecord = true;
      if (cut) {
        damage("the file ends inside a line");
      } else if (line.back() != ']') {
        damage("a key line without its closing bracket");
      } else {
        std::string_view path = line.substr(1, line.size() - 2);
        if (ValidKeyPath(path))
          record.Path = path;
        else
          damage("a bad key name");
      }
      continue;
    }
    if (!inRecord) {
      inRecord = true;
      damage("a value before the first key");
    }
    // A byte list may go on over lines ending in a backslash.
    std::string joined(line);
    bool continues = true;
    while (!joined.empty() && joined.back() == '\\' && !cut) {
      joined.pop_back();
      std::string_view more;
      if (!nextLine(more)) {
        continues = false;
        break;
      }
      joined += TrimLeft(TrimRight(more));
    }
    if (!continues)
      damage("a continued line at the end of the file");
    else if (cut)
      damage("the file ends inside a line");
    if (recordDamaged) continue;
    std::string_view s = joined;
    std::string name;
    if (s.empty()) {
      damage("a value without a name");
      continue;
    }
    if (s.front() == '@') {
      s.remove_prefix(1);
    } else if (!ParseQuoted(s, name)) {
      damage("a value name that is not properly quoted");
      continue;
    }
    s = TrimLeft(s);
    if (s.empty() || s.front() != '=') {
      damage("a value without \"=\"");
      continue;
    }
    s = TrimLeft(s.substr(1));
    std::uint32_t type = 0;
    std::string data, what;
    if (!ParseData(s, type, data, what)) {
      damage(what.c_str());
      continue;
    }
    PutValue(record, type, name, std::move(data));
  }
  endRecord();
  *this = std::move(fresh);
  if (damaged == 0) return TParse::Whole;
  if (damaged > 1) why += " (and " + std::to_string(damaged - 1) + " more damaged records)";
  return TParse::Damaged;
}

bool Apply(TStore& store, const TOp& op)
{
  switch (op.Kind) {
    // A key that the file could not hold is not made: the next read would refuse the whole
    // store.
    case TOp::CreateKey:
      if (!ValidKeyPath(op.Path)) return false;
      store.EnsureKey(op.Path);
      return true;
    case TOp::SetValue:
      if (!ValidKeyPath(op.Path)) return false;
      store.SetValue(op.Path, op.Type, op.Name, op.Data);
      return true;
    case TOp::DeleteValue:
      return store.DeleteValue(op.Path, op.Name);
    case TOp::DeleteKey:
      return store.DeleteTree(op.Path);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The file

fs::path StoreFolder()
{
  // The XDG base directory rules say a relative XDG_CONFIG_HOME is to be ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string dir = home && *home ? home : "";
    if (dir.empty()) {
      struct passwd pw{};
      struct passwd* found = nullptr;
      std::vector<char> buf(16384);
      if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found)
        dir = found->pw_dir;
    }
    base = fs::path(dir.empty() ? "." : dir) / ".config";
  }
  return base / "tazmerin";
}

fs::path StoreFile() { return StoreFolder() / kFileName; }

TStore Load()
{
  fs::path folder = StoreFolder();
  fs::path file = folder / kFileName;
  std::string text, error, why;
  TStore store;
  switch (ReadWhole(file, text, error)) {
    case TRead::Missing:
      return store;
    case TRead::Failed:
      std::fprintf(stderr, "tazmerin: %s\n", error.c_str());
      return store;
    case TRead::Ok:
      break;
  }
  TParse read = LastStore().Parse(text, store, why);
  if (read == TParse::Whole) return store;
  // Should the lock or the repair fail, a damaged file's whole records are still read.
  TStore whole = read == TParse::Damaged ? std::move(store) : TStore();
  // Look again under the lock: another program may have just replaced it, and only one
  // program may move it aside or keep it.
  TLock lock;
  bool existed = false, damaged = false;
  if (!lock.Acquire(folder, error) || !LoadLocked(file, store, text, existed, damaged, error)) {
    std::fprintf(stderr, "tazmerin: %s\n", error.c_str());
    return whole;
  }
  if (damaged) {
    // Kept aside: the whole records replace it at once, so that no later read or save of
    // any program keeps it again.
    std::string fresh = store.Serialize();
    if (WriteStore(folder, file, fresh, error)) {
      LastStore().Remember(std::move(fresh), store);
    } else {
      std::fprintf(stderr, "tazmerin: %s\n", error.c_str());
      // It is kept already: this program's later reads and saves take it as its whole records.
      LastStore().Remember(std::move(text), store);
    }
  }
  return store;
}

bool Commit(const std::vector<TOp>& ops, std::vector<bool>* results, std::string& error)
{
  if (results) results->clear();
  if (ops.empty()) return true;
  fs::path folder = StoreFolder();
  fs::path file = folder / kFileName;
  std::vector<bool> answers;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // No store yet: changes that leave it empty (deleting what is not there) need no file.
    TStore probe;
    for (const TOp& op : ops) answers.push_back(Apply(probe, op));
    if (probe.Empty()) {
      if (results) *results = answers;
      return true;
    }
    answers.clear();
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
  }

  TLock lock;
  if (!lock.Acquire(folder, error)) return false;
  TStore store;
  std::string original;
  bool existed = false, damaged = false;
  if (!LoadLocked(file, store, original, existed, damaged, error)) return false;
  for (const TOp& op : ops) answers.push_back(Apply(store, op));
  std::string text = store.Serialize();
  if (existed ? text == original : store.Empty()) {
    if (existed) LastStore().Remember(std::move(text), std::move(store));
    if (results) *results = answers;
    return true;
  }
  if (!WriteStore(folder, file, text, error)) return false;
  LastStore().Remember(std::move(text), std::move(store));
  if (results) *results = answers;
  return true;
}

}  // namespace RegStore
