// The catalogue of all problems: list.lst beside the program.
#pragma once

#include "Classes.h"

class TProblem;

// Reads exeDir + "\list.lst" and appends one TProblem per section, in file order, holding
// only the catalogue fields (id, difficulty, name, picture and data file paths). The
// problem screens call it once when they open.
//
// Fails with EListError when the file is missing or holds no section, EConvertError when a
// section name is not an integer, and EInternalError when a section lacks one of the four
// keys; the problems of the sections before a failing one stay in the list.
void LoadCatalogue(TList* catalogue, const AnsiString& exeDir);

// Frees every problem of the list, first to last, then the list itself; `catalogue`
// becomes null.
void FreeCatalogue(TList*& catalogue);
