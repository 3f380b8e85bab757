/*
 * Copies an installed face to comic.ttf in a temporary folder and keeps that copy registered until
 * the object is destroyed.
 */
#include "FontFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Windows.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAndika = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";  // fonts-sil-andika
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TTextViewFont::TTextViewFont(const std::string& tag) : FDir(tag)
{
  fs::create_directories(FDir / "Fonts");
  // Throws when neither face is installed or the target already exists, so nothing has been
  // registered by then.
  fs::copy_file(fs::exists(kAndika) ? kAndika : kDejaVu, FDir / "Fonts" / "comic.ttf");
  FFile = (FDir / "Fonts" / "comic.ttf").string();
  EXPECT_GE(AddFontResourceA(FFile.c_str()), 1) << "cannot add " << FFile;
}

TTextViewFont::~TTextViewFont() { RemoveFontResourceA(FFile.c_str()); }
