#pragma once
// A label outlined in 182, 127, 45 (#B67F2D) with a 2-point stroke; the
// creator sets font, colour, text and alignment as on a plain label.
#include "platform/ui/Label.h"

#include <memory>

class KMLabelb67f2d : public ui::Label {
 public:
  explicit KMLabelb67f2d(const QRectF& frame = QRectF()) : ui::Label(frame) {}
  static std::shared_ptr<KMLabelb67f2d> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("KMLabelb67f2d"); }
  static QColor outlineColor() { return QColor(182, 127, 45); }
  static constexpr qreal kStrokeWidth = 2;
  void drawTextInRect(QPainter& painter, const QRectF& rect) override;
};
