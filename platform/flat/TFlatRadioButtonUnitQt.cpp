// The flat radio button's mark on the toolkit's painter; the button's rules are in
// TFlatRadioButtonUnit.cpp.
#include <QPainter>

#include "GraphicsQt.h"
#include "TFlatRadioButtonBinding.h"

void PaintRadioMark(TCanvas* canvas, const TRect& mark, TColor border, TColor fill, std::optional<TColor> dot)
{
  TCanvasPainter cp(canvas, true);
  if (!cp.Active()) return;
  QPainter& p = cp.P();
  const double size = mark.Width();
  p.setPen(QPen(ToQColor(border), 1.0));
  p.setBrush(ToQColor(fill));
  p.drawEllipse(QRectF(mark.Left + 0.5, mark.Top + 0.5, size - 1, size - 1));
  if (!dot) return;
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(*dot));
  const double cx = mark.Left + size / 2.0, cy = mark.Top + size / 2.0;
  p.drawEllipse(QRectF(cx - 2.5, cy - 2.5, 5.0, 5.0));
}
