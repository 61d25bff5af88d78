#include "platform/ui/Snapshot.h"

#include "platform/ui/View.h"

#include <QPainter>
#include <cmath>

namespace ui {

namespace {
// A depth, not a bool: a view drawing itself during a snapshot may take a
// snapshot of another one.
thread_local int snapshotDepth = 0;
// Only the outermost snapshot's choice counts while it renders (a view
// drawing itself may take a snapshot of another one).
thread_local SnapshotText textPaint = SnapshotText::Shown;
// The one view whose texts a snapshot draws (none: every view's), and
// whether the view drawing now is another one.
thread_local const View* onlyTextOf = nullptr;
thread_local bool otherViewDrawing = false;

struct SnapshotScope {
  explicit SnapshotScope(SnapshotText text) : saved(textPaint) {
    if (snapshotDepth++ == 0) textPaint = text;
  }
  ~SnapshotScope() {
    --snapshotDepth;
    textPaint = saved;
  }
  SnapshotText saved;
};
}  // namespace

bool isRenderingSnapshot() { return snapshotDepth > 0; }
bool isHidingTextInSnapshot() { return textPaint == SnapshotText::Hidden || otherViewDrawing; }
SnapshotText snapshotTextPaint() { return textPaint; }

QImage snapshot(View& view, qreal scale, bool opaqueWhite, SnapshotText text) {
  if (scale <= 0) scale = 1;
  view.layoutIfNeeded();
  const QRectF b = view.presentedBounds();
  const QSize px(std::max(1, int(std::ceil(b.width() * scale))), std::max(1, int(std::ceil(b.height() * scale))));
  QImage img(px, QImage::Format_ARGB32_Premultiplied);
  img.fill(opaqueWhite ? Qt::white : Qt::transparent);
  img.setDevicePixelRatio(scale);
  {
    SnapshotScope scope(text);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-b.x(), -b.y());
    view.renderInBounds(p);
  }
  return img;
}

QImage snapshotTextOf(View& view, const View& textOf, qreal scale, SnapshotText text) {
  const View* saved = onlyTextOf;
  onlyTextOf = &textOf;
  QImage img = snapshot(view, scale, true, text);
  onlyTextOf = saved;
  return img;
}

SnapshotDrawScope::SnapshotDrawScope(const View& drawing) : saved_(otherViewDrawing) {
  if (onlyTextOf && snapshotDepth > 0) otherViewDrawing = &drawing != onlyTextOf;
}
SnapshotDrawScope::~SnapshotDrawScope() { otherViewDrawing = saved_; }

}  // namespace ui
