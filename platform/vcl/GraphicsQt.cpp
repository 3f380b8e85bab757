// The graphics on the toolkit: colours, the font behind a TFont and its metrics, a bitmap's
// pixels in a QImage of 32-bit RGB (the top byte unused), device contexts, and the drawing
// routines behind canvases and the Windows drawing functions, on QPainter. Drawing is aliased
// and follows the Windows pixel rules (see Graphics.h). The graphics classes' rules are in
// Graphics.cpp.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRawFont>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Fonts.h"
#include "ClassesComponent.h"
#include "GraphicsQt.h"

// ---- Colours and text -------------------------------------------------------------------------

QRgb ToQRgb(TColor color)
{
  if (color == clNone || color == clDefault) return qRgb(0, 0, 0);
  const std::int32_t c = ColorToRGB(color);
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQRgb(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }

namespace {

int gFontGeneration = 0;

struct TOs2 {
  bool Valid = false;
  int WinAscent = 0;
  int WinDescent = 0;
  int UnitsPerEm = 0;
};

// The OS/2 table's Windows ascent and descent of the font's family and style.
TOs2 Os2Of(const QFont& font)
{
  static auto& cache = *new std::map<QString, TOs2>();
  QFont probe(font);
  probe.setPixelSize(100);
  const QString key = probe.key();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TOs2 r;
  const QRawFont raw = QRawFont::fromFont(probe);
  if (raw.isValid()) {
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
      auto u16 = [&](int off) {
        return (static_cast<unsigned char>(os2[off]) << 8) | static_cast<unsigned char>(os2[off + 1]);
      };
      r.WinAscent = u16(74);
      r.WinDescent = u16(76);
      r.UnitsPerEm = static_cast<int>(raw.unitsPerEm());
      r.Valid = r.WinAscent + r.WinDescent > 0;
    }
  }
  cache[key] = r;
  return r;
}

}  // namespace

void FontsChanged() { ++gFontGeneration; }

TFontMetricsWin WinMetrics(const QFont& font)
{
  // The last font asked about and its metrics: text goes out line after line in one font,
  // and finding the font's table again costs more than a short line's drawing.
  struct TLast {
    std::optional<QFont> Font;
    int Generation = -1;
    TFontMetricsWin Metrics;
  };
  static auto& last = *new TLast();
  if (last.Font && last.Generation == gFontGeneration && *last.Font == font) return last.Metrics;
  TFontMetricsWin m;
  const TOs2 os2 = Os2Of(font);
  const int px = font.pixelSize();
  if (os2.Valid && px > 0) {
    m.Ascent = static_cast<int>(std::lround(static_cast<double>(os2.WinAscent) * px / os2.UnitsPerEm));
    m.Descent = static_cast<int>(std::lround(static_cast<double>(os2.WinDescent) * px / os2.UnitsPerEm));
  } else {
    const QFontMetrics fm(font);
    m.Ascent = fm.ascent();
    m.Descent = fm.descent();
  }
  last.Font = font;
  last.Generation = gFontGeneration;
  last.Metrics = m;
  return m;
}

int TextAdvance(const QFont& font, const QString& text)
{
  // Widths of the lines measured lately, by font and text. Measuring shapes the text, which
  // costs as much as drawing it, and screens draw the same strings at every repaint. Added
  // fonts may change what a face stands for, so they start the table afresh.
  struct TKey {
    QFont Font;
    QString Text;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& k) const { return qHash(k.Text, qHash(k.Font)); }
  };
  static auto& widths = *new std::unordered_map<TKey, int, THash>();
  static int generation = -1;
  if (generation != gFontGeneration || widths.size() >= 1024) {
    widths.clear();
    generation = gFontGeneration;
  }
  TKey key{font, text};
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  const int w = QFontMetrics(font).horizontalAdvance(text);
  widths.emplace(std::move(key), w);
  return w;
}

// ---- Fonts ----------------------------------------------------------------------------------------

const QFont& TFontCache::Of(const TFont& font)
{
  auto& cache = font.FCache;
  if (cache && cache->Generation == gFontGeneration) return cache->Font;
  QFont f;
  f.setFamily(FontFamilyFor(font.FName));
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setBold(font.FStyle.Contains(fsBold));
  f.setItalic(font.FStyle.Contains(fsItalic));
  f.setUnderline(font.FStyle.Contains(fsUnderline));
  f.setStrikeOut(font.FStyle.Contains(fsStrikeOut));
  if (font.FPitch == fpFixed) f.setFixedPitch(true);
  int px = 11;
  if (font.FHeight < 0) {
    px = -font.FHeight;
  } else if (font.FHeight > 0) {
    // A cell height: the em size is the part of the cell that the font's own ascent and
    // descent leave for the character.
    const TOs2 os2 = Os2Of(f);
    if (os2.Valid)
      px = static_cast<int>(std::lround(static_cast<double>(font.FHeight) * os2.UnitsPerEm / (os2.WinAscent + os2.WinDescent)));
    else
      px = font.FHeight;
  }
  f.setPixelSize(std::max(px, 1));
  if (!cache) cache.reset(new TFontCache());
  cache->Font = f;
  cache->Generation = gFontGeneration;
  return cache->Font;
}

// ---- Contexts ---------------------------------------------------------------------------------

namespace {

std::unordered_set<HDC__*>& LiveDCs()
{
  // Never freed: contexts may outlive the static objects.
  static auto* s = new std::unordered_set<HDC__*>();
  return *s;
}

std::unordered_set<HBRUSH__*>& LiveBrushes()
{
  static auto* s = new std::unordered_set<HBRUSH__*>();
  return *s;
}

}  // namespace

HDC__::HDC__()
{
  Font.setPixelSize(11);
  LiveDCs().insert(this);
}

HDC__::~HDC__() { LiveDCs().erase(this); }

bool IsLiveDC(HDC__* dc) { return dc && LiveDCs().count(dc) != 0; }
bool IsLiveBrush(HBRUSH__* brush) { return brush && LiveBrushes().count(brush) != 0; }

void RegisterBrush(HBRUSH__* brush, bool live)
{
  if (live)
    LiveBrushes().insert(brush);
  else
    LiveBrushes().erase(brush);
}

QRect HDC__::Bounds()
{
  QImage* t = Target();
  if (!t) return QRect();
  return t->rect().translated(-Origin());
}

QImage HDC__::Read(const QRect& rect)
{
  QImage out(std::max(rect.width(), 0), std::max(rect.height(), 0), QImage::Format_RGB32);
  out.fill(qRgb(0, 0, 0));
  QImage* t = Target();
  if (t && !out.isNull()) {
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), *t, rect.translated(Origin()));
  }
  return out;
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// A brush with a bitmap paints the bitmap whatever its style, as a pattern brush does.
bool IsClear(const HBRUSH__& b) { return b.Style == bsClear && !b.Pattern; }

}  // namespace

QBrush ToQBrush(const HBRUSH__& b)
{
  if (IsClear(b)) return QBrush(Qt::NoBrush);
  if (b.Pattern) return QBrush(*b.Pattern);
  const QColor c = ToQColor(b.Color);
  switch (b.Style) {
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
  }
}

namespace {

bool SimplePen(const TPenState& pen) { return pen.Width <= 1 && (pen.Style == psSolid || pen.Style == psInsideFrame); }

QPen ToQPen(const TPenState& pen)
{
  if (pen.Style == psClear) return QPen(Qt::NoPen);
  QPen p(ToQColor(pen.Color));
  p.setWidth(std::max(pen.Width, 1));
  if (pen.Width <= 1) p.setCosmetic(true);
  switch (pen.Style) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
  }
  p.setCapStyle(pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
  p.setJoinStyle(pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
  return p;
}

// The pixels of a line from a to b, without b, as Windows draws a one-pixel pen.
void LinePixels(QPoint a, QPoint b, QPolygon& out)
{
  int x0 = a.x(), y0 = a.y();
  const int x1 = b.x(), y1 = b.y();
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    out << QPoint(x0, y0);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void DrawSegments(TDCPainter& dp, const TPenState& pen, std::span<const TPoint> pts)
{
  if (pts.size() < 2 || pen.Style == psClear) return;
  QRect touched;
  for (const TPoint& p : pts) touched = touched.united(QRect(p.x, p.y, 1, 1));
  const int w = std::max(pen.Width, 1);
  dp.Touch(touched.adjusted(-w, -w, w, w));
  if (SimplePen(pen)) {
    QPolygon pixels;
    for (std::size_t i = 1; i < pts.size(); ++i)
      LinePixels(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y), pixels);
    dp.P().setPen(QPen(ToQColor(pen.Color), 1));
    dp.P().drawPoints(pixels);
    return;
  }
  QPolygon poly;
  for (const TPoint& p : pts) poly << QPoint(p.x, p.y);
  dp.P().setPen(ToQPen(pen));
  dp.P().setBrush(Qt::NoBrush);
  dp.P().drawPolyline(poly);
}

// The lines of DrawText: the text split at line ends (unless single-line), wrapped at words
// to the width, tabs expanded, with the position of a '&' prefix's underline.
struct TTextLine {
  QString Text;
  int Underline = -1;  // index of the character to underline
};

QString ExpandTabs(const QString& s, const QFont& font)
{
  if (!s.contains(QLatin1Char('\t'))) return s;
  const QFontMetrics fm(font);
  const int stop = std::max(1, 8 * fm.averageCharWidth());
  const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
  QString out;
  for (QChar c : s) {
    if (c != QLatin1Char('\t')) {
      out += c;
      continue;
    }
    const int x = fm.horizontalAdvance(out);
    const int next = (x / stop + 1) * stop;
    out += QString((next - x + space - 1) / space, QLatin1Char(' '));
  }
  return out;
}

std::vector<TTextLine> LayoutText(const QString& text, const QFont& font, int width, UINT format)
{
  // Prefix characters: "&&" is one '&', "&x" underlines x.
  QString plain;
  int underline = -1;
  if (format & DT_NOPREFIX) {
    plain = text;
  } else {
    for (int i = 0; i < text.size(); ++i) {
      if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
        ++i;
        if (text[i] != QLatin1Char('&')) underline = static_cast<int>(plain.size());
      } else if (text[i] == QLatin1Char('&')) {
        continue;
      }
      plain += text[i];
    }
  }
  std::vector<QString> paragraphs;
  if (format & DT_SINGLELINE) {
    QString s = plain;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    paragraphs.push_back(s);
  } else {
    QString cur;
    for (int i = 0; i < plain.size(); ++i) {
      const QChar c = plain[i];
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        paragraphs.push_back(cur);
        cur.clear();
        if (c == QLatin1Char('\r') && i + 1 < plain.size() && plain[i + 1] == QLatin1Char('\n')) ++i;
      } else {
        cur += c;
      }
    }
    paragraphs.push_back(cur);
  }
  std::vector<TTextLine> lines;
  int offset = 0;  // position of the paragraph in `plain`, for the underline
  for (const QString& para0 : paragraphs) {
    const QString para = (format & DT_EXPANDTABS) ? ExpandTabs(para0, font) : para0;
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0;
    if (!wrap || TextAdvance(font, para) <= width) {
      lines.push_back({para, -1});
    } else {
      // Greedy wrap at blanks; a word wider than the width stays whole on its own line.
      int start = 0;
      while (start < para.size()) {
        int end = start, lastBreak = -1;
        while (end < para.size()) {
          if (para[end] == QLatin1Char(' ')) lastBreak = end;
          if (TextAdvance(font, para.mid(start, end - start + 1)) > width && end > start) break;
          ++end;
        }
        if (end >= para.size()) {
          lines.push_back({para.mid(start), -1});
          break;
        }
        int cut = lastBreak > start ? lastBreak : end;
        if (lastBreak <= start) {
          // No blank to break at: the word runs on to the next blank.
          cut = static_cast<int>(para.indexOf(QLatin1Char(' '), end));
          if (cut < 0) cut = static_cast<int>(para.size());
        }
        lines.push_back({para.mid(start, cut - start), -1});
        start = cut;
        while (start < para.size() && para[start] == QLatin1Char(' ')) ++start;
      }
    }
    if (underline >= offset && underline < offset + para0.size() && !lines.empty() && !(format & DT_EXPANDTABS))
      lines.back().Underline = underline - offset;  // exact for unwrapped lines
    offset += static_cast<int>(para0.size()) + 1;
  }
  return lines;
}

}  // namespace

namespace gdi {

void FillRect(HDC__* dc, const TRect& rect, const HBRUSH__& brush)
{
  if (rect.Width() <= 0 || rect.Height() <= 0 || IsClear(brush)) return;
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  dp.P().fillRect(ToQRect(rect), ToQBrush(brush));
  dp.Touch(ToQRect(rect));
}

void FrameRect(HDC__* dc, const TRect& r, const HBRUSH__& brush)
{
  if (r.Width() <= 0 || r.Height() <= 0 || IsClear(brush)) return;
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  const QBrush b = ToQBrush(brush);
  dp.P().fillRect(QRect(r.Left, r.Top, r.Width(), 1), b);
  dp.P().fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), b);
  dp.P().fillRect(QRect(r.Left, r.Top, 1, r.Height()), b);
  dp.P().fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), b);
  dp.Touch(ToQRect(r));
}

void Rectangle(HDC__* dc, const TRect& r)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (dc->Pen.Style == psClear) {
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    FillRect(dc, TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), dc->Brush);
    return;
  }
  const int w = std::min({std::max(dc->Pen.Width, 1), (r.Width() + 1) / 2, (r.Height() + 1) / 2});
  FillRect(dc, TRect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w), dc->Brush);
  if (dc->Pen.Style == psSolid || dc->Pen.Style == psInsideFrame) {
    HBRUSH__ penBrush;
    penBrush.Color = dc->Pen.Color;
    for (int i = 0; i < w; ++i) FrameRect(dc, TRect(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i), penBrush);
    return;
  }
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  dp.P().setPen(ToQPen(dc->Pen));
  dp.P().setBrush(Qt::NoBrush);
  dp.P().drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  dp.Touch(ToQRect(r));
}

void Ellipse(HDC__* dc, const TRect& r)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  dp.P().setPen(ToQPen(dc->Pen));
  dp.P().setBrush(ToQBrush(dc->Brush));
  dp.P().drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  dp.Touch(ToQRect(r));
}

void RoundRect(HDC__* dc, const TRect& r, int rx, int ry)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  dp.P().setPen(ToQPen(dc->Pen));
  dp.P().setBrush(ToQBrush(dc->Brush));
  dp.P().drawRoundedRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), rx / 2.0, ry / 2.0);
  dp.Touch(ToQRect(r));
}

namespace {

// The smallest integer not below num / den, for den > 0.
std::int64_t CeilDiv(std::int64_t num, std::int64_t den) { return num >= 0 ? (num + den - 1) / den : -(-num / den); }

// Fills a polygon's inside with the brush as a device context does: a pixel is inside when
// its centre (the point x, y itself) lies inside by the alternate rule, or on a left or top
// edge; a pixel on a right or bottom edge is not, so polygons that share an edge paint it
// once. The toolkit's own fill samples at x + 0.5, y + 0.5 and leaves other pixels out.
void FillPolygon(QPainter& p, std::span<const TPoint> pts, const QBrush& brush)
{
  const std::size_t n = pts.size();
  int top = pts[0].y, bottom = pts[0].y;
  for (const TPoint& q : pts) {
    top = std::min(top, q.y);
    bottom = std::max(bottom, q.y);
  }
  // Rows outside the clip would paint nothing; a huge polygon costs only the rows shown.
  // Without a clip of its own the painter is clipped to its whole target.
  const QRect clip = p.hasClipping() || !p.device()
                         ? p.clipBoundingRect().toAlignedRect()
                         : p.transform().inverted().mapRect(QRect(0, 0, p.device()->width(), p.device()->height()));
  if (!clip.isEmpty()) {
    top = std::max(top, clip.top());
    bottom = std::min(bottom, clip.bottom() + 1);
  }
  std::vector<std::int64_t> xs;  // each crossing's first pixel at or right of it
  for (int y = top; y < bottom; ++y) {
    xs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const TPoint& a = pts[i];
      const TPoint& b = pts[(i + 1) % n];
      if (a.y == b.y) continue;
      // Each edge counts from its upper end down to, not including, its lower end.
      const TPoint& hi = a.y < b.y ? a : b;
      const TPoint& lo = a.y < b.y ? b : a;
      if (y < hi.y || y >= lo.y) continue;
      const std::int64_t num = static_cast<std::int64_t>(y - hi.y) * (lo.x - hi.x);
      xs.push_back(hi.x + CeilDiv(num, lo.y - hi.y));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const std::int64_t x0 = std::max<std::int64_t>(xs[k], INT_MIN / 2);
      const std::int64_t x1 = std::min<std::int64_t>(xs[k + 1], INT_MAX / 2);  // first pixel past the span
      if (x1 > x0) p.fillRect(QRect(static_cast<int>(x0), y, static_cast<int>(x1 - x0), 1), brush);
    }
  }
}

}  // namespace

void Polygon(HDC__* dc, std::span<const TPoint> points)
{
  if (points.size() < 2) return;
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  QRect touched;
  for (const TPoint& p : points) touched = touched.united(QRect(p.x, p.y, 1, 1));
  const int w = std::max(dc->Pen.Width, 1);
  dp.Touch(touched.adjusted(-w, -w, w, w));
  if (!IsClear(dc->Brush)) FillPolygon(dp.P(), points, ToQBrush(dc->Brush));
  // The outline goes all round, back to the first point.
  std::vector<TPoint> closed(points.begin(), points.end());
  closed.push_back(points.front());
  DrawSegments(dp, dc->Pen, closed);
}

void Polyline(HDC__* dc, std::span<const TPoint> points)
{
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  DrawSegments(dp, dc->Pen, points);
}

void LineTo(HDC__* dc, int x, int y)
{
  const TPoint pts[2] = {TPoint(dc->PenPos.x(), dc->PenPos.y()), TPoint(x, y)};
  dc->PenPos = QPoint(x, y);
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  DrawSegments(dp, dc->Pen, pts);
}

namespace {

// `width` is the line's advance when the caller has measured it already (shaping the text
// is most of the cost of drawing it), or -1.
void DrawLine(TDCPainter& dp, HDC__* dc, int x, int y, const TTextLine& line, const TFontMetricsWin& m,
              int width = -1)
{
  const int w = width >= 0 ? width : TextAdvance(dc->Font, line.Text);
  if (dc->BkMode == OPAQUE) dp.P().fillRect(QRect(x, y, w, m.Height()), ToQColor(dc->BkColor));
  dp.P().setFont(dc->Font);
  dp.P().setPen(ToQColor(dc->TextColor));
  dp.P().drawText(QPoint(x, y + m.Ascent), line.Text);
  if (line.Underline >= 0 && line.Underline < line.Text.size()) {
    const int ux = x + TextAdvance(dc->Font, line.Text.left(line.Underline));
    const int uw = TextAdvance(dc->Font, line.Text.mid(line.Underline, 1));
    dp.P().fillRect(QRect(ux, y + m.Ascent + 1, std::max(uw, 1), 1), ToQColor(dc->TextColor));
  }
  dp.Touch(QRect(x, y, w, m.Height()));
}

}  // namespace

void TextOut(HDC__* dc, int x, int y, const AnsiString& text)
{
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  DrawLine(dp, dc, x, y, {ToQString(text), -1}, WinMetrics(dc->Font));
}

void TextRect(HDC__* dc, const TRect& rect, int x, int y, const AnsiString& text, bool opaque)
{
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  const QRect clip = ToQRect(rect);
  if (opaque) {
    dp.P().fillRect(clip, ToQBrush(dc->Brush));
    dp.Touch(clip);
  }
  dp.P().setClipRect(clip, Qt::IntersectClip);
  DrawLine(dp, dc, x, y, {ToQString(text), -1}, WinMetrics(dc->Font));
}

int DrawText(HDC__* dc, const AnsiString& text, TRect& rect, UINT format)
{
  const QFont& font = dc->Font;
  const TFontMetricsWin m = WinMetrics(font);
  const std::vector<TTextLine> lines = LayoutText(ToQString(text), font, rect.Width(), format);
  const int lineHeight = m.Height();
  const int total = lineHeight * static_cast<int>(lines.size());
  // Each line is measured once, for the bounds and for its place.
  std::vector<int> widths;
  widths.reserve(lines.size());
  int maxWidth = 0;
  for (const TTextLine& l : lines) {
    widths.push_back(TextAdvance(font, l.Text));
    maxWidth = std::max(maxWidth, widths.back());
  }

  if (format & DT_CALCRECT) {
    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK))
      rect.Right = rect.Left + maxWidth;
    else
      rect.Right = std::max(rect.Right, rect.Left + maxWidth);
    rect.Bottom = rect.Top + total;
    return total;
  }

  int y = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect.Top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect.Bottom - lineHeight;
  }
  {
    TDCPainter dp(dc);
    if (dp.Active()) {
      if (!(format & DT_NOCLIP)) dp.P().setClipRect(ToQRect(rect), Qt::IntersectClip);
      int ly = y;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const TTextLine& l = lines[i];
        const int w = widths[i];
        int x = rect.Left;
        if (format & DT_CENTER)
          x = rect.Left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
          x = rect.Right - w;
        DrawLine(dp, dc, x, ly, l, m, w);
        ly += lineHeight;
      }
    }
  }
  if (format & (DT_VCENTER | DT_BOTTOM)) return y - rect.Top + total;
  return total;
}

TColor GetPixel(HDC__* dc, int x, int y)
{
  if (!dc->Bounds().contains(x, y)) return clNone;
  const QImage px = dc->Read(QRect(x, y, 1, 1));
  return FromQRgb(px.pixel(0, 0));
}

void SetPixel(HDC__* dc, int x, int y, TColor color)
{
  TDCPainter dp(dc);
  if (!dp.Active()) return;
  dp.P().setCompositionMode(QPainter::CompositionMode_Source);
  dp.P().fillRect(QRect(x, y, 1, 1), ToQColor(color));
  dp.Touch(QRect(x, y, 1, 1));
}

bool StretchBlt(HDC__* dst, const TRect& dest, HDC__* src, const TRect& source, DWORD rop)
{
  if (!dst || dest.Width() == 0 || dest.Height() == 0) return false;
  const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
  if (needsSource && !src) return false;

  QRect destRect = ToQRect(dest).normalized();
  QImage img;
  if (needsSource) {
    // Only the part of the source inside its context is copied; the rest of the destination
    // is left alone.
    const QRect want = ToQRect(source).normalized();
    const QRect have = want.intersected(src->Bounds());
    if (have.isEmpty()) return true;
    const double sx = static_cast<double>(destRect.width()) / want.width();
    const double sy = static_cast<double>(destRect.height()) / want.height();
    destRect = QRect(destRect.left() + static_cast<int>(std::lround((have.left() - want.left()) * sx)),
                     destRect.top() + static_cast<int>(std::lround((have.top() - want.top()) * sy)),
                     std::max(1, static_cast<int>(std::lround(have.width() * sx))),
                     std::max(1, static_cast<int>(std::lround(have.height() * sy))));
    // A bitmap's context shows its own pixels: a straight copy from another picture needs
    // no copy of the source first (a screen's off-screen picture is blitted at every paint).
    const QImage* pixels = dynamic_cast<TBitmapDC*>(src) ? src->Target() : nullptr;
    if (rop == SRCCOPY && pixels && pixels->format() == QImage::Format_RGB32 && pixels != dst->Target() &&
        have.size() == destRect.size()) {
      TDCPainter dp(dst);
      if (!dp.Active()) return false;
      dp.P().setCompositionMode(QPainter::CompositionMode_Source);
      dp.P().drawImage(destRect.topLeft(), *pixels, have.translated(src->Origin()));
      dp.Touch(destRect);
      return true;
    }
    img = src->Read(have);
    if (img.size() != destRect.size()) img = img.scaled(destRect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }

  if (rop == SRCCOPY) {
    TDCPainter dp(dst);
    if (!dp.Active()) return false;
    dp.P().setCompositionMode(QPainter::CompositionMode_Source);
    dp.P().drawImage(destRect.topLeft(), img);
    dp.Touch(destRect);
    return true;
  }

  // The other operations combine the pixels one by one on the target.
  QImage* target = dst->Target();
  if (!target) return false;
  if (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32_Premultiplied &&
      target->format() != QImage::Format_ARGB32)
    *target = target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRect area = destRect.intersected(dst->Bounds());
  const QPoint o = dst->Origin();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(target->scanLine(y + o.y()));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb d = line[x + o.x()] | 0xFF000000u;
      const QRgb s = needsSource ? (img.pixel(x - destRect.left(), y - destRect.top()) | 0xFF000000u) : 0xFF000000u;
      QRgb r = d;
      switch (rop) {
        case SRCPAINT: r = d | s; break;
        case SRCAND: r = d & s; break;
        case SRCINVERT: r = (d ^ s) | 0xFF000000u; break;
        case NOTSRCCOPY: r = (~s) | 0xFF000000u; break;
        case DSTINVERT: r = (~d) | 0xFF000000u; break;
        case BLACKNESS: r = 0xFF000000u; break;
        case WHITENESS: r = 0xFFFFFFFFu; break;
        default: r = s; break;
      }
      line[x + o.x()] = r;
    }
  }
  dst->Changed(area);
  return true;
}

void DrawImage(HDC__* dst, const TRect& dest, const QImage& image, bool smooth, std::optional<QRgb> key)
{
  if (!dst || image.isNull() || dest.Width() <= 0 || dest.Height() <= 0) return;
  QImage img = image;
  if (key) {
    img = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb k = *key & 0x00FFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0x00FFFFFFu) == k) line[x] = 0;
    }
  }
  const QRect r = ToQRect(dest);
  if (img.size() != r.size())
    img = img.scaled(r.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  TDCPainter dp(dst);
  if (!dp.Active()) return;
  dp.P().drawImage(r.topLeft(), img);
  dp.Touch(r);
}

}  // namespace gdi

// ---- What the graphics classes ask of the binding -------------------------------------------------

void TBindingFree::operator()(TFontCache* p) const { delete p; }
void TBindingFree::operator()(TBitmapPixels* p) const { delete p; }
void TBindingFree::operator()(HDC__* p) const { delete p; }

int TextWidthOf(const TFont& font, const AnsiString& text) { return TextAdvance(ToQFont(font), ToQString(text)); }
int TextHeightOf(const TFont& font) { return WinMetrics(ToQFont(font)).Height(); }

namespace {

QImage NewImage(int w, int h)
{
  if (w <= 0 || h <= 0) return QImage();
  QImage img(w, h, QImage::Format_RGB32);
  if (img.isNull()) throw EOutOfMemory("Out of memory");
  return img;
}

}  // namespace

TBitmapPixels* NewPixels() { return new TBitmapPixels(); }
int PixelsWidth(const TBitmapPixels& pixels) { return pixels.width(); }
int PixelsHeight(const TBitmapPixels& pixels) { return pixels.height(); }
void AssignPixels(TBitmapPixels& to, const TBitmapPixels& from) { to = from; }

void ResizePixels(TBitmapPixels& pixels, int w, int h)
{
  QImage img = NewImage(w, h);
  if (!img.isNull()) {
    img.fill(qRgb(255, 255, 255));
    const int cw = std::min(w, pixels.width()), ch = std::min(h, pixels.height());
    for (int y = 0; y < ch; ++y)
      std::memcpy(img.scanLine(y), pixels.constScanLine(y), static_cast<std::size_t>(cw) * sizeof(QRgb));
  }
  pixels = img;
}

void PreparePixels(TBitmapPixels& pixels, int w, int h)
{
  if (pixels.width() != w || pixels.height() != h || pixels.format() != QImage::Format_RGB32 || !pixels.isDetached())
    pixels = NewImage(w, h);
}

std::uint32_t* PixelRow(TBitmapPixels& pixels, int y) { return reinterpret_cast<std::uint32_t*>(pixels.scanLine(y)); }
TColor PixelAt(const TBitmapPixels& pixels, int x, int y) { return FromQRgb(pixels.pixel(x, y)); }
void SetPixelAt(TBitmapPixels& pixels, int x, int y, TColor color) { pixels.setPixel(x, y, ToQRgb(color)); }

std::shared_ptr<const TBitmapPixels> PatternOf(const TBitmap& bitmap)
{
  if (bitmap.Empty()) return nullptr;
  return std::make_shared<const TBitmapPixels>(BitmapImage(bitmap));
}

void DrawPixels(HDC__* dc, const TRect& dest, const TBitmapPixels& pixels, bool smooth, std::optional<TColor> key)
{
  std::optional<QRgb> rgb;
  if (key) rgb = ToQRgb(*key);
  gdi::DrawImage(dc, dest, pixels, smooth, rgb);
}

QImage* TBitmapDC::Target()
{
  QImage& img = BitmapImage(*Bitmap);
  return img.isNull() ? nullptr : &img;
}

namespace {

struct TOwnBitmapDC : TBitmapDC {
  TOwnBitmapDC(TBitmap* bitmap, std::function<void()> changed) : TBitmapDC(bitmap), OnChanged(std::move(changed)) {}
  std::function<void()> OnChanged;
  void Changed(const QRect&) override
  {
    if (OnChanged) OnChanged();
  }
};

}  // namespace

HDC__* NewBitmapDC(TBitmap* bitmap, std::function<void()> changed) { return new TOwnBitmapDC(bitmap, std::move(changed)); }

void TBitmapPixels::Set(TBitmap& bitmap, const QImage& image)
{
  *bitmap.FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
  bitmap.Changed();
}

namespace gdi {

void SelectObjects(HDC__* dc, const TFont& font, const TPen& pen, const TBrush& brush)
{
  dc->Font = ToQFont(font);
  dc->TextColor = font.Color();
  dc->Pen = TPenState{pen.Color(), pen.Width(), pen.Style()};
  dc->Brush = *brush.Handle();
  dc->Brush.Created = false;
  dc->BkMode = brush.Style() == bsSolid ? OPAQUE : TRANSPARENT;
  dc->BkColor = brush.Color();
}

TPoint PenPos(HDC__* dc) { return TPoint(dc->PenPos.x(), dc->PenPos.y()); }
void MoveTo(HDC__* dc, int x, int y) { dc->PenPos = QPoint(x, y); }

TRect Bounds(HDC__* dc)
{
  const QRect r = dc->Bounds();
  return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

}  // namespace gdi
