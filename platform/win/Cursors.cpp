// Cursors: Windows cursor files read by our own decoder (so a malformed file can never make it
// read past its bytes), system cursors mapped onto Qt's shapes, and window-class cursors kept
// by the widget layer.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "CursorHandle.h"
#include "FilePaths.h"

namespace {

constexpr std::size_t kMaxFileSize = 4u << 20;
constexpr int kMaxSide = 256;        // what a directory entry can describe
constexpr int kStandardSize = 32;    // the size Windows shows cursors at
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kDirSize = 6;

struct TBytes {
  const unsigned char* P;
  std::size_t Size;

  bool Has(std::size_t off, std::size_t n) const { return off <= Size && n <= Size - off; }
  std::uint16_t U16(std::size_t off) const { return static_cast<std::uint16_t>(P[off] | (P[off + 1] << 8)); }
  std::uint32_t U32(std::size_t off) const
  {
    return static_cast<std::uint32_t>(P[off]) | (static_cast<std::uint32_t>(P[off + 1]) << 8) |
           (static_cast<std::uint32_t>(P[off + 2]) << 16) | (static_cast<std::uint32_t>(P[off + 3]) << 24);
  }
  std::int32_t I32(std::size_t off) const { return static_cast<std::int32_t>(U32(off)); }
};

bool IsPng(const TBytes& b)
{
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.Has(0, 8) && std::equal(sig, sig + 8, b.P);
}

bool DecodePng(const TBytes& b, QImage& out)
{
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(b.P), static_cast<qsizetype>(b.Size));
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  // Checked before decoding: the header alone could ask for a huge image.
  if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kMaxSide ||
      size.height() > kMaxSide)
    return false;
  QImage img = reader.read();
  if (img.isNull() || img.size() != size) return false;
  out = img.convertToFormat(QImage::Format_ARGB32);
  return !out.isNull();
}

// A DIB as cursor and icon files hold it: the header's height counts the colour image and
// the 1-bit AND mask below it; both are stored bottom-up, rows padded to 32 bits.
bool DecodeDib(const TBytes& b, QImage& out)
{
  if (!b.Has(0, 40)) return false;
  const std::uint32_t headerSize = b.U32(0);
  if (headerSize < 40 || !b.Has(0, headerSize)) return false;
  const std::int32_t width = b.I32(4);
  const std::int32_t doubleHeight = b.I32(8);
  const int bits = b.U16(14);
  const std::uint32_t compression = b.U32(16);
  const std::uint32_t colorsUsed = b.U32(32);
  if (width < 1 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide) return false;
  if (compression != 0) return false;  // only uncompressed RGB images occur in cursors
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const int height = doubleHeight / 2;

  // Up to 8 bits the pixels index a colour table; deeper images may still carry one (a hint
  // for palette displays) that the pixels follow.
  std::size_t paletteCount = colorsUsed;
  if (bits <= 8) {
    const std::size_t most = std::size_t{1} << bits;
    if (colorsUsed > most) return false;
    if (!colorsUsed) paletteCount = most;
  } else if (colorsUsed > 256) {
    return false;
  }
  const std::size_t paletteOffset = headerSize;
  const std::size_t xorOffset = paletteOffset + 4 * paletteCount;
  const std::size_t xorStride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
  const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t andOffset = xorOffset + xorStride * static_cast<std::size_t>(height);
  if (!b.Has(paletteOffset, 4 * paletteCount) || !b.Has(xorOffset, xorStride * static_cast<std::size_t>(height)) ||
      !b.Has(andOffset, andStride * static_cast<std::size_t>(height)))
    return false;

  auto paletteColor = [&](std::size_t index) -> QRgb {
    if (index >= paletteCount) return qRgb(0, 0, 0);  // an index past a short table
    const std::size_t o = paletteOffset + 4 * index;
    return qRgb(b.P[o + 2], b.P[o + 1], b.P[o]);
  };

  QImage img(width, height, QImage::Format_ARGB32);
  if (img.isNull()) return false;
  bool anyAlpha = false;
  for (int row = 0; row < height; ++row) {
    const unsigned char* px = b.P + xorOffset + xorStride * static_cast<std::size_t>(row);
    const unsigned char* mask = b.P + andOffset + andStride * static_cast<std::size_t>(row);
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(height - 1 - row));
    for (int x = 0; x < width; ++x) {
      QRgb c;
      int alpha = -1;  // from the AND mask unless the image has its own
      switch (bits) {
        case 1: c = paletteColor((px[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: c = paletteColor((px[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
        case 8: c = paletteColor(px[x]); break;
        case 16: {
          const unsigned v = static_cast<unsigned>(px[2 * x] | (px[2 * x + 1] << 8));
          c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        case 24: c = qRgb(px[3 * x + 2], px[3 * x + 1], px[3 * x]); break;
        default:
          c = qRgb(px[4 * x + 2], px[4 * x + 1], px[4 * x]);
          alpha = px[4 * x + 3];
          if (alpha) anyAlpha = true;
          break;
      }
      const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
      if (alpha >= 0) {
        // The image's own alpha; the mask decides instead when the alpha is all zero (below).
        line[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
      } else if (!masked) {
        line[x] = c | 0xFF000000u;
      } else if ((c & 0x00FFFFFFu) == 0) {
        line[x] = qRgba(0, 0, 0, 0);
      } else {
        // Windows inverts the screen under these pixels; black shows the same shape.
        line[x] = qRgba(0, 0, 0, 255);
      }
    }
  }
  // A 32-bit image whose alpha is all zero is an old-style one: the AND mask gives the shape.
  if (bits == 32 && !anyAlpha) {
    for (int row = 0; row < height; ++row) {
      const unsigned char* mask = b.P + andOffset + andStride * static_cast<std::size_t>(row);
      QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(height - 1 - row));
      for (int x = 0; x < width; ++x) {
        const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
        const QRgb c = line[x] & 0x00FFFFFFu;
        line[x] = !masked ? (c | 0xFF000000u) : (c == 0 ? 0u : 0xFF000000u);
      }
    }
  }
  out = img;
  return true;
}

bool DecodeImage(const TBytes& b, QImage& out) { return IsPng(b) ? DecodePng(b, out) : DecodeDib(b, out); }

// Colour depth of an entry's image, for choosing between entries of one size.
int DepthOf(const TBytes& b)
{
  if (IsPng(b)) return 32;
  return b.Has(0, 16) ? b.U16(14) : 0;
}

}  // namespace

bool DecodeCursorFile(const unsigned char* data, std::size_t size, QImage& image, int& hotX, int& hotY)
{
  if (!data) return false;
  const TBytes file{data, size};
  if (!file.Has(0, kDirSize) || file.U16(0) != 0) return false;
  const unsigned type = file.U16(2);
  const std::size_t count = file.U16(4);
  if ((type != 1 && type != 2) || count == 0) return false;
  const std::size_t dirEnd = kDirSize + kEntrySize * count;
  if (!file.Has(0, dirEnd)) return false;

  struct TEntry {
    int Side;
    int HotX, HotY;
    TBytes Image;
    int Depth;
  };
  std::vector<TEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = kDirSize + kEntrySize * i;
    const int w = file.P[e] ? file.P[e] : 256;
    const int h = file.P[e + 1] ? file.P[e + 1] : 256;
    const std::size_t bytes = file.U32(e + 8);
    const std::size_t offset = file.U32(e + 12);
    // A directory that points outside the file, or into itself, is not a cursor file.
    if (bytes == 0 || offset < dirEnd || !file.Has(offset, bytes)) return false;
    const TBytes img{data + offset, bytes};
    entries.push_back({std::max(w, h), file.U16(e + 4), file.U16(e + 6), img, DepthOf(img)});
  }

  // The image nearest the standard size (the bigger of two equally near), then the deepest.
  auto better = [](const TEntry& a, const TEntry& b) {
    const int da = std::abs(a.Side - kStandardSize), db = std::abs(b.Side - kStandardSize);
    if (da != db) return da < db;
    if (a.Side != b.Side) return a.Side > b.Side;
    return a.Depth > b.Depth;
  };
  const TEntry& best = *std::min_element(entries.begin(), entries.end(), better);

  QImage img;
  if (!DecodeImage(best.Image, img)) return false;
  if (type == 2) {
    hotX = std::clamp(best.HotX, 0, img.width() - 1);
    hotY = std::clamp(best.HotY, 0, img.height() - 1);
  } else {
    hotX = img.width() / 2;
    hotY = img.height() / 2;
  }
  image = img;
  return true;
}

namespace {

struct TCursors {
  std::set<HICON__*> Owned;                       // from LoadCursorFromFileA
  std::map<int, std::unique_ptr<HICON__>> System;  // shared, never freed
  TClassCursorHandler ClassCursor;
};

TCursors& Cursors()
{
  static TCursors c;
  return c;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes)
{
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) return false;
  std::ifstream f(path, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f) || bytes.empty();
}

bool ShapeOf(unsigned id, Qt::CursorShape& shape)
{
  static const std::map<unsigned, Qt::CursorShape> shapes = {
      {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},    {32651, Qt::WhatsThisCursor},
  };
  const auto it = shapes.find(id);
  if (it == shapes.end()) return false;
  shape = it->second;
  return true;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
  if (instance || !name || !IS_INTRESOURCE(name)) return nullptr;
  const unsigned id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
  Qt::CursorShape shape;
  if (!ShapeOf(id, shape)) return nullptr;
  TCursors& c = Cursors();
  auto& slot = c.System[static_cast<int>(id)];
  if (!slot) {
    slot = std::make_unique<HICON__>();
    slot->Cursor = QCursor(shape);
    slot->Shared = true;
  }
  return slot.get();
}

HCURSOR LoadCursorFromFileA(LPCSTR fileName)
{
  if (!fileName || !*fileName) return nullptr;
  // A cursor's image is a pixmap, which only exists with the application object.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(MapPath(fileName), bytes)) return nullptr;
  QImage image;
  int hotX = 0, hotY = 0;
  if (!DecodeCursorFile(bytes.data(), bytes.size(), image, hotX, hotY)) return nullptr;
  auto handle = std::make_unique<HICON__>();
  handle->Cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
  handle->HotX = hotX;
  handle->HotY = hotY;
  TCursors& c = Cursors();
  c.Owned.insert(handle.get());
  return handle.release();
}

BOOL DestroyCursor(HCURSOR cursor)
{
  if (!cursor) return FALSE;
  TCursors& c = Cursors();
  if (c.Owned.erase(cursor)) {
    delete cursor;
    return TRUE;
  }
  for (const auto& [id, shared] : c.System)
    if (shared.get() == cursor) return TRUE;
  return FALSE;  // not a cursor of ours, or destroyed already
}

void SetClassCursorHandler(TClassCursorHandler handler)
{
  TCursors& c = Cursors();
  c.ClassCursor = std::move(handler);
}

ULONG_PTR SetClassLongA(HWND wnd, int index, LONG_PTR value)
{
  if (index != GCL_HCURSOR) return 0;
  const TClassCursorHandler handler = Cursors().ClassCursor;
  if (!handler) return 0;
  return reinterpret_cast<ULONG_PTR>(handler(wnd, reinterpret_cast<HCURSOR>(value)));
}
