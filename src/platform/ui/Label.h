#pragma once
// A label: one or more lines of text (plain or attributed) in a font, colour
// and alignment, with truncation and an optional shadow. It takes no touches
// until user interaction is enabled. A subclass may draw its text itself by
// overriding drawTextInRect() and calling drawText() with its own styles
// (the outlined label strokes, then fills).
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"
#include <optional>

namespace ui {

class Label : public View {
 public:
  explicit Label(const QRectF& frame = QRectF());
  static std::shared_ptr<Label> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("Label"); }

  QString text() const { return text_; }
  void setText(const QString& text);  // drops any attributed text
  // Attributed text: runs without a font or colour use the label's.
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(const AttributedString& text);  // also sets text()
  QFont font() const { return font_; }
  void setFont(const QFont& font);
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);  // 0: as many as needed
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode mode);
  QColor shadowColor() const { return shadowColor_; }
  void setShadowColor(const QColor& color);
  QPointF shadowOffset() const { return shadowOffset_; }  // (0, -1) as on the phone platform
  void setShadowOffset(const QPointF& offset);

  QSizeF sizeThatFits(const QSizeF& size) const override;
  // Number of lines the current text takes at the label's width.
  int renderedLineCount() const;

  void draw(QPainter& painter, const QRectF& rect) override;
  // The text's glyphs (with a shadow, and a few points for an outline a
  // subclass strokes around them) beside the bounds.
  QRectF drawingRect() const override;
  // Draws the text in rect; a subclass overrides it to draw in passes, each
  // within a few points of the text's glyphs.
  virtual void drawTextInRect(QPainter& painter, const QRectF& rect);
  // Draws the text once in rect with a style.
  void drawText(QPainter& painter, const QRectF& rect, const TextDrawStyle& style) const;

  // The attributed form of what is shown (the plain text gets the label's font and colour).
  AttributedString effectiveText() const;
  TextDefaults textDefaults() const;

 private:
  QString text_;
  std::optional<AttributedString> attributed_;
  QFont font_;
  QColor textColor_ = Qt::black;
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  QColor shadowColor_;  // none by default
  QPointF shadowOffset_{0, -1};
  // The text as last laid out (again only when it, its look or its room change).
  mutable PreparedText prepared_;
};

}  // namespace ui
