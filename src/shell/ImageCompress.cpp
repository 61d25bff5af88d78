/*
 * Both operations render through drawn, which refuses any size under 1 point on either side and
 * logs when the result is null. A null source, or one with no width, is sent there with an empty
 * size, so the caller gets a null image and the log line.
 */
#include "shell/ImageCompress.h"

#include "platform/core/Log.h"

#include <QPainter>

namespace {
ui::Image drawn(const QSizeF& size, const std::function<void(QPainter&)>& draw) {
  ui::Image image;
  if (size.width() >= 1 && size.height() >= 1) image = ui::Image::render(size, false, 1.0, draw);
  if (image.isNull()) platform::log(QStringLiteral("scale image fail"));
  return image;
}
}  // namespace

ui::Image ImageCompress::imageCompressForSize(const ui::Image& source, const QSizeF& target) {
  if (source.isNull()) return drawn(QSizeF(), {});
  const QSizeF size = source.size();
  QRectF rect(QPointF(0, 0), target);
  // Aspect fill: the larger factor wins. For example, a 200x100 source and a 100x100 target give
  // factors 0.5 and 1, so the factor is 1 and the scaled size is 200x100. Because the height
  // factor is larger, x becomes (100-200)/2 = -50 and the sides are cut evenly.
  if (size != target && size.width() > 0 && size.height() > 0) {
    const qreal widthFactor = target.width() / size.width();
    const qreal heightFactor = target.height() / size.height();
    const qreal factor = std::max(widthFactor, heightFactor);
    const QSizeF scaled = size * factor;
    QPointF origin(0, 0);
    if (widthFactor > heightFactor)
      origin.setY((target.height() - scaled.height()) / 2);
    else if (widthFactor < heightFactor)
      origin.setX((target.width() - scaled.width()) / 2);
    rect = QRectF(origin, scaled);
  }
  return drawn(target, [&](QPainter& p) { source.draw(p, rect); });
}

ui::Image ImageCompress::imageCompressForWidth(const ui::Image& source, qreal targetWidth) {
  if (source.isNull() || source.size().width() <= 0) return drawn(QSizeF(), {});
  const QSizeF size = source.size();
  // The height keeps the ratio: a 400x300 source at width 200 becomes 200x150.
  const QSizeF target(targetWidth, size.height() * targetWidth / size.width());
  return drawn(target, [&](QPainter& p) { source.draw(p, QRectF(QPointF(0, 0), target)); });
}
