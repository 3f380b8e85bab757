// Builds small resource modules for tests with the real resource compiler and linker.
#pragma once

#include <filesystem>
#include <string>

#include "TestUtil.h"

// Compiles the resource script (UTF-8) in `dir` and links it into a resource-only DLL at
// `dll`. Files the script names are looked up in `dir`. Returns false (and prints why) when
// the tools fail.
bool BuildResourceModule(const std::filesystem::path& dir, const std::string& rcText,
                         const std::filesystem::path& dll);

// A 24-bit bottom-up .bmp file filled with one colour (0x00BBGGRR).
Bytes MakeBmp24(int width, int height, unsigned color);
// A complete RIFF/WAVE image of 16-bit mono samples.
Bytes MakeWave(const std::vector<short>& samples, int rate = 22050);
