// Fixtures for the bitmap and resource tests: DIBs of every depth drawn with a known pattern,
// and the test resource module built from fixtures/media.rc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Graphics.h"
#include "TestUtil.h"

// How to lay out a DIB. Masks (red, green, blue) are used at 16 and 32 bits: written after a
// 40-byte header or inside a longer one when BitFields is set, else only to encode the
// pixels in the default layout (5-5-5 for 16 bits, BGRX for 32).
struct TDibLayout {
  const char* Label;
  int Bits;
  int Width;
  int Height;
  bool TopDown = false;
  int HeaderSize = 40;
  bool BitFields = false;
  std::uint32_t Masks[3] = {0, 0, 0};
  int ColorsUsed = 0;  // palette entries written; 0 = all 2^bits at 8 bits or fewer
};

// The colour (0x00BBGGRR) that the pattern puts at (x, y), counted from the top left. The
// first row starts white, black, red, green, blue.
TColor PatternColour(const TDibLayout& layout, int x, int y);
// Largest difference per channel the depth allows against PatternColour (16-bit fields hold
// only 5 or 6 bits of each channel).
int PatternTolerance(const TDibLayout& layout);

// A packed DIB as a bitmap resource holds it: header, masks, colour table, pixels.
Bytes MakeDib(const TDibLayout& layout);
// A .bmp file of the same DIB with `gap` unused bytes before the pixels.
Bytes MakeBmpFile(const TDibLayout& layout, int gap = 0);

// True when every pixel of the bitmap matches the pattern; otherwise false with the first
// difference described.
::testing::AssertionResult HasPattern(const TBitmap& bmp, const TDibLayout& layout);

// The bitmaps of fixtures/media.rc, each written to "<Label>.bmp".
extern const TDibLayout kMono1;       // 1 bit, 13x5
extern const TDibLayout kPal4;        // 4 bits, 5 colours, 7x5
extern const TDibLayout kPal8;        // 8 bits, full palette, 9x4
extern const TDibLayout kRgb24;       // 24 bits, 7x5
extern const TDibLayout kBgrx32;      // 32 bits, 6x3
extern const TDibLayout kTopDown24;   // 24 bits, top-down, same pattern as kRgb24

// The test resource module, built once per run. Dll is empty when the tools failed.
struct TTestMedia {
  std::filesystem::path Dir;
  std::filesystem::path Dll;
  Bytes DllBytes;
  Bytes Click;  // the bytes of the WAVE resource "CLICK"
};
const TTestMedia& TestMedia();

// A copy of a PE32 image rewritten as PE32+ (the 64-bit optional header), with the same
// sections and resources. Empty when the headers leave no room for the longer header.
Bytes ToPe32Plus(const Bytes& pe32);
