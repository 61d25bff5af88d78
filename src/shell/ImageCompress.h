#pragma once
// Two image-scaling operations any screen may use. Both draw into a new
// bitmap of scale 1.
#include "platform/ui/Image.h"

#include <QSizeF>

class ImageCompress {
 public:
  // An image of exactly `targetSize`: the picture fills it keeping its
  // proportions, centred on the axis that overflows, the overflow cut off.
  static ui::Image imageCompressForSize(const ui::Image& sourceImage, const QSizeF& targetSize);
  // An image `targetWidth` wide with the picture's proportions.
  static ui::Image imageCompressForWidth(const ui::Image& sourceImage, qreal targetWidth);
};
