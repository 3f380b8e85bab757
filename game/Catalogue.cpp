/*
 * Turns an ini file into a list of problems allocated on the heap, one per section, and later
 * deletes them. The list holds bare pointers, so the problems live until FreeCatalogue is called.
 */
#include "Catalogue.h"

#include <memory>

#include "IniFiles.h"
#include "MyGameClasses.h"

void LoadCatalogue(TList* catalogue, const AnsiString& exeDir)
{
  const TIniFile ini(exeDir + "\\list.lst");
  TStringList sections;
  ini.ReadSections(&sections);
  catalogue->SetCapacity(sections.Count());
  // No section at all reads as the list's index error, as reading its first entry would.
  if (sections.Count() == 0) throw EListError("List index out of bounds (%d)", {0});

  for (int i = 0; i < sections.Count(); ++i) {
    const AnsiString section = sections.Get(i);
    // The section name is the id; it has to lie in 0..65535 to come through the cast unchanged.
    const Word id = static_cast<Word>(StrToInt(section));
    if (!ini.ValueExists(section, "Difficult") || !ini.ValueExists(section, "Name") ||
        !ini.ValueExists(section, "ImageFN") || !ini.ValueExists(section, "DataFN"))
      throw EInternalError("В задача с Id - %i, отсутствуют некоторые поля.", {id});

    const auto difficulty = static_cast<TDifficulty>(static_cast<Byte>(ini.ReadInteger(section, "Difficult", 1)));
    auto problem = std::make_unique<TProblem>(id, difficulty, ini.ReadString(section, "Name", ""),
                                              exeDir + "\\Images\\" + ini.ReadString(section, "ImageFN", ""),
                                              exeDir + "\\Data\\" + ini.ReadString(section, "DataFN", ""));
    // The unique_ptr lets go after Add has returned, so an exception while the list grows still
    // frees the problem.
    catalogue->Add(problem.get());
    problem.release();
  }
}

void FreeCatalogue(TList*& catalogue)
{
  // A null list is accepted, which makes a second call harmless.
  if (!catalogue) return;
  for (int i = 0; i < catalogue->Count(); ++i) delete static_cast<TProblem*>(catalogue->Get(i));
  delete catalogue;
  catalogue = nullptr;
}
