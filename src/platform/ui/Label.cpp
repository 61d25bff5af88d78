/*
 * Holds a label's text and style, measures it through TextLayout and draws it through a cached
 * PreparedText. Each setter that changes what is drawn calls setNeedsDisplay(). Plain text is
 * wrapped into an AttributedString, so layout and drawing have one path. drawText() and
 * drawingRect() both re-prepare the cached layout for the current text, defaults and size before
 * using it.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Font.h"

namespace ui {

Label::Label(const QRectF& frame) : View(frame), font_(Font::system(17)) {
  setUserInteractionEnabled(false);
}

std::shared_ptr<Label> Label::create(const QRectF& frame) { return std::make_shared<Label>(frame); }

void Label::setText(const QString& text) {
  // Equal plain text is a no-op only when no attributed text is set; otherwise setting it still
  // drops the attributed form.
  if (text == text_ && !attributed_) return;
  text_ = text;
  attributed_.reset();
  setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
  attributed_ = text;
  text_ = text.text;
  setNeedsDisplay();
}

void Label::setFont(const QFont& font) {
  font_ = font;
  setNeedsDisplay();
}
void Label::setTextColor(const QColor& color) {
  // An invalid colour falls back to black.
  textColor_ = color.isValid() ? color : QColor(Qt::black);
  setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void Label::setNumberOfLines(int lines) {
  // Negative counts become 0, which means as many lines as needed.
  lines_ = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}
void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreak_ = mode;
  setNeedsDisplay();
}
void Label::setShadowColor(const QColor& color) {
  shadowColor_ = color;
  setNeedsDisplay();
}
void Label::setShadowOffset(const QPointF& offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

AttributedString Label::effectiveText() const {
  if (attributed_) return *attributed_;
  return AttributedString(text_);
}

TextDefaults Label::textDefaults() const {
  TextDefaults d;
  d.font = font_;
  d.color = textColor_;
  d.alignment = alignment_;
  d.numberOfLines = lines_;
  d.lineBreak = lineBreak_;
  return d;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const {
  return TextLayout::measure(effectiveText(), textDefaults(), size);
}

int Label::renderedLineCount() const { return TextLayout::lineCount(effectiveText(), textDefaults(), size().width()); }

void Label::draw(QPainter& painter, const QRectF& rect) { drawTextInRect(painter, rect); }

void Label::drawTextInRect(QPainter& painter, const QRectF& rect) {
  TextDrawStyle style;
  style.shadowOffset = shadowOffset_;
  // Only a valid shadow colour is passed on; otherwise the style keeps its own default.
  if (shadowColor_.isValid()) style.shadowColor = shadowColor_;
  drawText(painter, rect, style);
}

void Label::drawText(QPainter& painter, const QRectF& rect, const TextDrawStyle& style) const {
  // prepare() is called on every draw; the cached layout decides whether the text must be laid out
  // again.
  prepared_.prepare(effectiveText(), textDefaults(), rect.size());
  prepared_.draw(painter, rect, style);
}

QRectF Label::drawingRect() const {
  const QRectF b = presentedBounds();
  // Empty text has no ink, so the bounds alone are returned.
  if (text_.isEmpty()) return b;
  prepared_.prepare(effectiveText(), textDefaults(), b.size());
  // An outline stroked around the glyphs (the outlined labels' two points).
  constexpr qreal kOutline = 3;
  QRectF ink = prepared_.inkRect(b).adjusted(-kOutline, -kOutline, kOutline, kOutline);
  // The shadowed copy of the ink widens the rect; the default offset (0, -1) extends it one point
  // upward.
  if (shadowColor_.isValid()) ink |= ink.translated(shadowOffset_);
  return b | ink;
}

}  // namespace ui
