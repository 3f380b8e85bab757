// JPEG pictures as a graphic class: what a window stores as its picture and draws.
#pragma once

#include <cstddef>
#include <memory>

#include "Graphics.h"

class TStream;

// A JPEG picture, decoded when it is loaded and drawn as its bitmap. TPicture takes ".jpg"
// and ".jpeg" files as this class. A file or stream that is not a readable JPEG raises
// EInvalidGraphic "JPEG error" and leaves the picture as it was.
class TJPEGImage : public TGraphic {
public:
  TJPEGImage();
  ~TJPEGImage() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas* canvas, const TRect& rect) const override;
  void LoadFromFile(const AnsiString& fileName) override;
  // Reads the rest of the stream as a JPEG file.
  void LoadFromStream(TStream* stream);
  void LoadFromData(const void* data, std::size_t size);

  // The decoded picture.
  const TBitmap* Bitmap() const { return FBitmap.get(); }

private:
  std::unique_ptr<TBitmap> FBitmap = std::make_unique<TBitmap>();
};
