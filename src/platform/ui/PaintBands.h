#pragma once
// Painting in bands of device rows (the view layer's own helper, for View and
// Image).
//
// Qt's raster engine hands a fill of more than about a hundred spans (rows of
// a rectangle, pieces of rows of a rounded or antialiased shape, rows of a
// scaled picture) to its worker threads and waits for them; waking them costs
// far more than a panel's fill, and more again on a busy machine. Such a fill
// is painted in bands of a few dozen device rows instead, each clipped to its
// band: the pixels are the same (clipping on whole device rows does not change
// what a pixel is painted with), without the threads.
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace ui::paint {

constexpr int kBandRows = 24;

// The area of the paint in progress, in device pixels (views skip what lies
// outside it); everything when no paint is in progress.
QRectF passArea();

// Runs `fill` once for each band of the device rows `rect` (painter
// coordinates) covers within the paint's area, clipped to the band; once,
// unclipped, when the rows are few or the painter is not upright.
template <class Fill>
void inBands(QPainter& p, const QRectF& rect, Fill&& fill) {
  const QTransform& dev = p.deviceTransform();
  const QRectF area = dev.mapRect(rect).adjusted(-1, -1, 1, 1) & passArea();
  if (area.isEmpty()) return;
  const int top = int(std::floor(area.top())), bottom = int(std::ceil(area.bottom()));
  if (bottom - top <= kBandRows || dev.type() > QTransform::TxScale) {
    fill();
    return;
  }
  bool invertible = false;
  const QTransform back = dev.inverted(&invertible);
  if (!invertible) return;
  for (int y = top; y < bottom; y += kBandRows) {
    const QRectF band(area.left(), y, area.width(), std::min(kBandRows, bottom - y));
    p.save();
    p.setClipRect(back.mapRect(band), Qt::IntersectClip);
    fill();
    p.restore();
  }
}

}  // namespace ui::paint
