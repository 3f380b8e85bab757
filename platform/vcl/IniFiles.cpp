#include "IniFiles.h"

#include <string_view>
#include <unordered_map>

namespace {

// The same name without regard to case, as the upper-cased names compare.
bool SameNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AnsiUpperChar(static_cast<unsigned char>(a[i])) != AnsiUpperChar(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct TIniSection {
  // A section of up to this many keys is searched key by key: a few keys are found sooner
  // by comparing them than by hashing, and need no index blocks to make and free.
  static constexpr size_t LinearKeys = 8;

  AnsiString Name;
  std::vector<std::pair<AnsiString, AnsiString>> Keys;  // file order, each key once
  std::unordered_map<AnsiString, size_t> Index;         // upper-cased key -> its place in Keys,
                                                        // past LinearKeys keys only

  const AnsiString* Value(std::string_view ident) const
  {
    if (Keys.size() <= LinearKeys) {
      for (const auto& kv : Keys)
        if (SameNoCase(kv.first, ident)) return &kv.second;
      return nullptr;
    }
    auto it = Index.find(AnsiUpperCase(ident));
    return it == Index.end() ? nullptr : &Keys[it->second].second;
  }

  // Appends the key unless the section has it already.
  void Add(std::string_view key, std::string_view value)
  {
    if (Value(key)) return;
    if (Keys.empty()) Keys.reserve(4);  // room for a usual section at once
    Keys.emplace_back(AnsiString(key), AnsiString(value));
    if (Keys.size() <= LinearKeys) return;
    if (Index.empty())
      for (size_t k = 0; k < Keys.size(); ++k) Index.emplace(AnsiUpperCase(Keys[k].first), k);
    else
      Index.emplace(AnsiUpperCase(key), Keys.size() - 1);
  }
};

// Drops one pair of matching quotes around a value, as the profile functions do.
std::string_view Unquote(std::string_view v)
{
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Trim without a copy: the lines, keys and values are cut out of the file's text as views,
// and only what is kept becomes a string.
std::string_view TrimView(std::string_view v)
{
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t b = 0, e = v.size();
  while (b < e && blank(v[b])) ++b;
  while (e > b && blank(v[e - 1])) --e;
  return v.substr(b, e - b);
}

}  // namespace

struct TIniFile::Data {
  std::vector<TIniSection> Sections;                // file order, repeats included
  std::unordered_map<AnsiString, size_t> Index;     // upper-cased name -> first section of it

  const TIniSection* Find(const AnsiString& section) const
  {
    auto it = Index.find(AnsiUpperCase(section));
    return it == Index.end() ? nullptr : &Sections[it->second];
  }

  const AnsiString* Value(const AnsiString& section, const AnsiString& ident) const
  {
    const TIniSection* s = Find(section);
    return s ? s->Value(ident) : nullptr;
  }

  void Parse(const std::string& text)
  {
    size_t i = 0;
    const size_t n = text.size();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    TIniSection* current = nullptr;
    while (i < n) {
      size_t start = i;
      while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
      const std::string_view line = TrimView(std::string_view(text).substr(start, i - start));
      while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;

      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        size_t close = line.find(']', 1);
        AnsiString name(TrimView(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        Sections.push_back(TIniSection{name, {}, {}});
        // Addresses move as the vector grows, so the section is found again by position.
        size_t place = Sections.size() - 1;
        Index.emplace(AnsiUpperCase(name), place);
        current = &Sections[place];
        continue;
      }
      if (!current) continue;  // text before the first section belongs to none
      size_t eq = line.find('=');
      const std::string_view key = eq == std::string_view::npos ? line : TrimView(line.substr(0, eq));
      const std::string_view value = eq == std::string_view::npos ? std::string_view() : Unquote(TrimView(line.substr(eq + 1)));
      if (!key.empty()) current->Add(key, value);
    }
  }
};

TIniFile::TIniFile(const AnsiString& fileName) : FFileName(fileName), FData(std::make_unique<Data>())
{
  std::string text;
  try {
    TFileStream in(fileName, fmOpenRead | fmShareDenyWrite);
    char buf[16384];
    for (Integer n; (n = in.Read(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  } catch (const EStreamError&) {
    return;  // missing, a folder or not accessible: read as an empty file
  }
  FData->Parse(text);
}

TIniFile::~TIniFile() = default;

void TIniFile::ReadSections(TStrings* strings) const
{
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const TIniSection& s : FData->Sections) strings->Add(s.Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* strings) const
{
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (const TIniSection* s = FData->Find(section))
      for (const auto& kv : s->Keys) strings->Add(kv.first);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) const
{
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (const TIniSection* s = FData->Find(section))
      for (const auto& kv : s->Keys) strings->Add(kv.first + "=" + kv.second);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& def) const
{
  const AnsiString* v = FData->Value(section, ident);
  return v ? *v : def;
}

Integer TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, Integer def) const
{
  const AnsiString* v = FData->Value(section, ident);
  return v ? StrToIntDef(*v, def) : def;
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) const
{
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const AnsiString& section) const
{
  const TIniSection* s = FData->Find(section);
  return s && !s->Keys.empty();
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const
{
  return FData->Value(section, ident) != nullptr;
}
