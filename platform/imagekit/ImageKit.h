// The imaging kit's picture operations.
#pragma once

#include "../vcl/Graphics.h"

// Reads a JPEG file into the bitmap with the given bits per pixel (24). Returns true on
// success. When the file cannot be read as a JPEG the bitmap is left as it was and the
// result is false; nothing is raised. `options` is reserved and passed as 0.
bool ReadJpegFile(const AnsiString& fileName, int bitsPerPixel, TBitmap* target, int options = 0);
