#pragma once
// Lays out and draws attributed text in a rectangle: wrapping, a line limit,
// truncation, alignment, extra line spacing, underline and the stroke
// attributes (a stroke width in percent of the font size; negative: fill and
// stroke, positive: stroke only). Shared by labels and button titles.
#include "platform/ui/AttributedString.h"
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace ui {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// How one drawing pass paints the glyphs. The outlined label draws twice:
// a stroke pass, then a fill pass.
struct TextDrawStyle {
  enum class Mode {
    Normal,  // fill, plus whatever stroke attributes the text carries
    Fill,    // fill only
    Stroke   // outline only, with lineWidth, join and color
  };
  Mode mode = Mode::Normal;
  qreal lineWidth = 1;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  std::optional<QColor> color;        // overrides every run's colour
  std::optional<QPointF> shadowOffset;
  std::optional<QColor> shadowColor;
};

struct TextDefaults {
  QFont font;
  QColor color = Qt::black;
  TextAlignment alignment = TextAlignment::Left;
  int numberOfLines = 1;  // 0: any number
  LineBreakMode lineBreak = LineBreakMode::TruncateTail;
};

class TextLayout {
 public:
  // Size the text needs within a bound (width limits wrapping).
  static QSizeF measure(const AttributedString& text, const TextDefaults& defaults, const QSizeF& bound);
  // Draws the text in the rectangle, vertically centred as a label centres it.
  static void draw(QPainter& painter, const AttributedString& text, const TextDefaults& defaults,
                   const QRectF& rect, const TextDrawStyle& style = {});
  // Number of lines the text takes at a width (tests, sizing).
  static int lineCount(const AttributedString& text, const TextDefaults& defaults, qreal width);
};

}  // namespace ui
