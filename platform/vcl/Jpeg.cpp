/*
 * Keeps a JPEG as an already decoded bitmap, which answers for its size and emptiness and does the
 * drawing. Loading passes from file to stream to a block of memory, where LoadJpegPixels fills the
 * bitmap and Changed follows.
 */
#include "Jpeg.h"

#include <string>

#include "Classes.h"
#include "GraphicsBinding.h"

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return FBitmap->Width(); }
int TJPEGImage::Height() const { return FBitmap->Height(); }
bool TJPEGImage::Empty() const { return FBitmap->Empty(); }

// A JPEG picture has the size it was saved with.
void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::Assign(const TPersistent* source)
{
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
    if (jpeg != this) {
      FBitmap->Assign(jpeg->FBitmap.get());
      Changed();
    }
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) const { FBitmap->Draw(canvas, rect); }

void TJPEGImage::LoadFromData(const void* data, std::size_t size)
{
  // Throws EInvalidGraphic before it touches the bitmap when the data does not decode, so the old
  // picture stays and Changed is not reached.
  LoadJpegPixels(*FBitmap, data, size);
  FBitmap->SetPixelFormat(pf24bit);
  Changed();
}

void TJPEGImage::LoadFromStream(TStream* stream)
{
  const Int64 left = stream->Size() - stream->Position();
  std::string bytes(static_cast<std::size_t>(left > 0 ? left : 0), '\0');
  // With nothing left to read, the empty block still goes to the decoder, which refuses it.
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  LoadFromData(bytes.data(), bytes.size());
}

void TJPEGImage::LoadFromFile(const AnsiString& fileName)
{
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}
