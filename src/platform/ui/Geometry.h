#pragma once
// Small geometry types of the view layer. Everything is in points (qreal).
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace ui {

// Insets of a rectangle, as the screens give them: top, left, bottom, right.
struct EdgeInsets {
  qreal top = 0, left = 0, bottom = 0, right = 0;
  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(qreal t, qreal l, qreal b, qreal r) : top(t), left(l), bottom(b), right(r) {}
  bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
  bool operator==(const EdgeInsets& o) const = default;
  // The rectangle shrunk by the insets (negative insets grow it).
  QRectF inset(const QRectF& r) const {
    return QRectF(r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom);
  }
};

// Affine transforms are QTransform. These helpers read like the screens' code:
// makeScale(1.3, 1.3), rotate(t, 0.33), concat(a, b) (a first, then b).
inline QTransform makeScale(qreal sx, qreal sy) { return QTransform::fromScale(sx, sy); }
inline QTransform makeTranslation(qreal tx, qreal ty) { return QTransform::fromTranslate(tx, ty); }
inline QTransform makeRotation(qreal radians) {
  QTransform t;
  t.rotateRadians(radians);
  return t;
}
// Each of these applies the new step before t (the phone platform's order).
inline QTransform scale(const QTransform& t, qreal sx, qreal sy) { return QTransform::fromScale(sx, sy) * t; }
inline QTransform translate(const QTransform& t, qreal tx, qreal ty) { return QTransform::fromTranslate(tx, ty) * t; }
inline QTransform rotate(const QTransform& t, qreal radians) { return makeRotation(radians) * t; }
inline QTransform concat(const QTransform& first, const QTransform& then) { return first * then; }

inline QPointF rectCenter(const QRectF& r) { return r.center(); }

}  // namespace ui
