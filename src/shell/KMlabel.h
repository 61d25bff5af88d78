#pragma once
// The house's outlined label: the text is stroked in `color` (black when none
// was given) with `fontFloat` points of line width and round joins, then
// filled on top in the text colour. Titles, figures and captions use it.
#include "platform/ui/Label.h"

#include <QColor>
#include <memory>

class KMlabel : public ui::Label {
 public:
  explicit KMlabel(const QRectF& frame = QRectF());
  static std::shared_ptr<KMlabel> create(const QRectF& frame = QRectF());
  // textAlignment: 0 left, 1 centre, 2 right. The font: isYanling gives the
  // house face; otherwise isBoldSize gives the plain system face and its
  // absence "Helvetica-Bold". isShowBiankuang draws a 1-point red border.
  static std::shared_ptr<KMlabel> initWithFrame(const QRectF& frame, const QColor& textColor, qreal fontSize,
                                                bool isYanling, bool isShowBiankuang, bool isBoldSize,
                                                int textAlignment, const QString& text);
  QString className() const override { return QStringLiteral("KMlabel"); }

  // Outline colour; an invalid colour means none (the stroke is then black).
  QColor color() const { return color_; }
  void setColor(const QColor& color) { color_ = color; }
  // Stroke width in points (0 until a creator sets it).
  float fontFloat() const { return fontFloat_; }
  void setFontFloat(float width) { fontFloat_ = width; }
  // Sets the outline colour and redraws. The rectangle is where the phone
  // platform redrew; here the whole label repaints.
  void changeMiaobianColor(const QColor& color, const QRectF& frame = QRectF());
  // The colour the stroke pass actually uses.
  QColor strokeColor() const;

  void drawTextInRect(QPainter& painter, const QRectF& rect) override;

  // The two passes of the house outline on any label: stroke in `stroke` with
  // `width`, round joins; then fill in the label's colours without shadow.
  static void drawOutlined(const ui::Label& label, QPainter& painter, const QRectF& rect, const QColor& stroke,
                           qreal width);
  // 0 left, 1 centre, 2 right (anything else: left).
  static ui::TextAlignment alignmentFromInt(int alignment);

 private:
  QColor color_;
  float fontFloat_ = 0;
};
