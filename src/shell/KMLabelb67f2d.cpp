/*
 * Draws the text with the shared outline routine, using this class's colour and stroke width.
 */
#include "shell/KMLabelb67f2d.h"

#include "shell/KMlabel.h"

std::shared_ptr<KMLabelb67f2d> KMLabelb67f2d::create(const QRectF& frame) {
  return std::make_shared<KMLabelb67f2d>(frame);
}

void KMLabelb67f2d::drawTextInRect(QPainter& painter, const QRectF& rect) {
  KMlabel::drawOutlined(*this, painter, rect, outlineColor(), kStrokeWidth);
}
