// INI files read the way the Windows profile functions read them.
#pragma once

#include <memory>

#include "Classes.h"

// The file is read once, when the object is made; Windows-1251 text. Section names and keys
// compare without regard to case; a section may appear more than once, and lookups use the
// first. Blanks around keys and values are dropped, and a value in matching quotes loses them.
// A missing or unreadable file reads as an empty one.
class TIniFile : public TObject {
public:
  explicit TIniFile(const AnsiString& fileName);
  ~TIniFile() override;

  const AnsiString& FileName() const { return FFileName; }
  // Section names in file order (each occurrence of a repeated name).
  void ReadSections(TStrings* strings) const;
  // Key names of a section in file order.
  void ReadSection(const AnsiString& section, TStrings* strings) const;
  // Whole "key=value" lines of a section.
  void ReadSectionValues(const AnsiString& section, TStrings* strings) const;
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                        const AnsiString& def) const;
  // Decimal, or hexadecimal with "0x" or "$"; the default for anything else.
  Integer ReadInteger(const AnsiString& section, const AnsiString& ident, Integer def) const;
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def) const;
  // As the class library: a section exists when it holds at least one key.
  bool SectionExists(const AnsiString& section) const;
  bool ValueExists(const AnsiString& section, const AnsiString& ident) const;

private:
  struct Data;
  AnsiString FFileName;
  std::unique_ptr<Data> FData;
};
