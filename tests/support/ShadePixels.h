#pragma once
// Whether a guide's dark overlay is darkened alike everywhere outside its
// pictures (the spotlight, its ring, the tip): two dark views sharing an edge
// inside a pixel each cover part of it and leave a lighter line there.
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cmath>
#include <memory>
#include <vector>

namespace shade_pixels {

struct Seams {
  int count = 0;
  QPoint first{-1, -1};
  int firstAlpha = 0;
};

// Drawn alone at `scale` (the overlay's own alpha, nothing behind it), every
// pixel of `overlay` but its pictures' (and a pixel around each, where their
// own edges are drawn) has the alpha `alpha`, within rounding.
inline Seams in(ui::View& overlay, qreal scale, qreal alpha) {
  const QImage image = ui::snapshot(overlay, scale);
  std::vector<QRect> skip;
  for (const auto& v : overlay.subviews())
    if (std::dynamic_pointer_cast<ui::ImageView>(v)) {
      const QRectF f = v->frame();
      skip.push_back(QRectF(f.topLeft() * scale, f.size() * scale).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
  const int expected = int(std::lround(alpha * 255));
  Seams out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      bool skipped = false;
      for (const QRect& r : skip) skipped = skipped || r.contains(x, y);
      if (skipped || std::abs(qAlpha(image.pixel(x, y)) - expected) <= 3) continue;
      if (!out.count++) {
        out.first = QPoint(x, y);
        out.firstAlpha = qAlpha(image.pixel(x, y));
      }
    }
  return out;
}

}  // namespace shade_pixels
