/*
 * Builds the house's outlined label and draws it. The factory sets colour, alignment, text, an
 * optional red border and one of three fonts. The outline colour and stroke width live in color_
 * and fontFloat_, which the creator sets afterwards. drawTextInRect hands both to drawOutlined,
 * which paints two passes, so every redraw, including one asked for by changeMiaobianColor,
 * repaints the outline.
 */
#include "shell/KMlabel.h"

#include "platform/ui/Font.h"

KMlabel::KMlabel(const QRectF& frame) : ui::Label(frame) {}

std::shared_ptr<KMlabel> KMlabel::create(const QRectF& frame) { return std::make_shared<KMlabel>(frame); }

std::shared_ptr<KMlabel> KMlabel::initWithFrame(const QRectF& frame, const QColor& textColor, qreal fontSize,
                                                bool isYanling, bool isShowBiankuang, bool isBoldSize,
                                                int textAlignment, const QString& text) {
  auto label = create(frame);
  label->setTextColor(textColor);
  label->setTextAlignment(alignmentFromInt(textAlignment));
  label->setText(text);
  // The border is a layout aid: 1 point, always red, whatever the text colour.
  if (isShowBiankuang) {
    label->setBorderColor(Qt::red);
    label->setBorderWidth(1);
  }
  // isYanling wins over isBoldSize; with both false the label gets "Helvetica-Bold".
  if (isYanling)
    label->setFont(ui::Font::house(fontSize));
  else if (isBoldSize)
    label->setFont(ui::Font::system(fontSize));
  else
    label->setFont(ui::Font::helveticaBold(fontSize));
  return label;
}

void KMlabel::changeMiaobianColor(const QColor& color, const QRectF&) {
  color_ = color;
  setNeedsDisplay();
}

// A label whose colour was never set still gets a visible black outline.
QColor KMlabel::strokeColor() const { return color_.isValid() ? color_ : QColor(Qt::black); }

// With fontFloat_ still 0 the stroke pass has zero width.
void KMlabel::drawTextInRect(QPainter& painter, const QRectF& rect) {
  drawOutlined(*this, painter, rect, strokeColor(), fontFloat_);
}

void KMlabel::drawOutlined(const ui::Label& label, QPainter& painter, const QRectF& rect, const QColor& stroke,
                           qreal width) {
  // The label's own shadow goes with the outline only; the fill lies flat on it.
  ui::TextDrawStyle outline;
  outline.mode = ui::TextDrawStyle::Mode::Stroke;
  outline.lineWidth = width;
  outline.join = Qt::RoundJoin;
  outline.color = stroke;
  outline.shadowOffset = label.shadowOffset();
  // An invalid shadow colour is left out, so the style keeps its own default rather than an
  // invalid colour.
  if (label.shadowColor().isValid()) outline.shadowColor = label.shadowColor();
  label.drawText(painter, rect, outline);

  ui::TextDrawStyle fill;
  fill.mode = ui::TextDrawStyle::Mode::Fill;
  // The fill is drawn after the stroke, so it covers the inner half of the outline; a zero offset
  // keeps its shadow from doubling the outline's.
  fill.shadowOffset = QPointF(0, 0);
  label.drawText(painter, rect, fill);
}

// Any value outside 1 and 2, negatives included, falls back to left, so bad input never fails.
ui::TextAlignment KMlabel::alignmentFromInt(int alignment) {
  switch (alignment) {
    case 1: return ui::TextAlignment::Center;
    case 2: return ui::TextAlignment::Right;
    default: return ui::TextAlignment::Left;
  }
}
