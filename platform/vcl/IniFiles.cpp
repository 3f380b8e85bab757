#include "IniFiles.h"

#include <unordered_map>

namespace {

struct TIniSection {
  AnsiString Name;
  std::vector<std::pair<AnsiString, AnsiString>> Keys;  // file order, each key once
  std::unordered_map<AnsiString, size_t> Index;         // upper-cased key -> its place in Keys
};

// Drops one pair of matching quotes around a value, as the profile functions do.
AnsiString Unquote(const AnsiString& v)
{
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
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
    if (!s) return nullptr;
    auto it = s->Index.find(AnsiUpperCase(ident));
    return it == s->Index.end() ? nullptr : &s->Keys[it->second].second;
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
      AnsiString line = Trim(text.substr(start, i - start));
      while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;

      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        size_t close = line.find(']', 1);
        AnsiString name = Trim(line.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
        Sections.push_back(TIniSection{name, {}, {}});
        // Addresses move as the vector grows, so the section is found again by position.
        size_t place = Sections.size() - 1;
        Index.emplace(AnsiUpperCase(name), place);
        current = &Sections[place];
        continue;
      }
      if (!current) continue;  // text before the first section belongs to none
      size_t eq = line.find('=');
      AnsiString key = eq == AnsiString::npos ? line : Trim(line.substr(0, eq));
      AnsiString value = eq == AnsiString::npos ? AnsiString() : Unquote(Trim(line.substr(eq + 1)));
      if (key.empty()) continue;
      if (current->Index.emplace(AnsiUpperCase(key), current->Keys.size()).second)
        current->Keys.emplace_back(key, value);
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
