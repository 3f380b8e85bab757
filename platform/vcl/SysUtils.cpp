/*
 * Builds and takes apart text: printf-like formatting, integer parsing, trimming, file-name
 * splitting, plus queries on files and the command line. Format walks its format string once and
 * turns each mismatch with the arguments into EConvertError through BadFormat. StrToInt and
 * StrToIntDef differ just in how they treat a failure of TryStrToInt. The Extract functions work
 * on the text alone, while the existence tests and DeleteFile pass the name through MapPath first.
 * ParamStr and ParamCount read state that SetCommandLine and SetProgramFileName store, so before
 * SetCommandLine runs ParamCount gives 0.
 */
#include "SysUtils.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FilePaths.h"
#include "VclHooks.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void BadFormat(const AnsiString& fmt)
{
  // The message is joined by hand and goes to the plain-text constructor, so percent signs in the
  // faulty format are not parsed again.
  throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
}

// Text already as wide as the field is returned whole; a width never cuts.
AnsiString Pad(AnsiString s, int width, bool left)
{
  if (width > 0 && static_cast<int>(s.size()) < width) {
    AnsiString fill(static_cast<size_t>(width) - s.size(), ' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

}  // namespace

AnsiString Format(const AnsiString& fmt, TVarRecs args)
{
  // An initializer list has no indexing, so pointers to its elements give the "n:" form random
  // access. The elements outlive this call, which makes the pointers valid throughout.
  std::vector<const TVarRec*> av;
  for (const TVarRec& a : args) av.push_back(&a);
  AnsiString out;
  size_t next = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  auto readNumber = [&](int& value) {
    bool any = false;
    value = 0;
    while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
      // Checking before the multiplication keeps the value at 1000009 or less, so int cannot
      // overflow however many digits follow.
      if (value > 100000) BadFormat(fmt);
      value = value * 10 + (fmt[i] - '0');
      ++i;
      any = true;
    }
    return any;
  };
  while (i < n) {
    char c = fmt[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= n) BadFormat(fmt);
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    int num = 0;
    // A leading number may be an index or a width, and the colon decides. In "%5d" the 5 is read,
    // no colon follows, and i goes back so that the same 5 is read again as the width.
    size_t save = i;
    if (readNumber(num) && i < n && fmt[i] == ':') {
      // An explicit index also moves the running position: with arguments a, b, c the format "%1:s
      // %s" gives "b c".
      next = static_cast<size_t>(num);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < n && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    readNumber(width);
    // Minus one means no precision was given; a point without digits sets it to 0, which for %s
    // leaves an empty text.
    int prec = -1;
    if (i < n && fmt[i] == '.') {
      ++i;
      readNumber(prec);
    }
    if (i >= n) BadFormat(fmt);
    char type = fmt[i++];
    if (next >= av.size()) BadFormat(fmt);
    const TVarRec& arg = *av[next++];
    AnsiString piece;
    switch (type) {
      case 'd': case 'D': case 'i': case 'I': case 'u': case 'U': {
        if (arg.GetKind() != TVarRec::vtInteger) BadFormat(fmt);
        Int64 v = arg.AsInteger();
        bool neg = v < 0;
        // Negating in unsigned arithmetic also holds for the smallest Int64, whose magnitude has
        // no signed counterpart.
        unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v)
                                     : static_cast<unsigned long long>(v);
        AnsiString digits = std::to_string(mag);
        // Precision counts digits without the sign: -5 with "%.3d" becomes "-005".
        if (prec > 0 && static_cast<int>(digits.size()) < prec)
          digits = AnsiString(static_cast<size_t>(prec) - digits.size(), '0') + digits;
        piece = neg ? "-" + digits : digits;
        break;
      }
      case 'x': case 'X': {
        if (arg.GetKind() != TVarRec::vtInteger) BadFormat(fmt);
        static const char* hex = "0123456789ABCDEF";
        unsigned long long v = static_cast<unsigned long long>(arg.AsInteger());
        // TVarRec widens each integer to 64 bits, so a 32-bit -1 would print sixteen F digits.
        // Values that fit in 32 bits, signed or unsigned, are cut back and -1 gives FFFFFFFF.
        if (arg.AsInteger() >= INT_MIN && arg.AsInteger() <= UINT_MAX) v &= 0xFFFFFFFFULL;
        AnsiString digits;
        // Digits come out lowest first and are put in front; testing at the end lets zero still
        // produce one "0".
        do {
          digits.insert(digits.begin(), hex[v & 15]);
          v >>= 4;
        } while (v);
        if (prec > 0 && static_cast<int>(digits.size()) < prec)
          digits = AnsiString(static_cast<size_t>(prec) - digits.size(), '0') + digits;
        piece = digits;
        break;
      }
      case 's': case 'S': {
        if (arg.GetKind() != TVarRec::vtString) BadFormat(fmt);
        piece = arg.AsString();
        if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(static_cast<size_t>(prec));
        break;
      }
      default:
        BadFormat(fmt);
    }
    out += Pad(piece, width, left);
  }
  return out;
}

// The text is formatted at construction, so a bad format raises EConvertError in place of the
// exception being built.
Exception::Exception(const AnsiString& fmt, TVarRecs args) : FMessage(Format(fmt, args)) {}

AnsiString IntToStr(Int64 value) { return std::to_string(value); }

// Leaves value untouched when it returns false. The whole rest of the text must be digits, so
// trailing blanks make it fail.
bool TryStrToInt(const AnsiString& s, Integer& value)
{
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Rejects an empty text as well as a lone sign, "$" or "0x", none of which has a digit.
  if (i >= n) return false;
  unsigned long long acc = 0;
  for (; i < n; ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Testing after each digit keeps acc within 32 bits before the next multiplication, so the
    // 64-bit accumulator cannot wrap on long input.
    if (acc > 0xFFFFFFFFULL) return false;
  }
  if (base == 10) {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (neg ? acc > 2147483648ULL : acc > 2147483647ULL) return false;
    value = neg ? static_cast<Integer>(-static_cast<long long>(acc)) : static_cast<Integer>(acc);
  } else {
    // Hexadecimal covers the whole 32-bit pattern: $FFFFFFFF is -1.
    Integer v = static_cast<Integer>(static_cast<std::uint32_t>(acc));
    // Negation wraps modulo 2^32, so "-$FFFFFFFF" gives 1.
    value = neg ? static_cast<Integer>(0U - static_cast<std::uint32_t>(v)) : v;
  }
  return true;
}

Integer StrToInt(const AnsiString& s)
{
  Integer v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

Integer StrToIntDef(const AnsiString& s, Integer def)
{
  Integer v = 0;
  return TryStrToInt(s, v) ? v : def;
}

// Without the unsigned cast, Cyrillic bytes would be negative where char is signed and would be
// trimmed as blanks. Control characters count as blanks too.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

AnsiString TrimLeft(const AnsiString& s)
{
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s)
{
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

static size_t LastDelimiter(const AnsiString& s)
{
  size_t p = s.find_last_of("\\/");
  return p;
}

AnsiString ExtractFilePath(const AnsiString& fileName)
{
  size_t p = LastDelimiter(fileName);
  return p == AnsiString::npos ? AnsiString() : fileName.substr(0, p + 1);
}

AnsiString ExtractFileDir(const AnsiString& fileName)
{
  size_t p = LastDelimiter(fileName);
  if (p == AnsiString::npos) return AnsiString();
  if (p == 0) return fileName.substr(0, 1);  // the root keeps its separator
  return fileName.substr(0, p);
}

AnsiString ExtractFileName(const AnsiString& fileName)
{
  size_t p = LastDelimiter(fileName);
  return p == AnsiString::npos ? fileName : fileName.substr(p + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName)
{
  // The path is removed first so that a dot in a directory name is not taken for an extension:
  // "a.b\c" has none.
  AnsiString name = ExtractFileName(fileName);
  size_t p = name.rfind('.');
  return p == AnsiString::npos ? AnsiString() : name.substr(p);
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& dir)
{
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir;
  return dir + "\\";
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& dir)
{
  // Strips repeated separators but keeps the last remaining character, so a root such as "\"
  // survives.
  AnsiString r = dir;
  while (r.size() > 1 && (r.back() == '\\' || r.back() == '/')) r.pop_back();
  return r;
}

bool FileExists(const AnsiString& fileName)
{
  // The error_code overloads report a file system failure through ec instead of throwing, so an
  // unreadable path counts as not existing.
  std::error_code ec;
  fs::path p = MapPath(fileName);
  return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

bool DirectoryExists(const AnsiString& dir)
{
  std::error_code ec;
  return fs::is_directory(MapPath(dir), ec);
}

bool DeleteFile(const AnsiString& fileName)
{
  std::error_code ec;
  return fs::remove(MapPath(fileName), ec);
}

AnsiString GetCurrentDir()
{
  std::error_code ec;
  return PathToAnsi(fs::current_path(ec));
}

namespace {
std::vector<std::string>& Args()
{
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void SetCommandLine(int argc, char** argv)
{
  // Copies the strings, so argv need not stay valid, and replaces an earlier list.
  Args().assign(argv, argv + argc);
}

namespace {

// Set by tests and tools that run the game's code from another program's file.
AnsiString& ProgramFileName()
{
  static AnsiString name;
  return name;
}

}  // namespace

void SetProgramFileName(const std::string& fileName) { ProgramFileName() = fileName; }

AnsiString ParamStr(int index)
{
  // The name set by SetProgramFileName wins, then the link to the running executable, then the
  // first stored argument.
  if (index == 0) {
    if (!ProgramFileName().empty()) return ProgramFileName();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return PathToAnsi(exe);
    return Args().empty() ? AnsiString() : Utf8ToAnsi(Args()[0]);
  }
  if (index < 0 || static_cast<size_t>(index) >= Args().size()) return AnsiString();
  return Utf8ToAnsi(Args()[static_cast<size_t>(index)]);
}

// The program name at index 0 is not counted, so valid argument indexes run from 1 to this result.
int ParamCount() { return Args().empty() ? 0 : static_cast<int>(Args().size()) - 1; }
