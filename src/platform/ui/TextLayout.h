#pragma once
// Lays out and draws attributed text in a rectangle: wrapping, a line limit,
// truncation, alignment, extra line spacing, underline and the stroke
// attributes (a stroke width in percent of the font size; negative: fill and
// stroke, positive: stroke only). Shared by labels and button titles.
#include "platform/ui/AttributedString.h"
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <memory>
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

// A text laid out once for the paints that follow it. Labels and button
// titles keep one: it lays the text out again only when the text, its look
// or the room it is laid out in differ from the last time, so a repaint
// draws without shaping the text anew.
class PreparedText {
 public:
  PreparedText();
  ~PreparedText();
  PreparedText(const PreparedText&) = delete;
  PreparedText& operator=(const PreparedText&) = delete;

  // Lays the text out within a room (its width limits wrapping, its height
  // the lines kept), unless it is laid out so already.
  void prepare(const AttributedString& text, const TextDefaults& defaults, const QSizeF& room);
  // As TextLayout::measure with the room as bound (before rounding up).
  QSizeF size() const;
  // Draws as TextLayout::draw does, in a rectangle of the room's size.
  void draw(QPainter& painter, const QRectF& rect, const TextDrawStyle& style = {}) const;
  // Where the glyphs may put pixels when drawn in rect (stroke attributes,
  // overhanging glyphs and antialiasing included); empty for no text.
  QRectF inkRect(const QRectF& rect) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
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
  // The glyph runs of the text laid out at a width, line by line, each in the
  // face that draws it (tests).
  static QList<QGlyphRun> glyphRuns(const AttributedString& text, const TextDefaults& defaults, qreal width);
};

}  // namespace ui
