#include "platform/ui/Snapshot.h"

#include "platform/ui/View.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace ui {

namespace {
// A depth, not a bool: a view drawing itself during a snapshot may take a
// snapshot of another one.
thread_local int snapshotDepth = 0;

struct SnapshotScope {
  SnapshotScope() { ++snapshotDepth; }
  ~SnapshotScope() { --snapshotDepth; }
};
}  // namespace

bool isRenderingSnapshot() { return snapshotDepth > 0; }

QImage snapshot(View& view, qreal scale, bool opaqueWhite) {
  if (scale <= 0) scale = 1;
  view.layoutIfNeeded();
  const QRectF b = view.presentedBounds();
  const QSize px(std::max(1, int(std::ceil(b.width() * scale))), std::max(1, int(std::ceil(b.height() * scale))));
  QImage img(px, QImage::Format_ARGB32_Premultiplied);
  img.fill(opaqueWhite ? Qt::white : Qt::transparent);
  img.setDevicePixelRatio(scale);
  {
    SnapshotScope scope;
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-b.x(), -b.y());
    view.renderInBounds(p);
  }
  return img;
}

bool saveSnapshot(View& view, const QString& path, qreal scale) {
  const QImage img = snapshot(view, scale, true);
  QDir().mkpath(QFileInfo(path).absolutePath());
  return img.save(path, "PNG");
}

}  // namespace ui
