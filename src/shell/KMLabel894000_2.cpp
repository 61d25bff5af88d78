/*
 * Draws the text with the shared outline routine, using this class's colour and stroke width.
 */
#include "shell/KMLabel894000_2.h"

#include "shell/KMlabel.h"

std::shared_ptr<KMLabel894000_2> KMLabel894000_2::create(const QRectF& frame) {
  return std::make_shared<KMLabel894000_2>(frame);
}

void KMLabel894000_2::drawTextInRect(QPainter& painter, const QRectF& rect) {
  KMlabel::drawOutlined(*this, painter, rect, outlineColor(), kStrokeWidth);
}
