// The bytes as an INI file. Any text reads: every section and key that is listed can be
// looked up again, and nothing raises.
#include <string>

#include "FuzzUtil.h"
#include "IniFiles.h"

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

// The game's catalogue reader goes here once it exists: it reads the same file through
// TIniFile, and may raise only the errors its contract lists (a list-index error for a
// catalogue without sections, EConvertError for a section name that is not a number,
// EInternalError for a section that lacks a key).
void ReadCatalogue(const std::string& path) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = (fuzz::ScratchDir() / "list.lst").string();
  fuzz::WriteFile(path, data, size);
  try {
    TIniFile ini(path);
    TStringList sections;
    ini.ReadSections(&sections);
    fuzz::Count(sections.Count() ? "sections" : "no section");
    ReadEverything(ini, sections);
    ReadCatalogue(path);
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  return 0;
}
