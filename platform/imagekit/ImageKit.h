// The imaging kit's picture operations.
#pragma once

#include "../vcl/Graphics.h"
#include "../win/GlobalMemory.h"

// Reads a JPEG file into the bitmap with the given bits per pixel (24). Returns true on
// success. When the file cannot be read as a JPEG the bitmap is left as it was and the
// result is false; nothing is raised. `options` is reserved and passed as 0.
bool ReadJpegFile(const AnsiString& fileName, int bitsPerPixel, TBitmap* target, int options = 0);

TAZ_EXCEPTION_CLASS(EImageKitError, Exception);

// The picture of a bitmap as a 24-bit device-independent bitmap (BITMAPINFOHEADER, then
// bottom-up rows padded to 4 bytes) in a new global memory block, which the caller frees
// with GlobalFree. An empty bitmap raises EImageKitError.
HGLOBAL BitmapToDIB(const TBitmap* bitmap);
// A new block holding the DIB scaled to width x height with a smooth filter. When the
// scaling fails (no DIB in the block, a size below 1), the kit reports it itself in an
// error box and returns null. The given block stays the caller's.
HGLOBAL ScaleDIB(HGLOBAL dib, int width, int height);
// Replaces the bitmap's picture with the DIB's; a null block leaves the bitmap as it was.
void DIBToBitmap(HGLOBAL dib, TBitmap* target);
