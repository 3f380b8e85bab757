/*
 * Makes test resources from scratch: a script is turned into a DLL by the external resource
 * compiler and linker, and small BMP and WAVE files are put together byte by byte with the Put
 * helpers. Sizes are computed before anything is written, because the headers come ahead of the
 * data they describe.
 */
#include "ResourceModule.h"

#include <cstdio>

namespace fs = std::filesystem;

bool BuildResourceModule(const fs::path& dir, const std::string& rcText, const fs::path& dll)
{
  // Must be written first: the command changes into this folder and compiles the script by its
  // bare name. A relative dll path would therefore be resolved from there too.
  WriteFileText(dir / "module.rc", rcText);
  // windres runs the host C preprocessor; the linker makes a DLL with no code to run.
  std::string cmd = "cd '" + dir.string() + "' && " TAZ_WINDRES
                    " --preprocessor=cpp --preprocessor-arg=-P -c 65001 module.rc -O coff -o module.o"
                    " && " TAZ_MINGW_LD " --dll -e 0 --subsystem windows -o '" +
                    dll.string() + "' module.o";
  int rc = RunCommand(cmd);
  if (rc != 0) std::fprintf(stderr, "resource module build failed (%d): %s\n", rc, cmd.c_str());
  return rc == 0;
}

Bytes MakeBmp24(int width, int height, unsigned color)
{
  // Rounds the row up to a multiple of 4: width 5 needs 15 bytes and gets 16.
  int stride = (width * 3 + 3) & ~3;
  Bytes b;
  PutBytes(b, "BM");
  PutU32(b, 54 + static_cast<unsigned long>(stride) * height);
  PutU32(b, 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  PutU32(b, 54);
  PutU32(b, 40);
  PutI32(b, width);
  PutI32(b, height);
  PutU16(b, 1);
  PutU16(b, 24);
  PutU32(b, 0);
  PutU32(b, static_cast<unsigned long>(stride) * height);
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, 0);
  PutU32(b, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      PutU8(b, (color >> 16) & 0xFF);  // blue
      PutU8(b, (color >> 8) & 0xFF);   // green
      PutU8(b, color & 0xFF);          // red
    }
    for (int p = width * 3; p < stride; ++p) PutU8(b, 0);
  }
  return b;
}

Bytes MakeWave(const std::vector<short>& samples, int rate)
{
  Bytes b;
  unsigned long data = samples.size() * 2;
  PutBytes(b, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 8 samples give data = 16, a size of 52 and 60
  // bytes in all.
  PutU32(b, 36 + data);
  PutBytes(b, "WAVE");
  PutBytes(b, "fmt ");
  PutU32(b, 16);
  PutU16(b, 1);  // PCM
  PutU16(b, 1);  // mono
  PutU32(b, static_cast<unsigned long>(rate));
  PutU32(b, static_cast<unsigned long>(rate) * 2);
  PutU16(b, 2);
  PutU16(b, 16);
  PutBytes(b, "data");
  PutU32(b, data);
  // Negative samples go out as two's complement: -3000 is 0xF448, stored as 48 F4.
  for (short s : samples) PutU16(b, static_cast<unsigned short>(s));
  return b;
}
