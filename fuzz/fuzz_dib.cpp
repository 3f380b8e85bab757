// The bytes as a bitmap resource's DIB. A malformed one raises EInvalidGraphic and leaves
// the bitmap as it was; a good one gives a bitmap inside the decoder's size limits.
#include "FuzzUtil.h"
#include "Graphics.h"

namespace {
const char kName[] = "fuzz_dib";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TBitmap bmp;
  bmp.SetSize(2, 3);
  try {
    bmp.LoadFromDIB(data, size);
    fuzz::Count("loaded");
    fuzz::Check(bmp.Width() >= 1 && bmp.Width() <= 16384 && bmp.Height() >= 1 && bmp.Height() <= 16384,
                kName, "a loaded bitmap has a size inside the limits");
    fuzz::Check(bmp.PixelFormat() != pfDevice, kName, "a loaded bitmap records its depth");
    volatile TColor sink = bmp.GetPixel(0, 0) ^ bmp.GetPixel(bmp.Width() - 1, bmp.Height() - 1);
    (void)sink;
  } catch (const EInvalidGraphic&) {
    fuzz::Count("EInvalidGraphic");
    fuzz::Check(bmp.Width() == 2 && bmp.Height() == 3, kName, "a failed load leaves the bitmap as it was");
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  return 0;
}
