// How the layer maps the game's Windows-style paths onto the file system.
#pragma once

#include <filesystem>

#include "System.h"

// The file-system path of a game path: "\" and "/" both separate, the text is converted from
// 1251 to UTF-8, and any component that does not exist as written is looked up in its folder
// without regard to letter case (as on the original file system). A component that is not
// found either way is kept as written, so the result names where the file would be created.
std::filesystem::path MapPath(const AnsiString& gamePath);

// A file-system path as game text (UTF-8 to 1251).
AnsiString PathToAnsi(const std::filesystem::path& path);
