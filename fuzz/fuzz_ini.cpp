// The bytes as an INI file. Any text reads: every section and key that is listed can be
// looked up again, and nothing raises. Then the same bytes as the game's catalogue.
#include <algorithm>
#include <string>

#include "FuzzUtil.h"
#include "Catalogue.h"
#include "IniFiles.h"
#include "MyGameClasses.h"

namespace {

const char kName[] = "fuzz_ini";

// Lookups of every key cost more than reading the file; the first ones of each section go
// through the same code as the rest.
constexpr int kMaxSections = 8;
constexpr int kMaxKeys = 16;

// The keys a catalogue section must hold.
const char* const kCatalogueKeys[] = {"Difficult", "Name", "ImageFN", "DataFN"};

void ReadEverything(const TIniFile& ini, const TStringList& sections)
{
  for (int i = 0; i < sections.Count() && i < kMaxSections; ++i) {
    const AnsiString section = sections.Get(i);
    TStringList keys, lines;
    ini.ReadSection(section, &keys);
    ini.ReadSectionValues(section, &lines);
    fuzz::Check(keys.Count() == lines.Count(), kName, "one key=value line per key");
    fuzz::Check(ini.SectionExists(section) == (keys.Count() > 0), kName, "a section exists when it holds keys");
    for (int k = 0; k < keys.Count() && k < kMaxKeys; ++k) {
      const AnsiString key = keys.Get(k);
      fuzz::Check(ini.ValueExists(section, key), kName, "a listed key exists");
      const AnsiString value = ini.ReadString(section, key, "\x01");
      fuzz::Check(lines.Get(k) == key + "=" + value, kName, "the key=value line holds the key's value");
      volatile Integer n = ini.ReadInteger(section, key, -1);
      volatile bool b = ini.ReadBool(section, key, false);
      (void)n;
      (void)b;
    }
    for (const char* key : kCatalogueKeys) {
      const bool exists = ini.ValueExists(section, key);
      fuzz::Check(exists || ini.ReadString(section, key, "\x01") == "\x01", kName,
                  "a missing key reads as the default");
      volatile Integer n = ini.ReadInteger(section, key, 1);
      (void)n;
    }
  }
}

// The game's catalogue reader on the same file: it may raise only the errors it promises (a
// list-index error for a file without sections, EConvertError for a section name that is not
// a number, EInternalError for a section that lacks a key), and it keeps one problem per
// section read, in file order.
void ReadCatalogue(const AnsiString& exeDir, const TStringList& sections)
{
  TList* catalogue = new TList;
  const char* failure = nullptr;
  try {
    LoadCatalogue(catalogue, exeDir);
  } catch (const EListError&) {
    failure = "catalogue EListError";
    fuzz::Check(sections.Count() == 0, kName, "only a file without sections is a list-index error");
  } catch (const EConvertError&) {
    failure = "catalogue EConvertError";
  } catch (const EInternalError&) {
    failure = "catalogue EInternalError";
  }
  fuzz::Count(failure ? failure : "catalogue read");
  const int read = failure ? std::max(sections.Count() - 1, 0) : sections.Count();
  fuzz::Check(failure ? catalogue->Count() <= read : catalogue->Count() == read, kName, "one problem per section read");
  for (int i = 0; i < catalogue->Count(); ++i) {
    const auto* p = static_cast<const TProblem*>(catalogue->Get(i));
    fuzz::Check(p->FId == static_cast<Word>(StrToInt(sections.Get(i))), kName, "a problem's id is its section's");
    fuzz::Check(p->FImageFile.rfind(exeDir + "\\Images\\", 0) == 0 && p->FDataFile.rfind(exeDir + "\\Data\\", 0) == 0,
                kName, "a problem's files lie in the program's folders");
    fuzz::Check(!p->FImage && !p->FText, kName, "the catalogue loads nothing");
  }
  FreeCatalogue(catalogue);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const AnsiString exeDir = fuzz::ScratchDir().string();
  static const std::string path = (fuzz::ScratchDir() / "list.lst").string();
  fuzz::WriteFile(path, data, size);
  try {
    TIniFile ini(path);
    TStringList sections;
    ini.ReadSections(&sections);
    fuzz::Count(sections.Count() ? "sections" : "no section");
    ReadEverything(ini, sections);
    ReadCatalogue(exeDir, sections);
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  return 0;
}
