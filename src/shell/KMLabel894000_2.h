#pragma once
// A label outlined in 137, 64, 0 (#894000) with a 2-point stroke; the creator
// sets font, colour, text and alignment as on a plain label.
#include "platform/ui/Label.h"

#include <memory>

class KMLabel894000_2 : public ui::Label {
 public:
  explicit KMLabel894000_2(const QRectF& frame = QRectF()) : ui::Label(frame) {}
  static std::shared_ptr<KMLabel894000_2> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("KMLabel894000_2"); }
  static QColor outlineColor() { return QColor(137, 64, 0); }
  static constexpr qreal kStrokeWidth = 2;
  void drawTextInRect(QPainter& painter, const QRectF& rect) override;
};
