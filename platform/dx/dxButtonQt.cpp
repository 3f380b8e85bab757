// The large button's face on the toolkit's painter (a shaded, rounded rectangle); the
// button's rules are in dxButton.cpp.
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "GraphicsQt.h"
#include "dxButtonBinding.h"

// The background fills the whole rectangle first and the rounded face covers all but the corners.
void PaintDxButtonFace(TCanvas* canvas, const TdxButtonFace& face)
{
  const int w = face.Width, h = face.Height;
  TCanvasPainter cp(canvas, face.Smooth);
  if (!cp.Active()) return;
  QPainter& p = cp.P();
  if (face.Pattern) {
    p.setBrushOrigin(face.PatternOrigin.x, face.PatternOrigin.y);
    p.fillRect(QRect(0, 0, w, h), ToQBrush(*face.Pattern->Handle()));
    // The origin also shifts gradients, so it goes back to zero before the shading is drawn.
    p.setBrushOrigin(0, 0);
  } else {
    p.fillRect(QRect(0, 0, w, h), ToQColor(face.Background));
  }

  const qreal radius = face.Radius;
  // A smoothed one-pixel line centred on a whole coordinate would blur over two pixels; the half
  // pixel puts it on pixel centres, for width 75 from 0.5 to 74.5.
  const qreal inset = face.Smooth ? 0.5 : 0.0;
  const QRectF outer(inset, inset, w - 1, h - 1);
  QLinearGradient shade(0, 0, 0, h);
  shade.setColorAt(0, ToQColor(face.Top));
  shade.setColorAt(1, ToQColor(face.Bottom));
  p.setPen(QPen(ToQColor(face.Frame), 1.0));
  p.setBrush(shade);
  p.drawRoundedRect(outer, radius, radius);
  // The inner frame measures w - 5 by h - 5, so at the smallest size allowed, 7, it is still 2
  // pixels across.
  if (face.Focused && w > 6 && h > 6) {
    QColor inner = ToQColor(face.Frame);
    inner.setAlpha(150);
    p.setPen(QPen(inner, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(2, 2, -2, -2), std::max(radius - 2, 1.0), std::max(radius - 2, 1.0));
  }
}
