// The font the text views' tests write in, added as the game adds Fonts\comic.ttf (so it
// stands in for "Comic Sans MS"): a copy of an installed face in a temporary Fonts folder,
// Andika when installed (fonts-sil-andika), DejaVu Sans otherwise. Made in a suite's
// SetUpTestSuite and freed in its TearDownTestSuite:
//     static void SetUpTestSuite() { Font = new TTextViewFont("richedit"); }
//     static void TearDownTestSuite() { delete Font; Font = nullptr; }
#pragma once

#include <string>

#include "TestUtil.h"

class TTextViewFont {
public:
  explicit TTextViewFont(const std::string& tag);
  ~TTextViewFont();
  TTextViewFont(const TTextViewFont&) = delete;
  TTextViewFont& operator=(const TTextViewFont&) = delete;
  const std::string& File() const { return FFile; }

private:
  TempDir FDir;
  std::string FFile;
};
