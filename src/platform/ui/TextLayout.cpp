#include "platform/ui/TextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace ui {

namespace {

struct Segment {
  int start, length;
  TextAttributes attrs;
};

// The text cut into segments of constant attributes.
std::vector<Segment> segmentsOf(const AttributedString& text) {
  std::set<int> cuts{0, int(text.text.size())};
  for (const auto& r : text.runs) {
    cuts.insert(std::clamp(r.start, 0, int(text.text.size())));
    cuts.insert(std::clamp(r.start + r.length, 0, int(text.text.size())));
  }
  std::vector<Segment> out;
  for (auto it = cuts.begin(); it != cuts.end(); ++it) {
    auto next = std::next(it);
    if (next == cuts.end()) break;
    if (*next > *it) out.push_back({*it, *next - *it, text.attributesAt(*it)});
  }
  return out;
}

struct Laid {
  std::unique_ptr<QTextLayout> layout;
  std::vector<QTextLine> lines;
  std::vector<Segment> segments;
  AttributedString text;  // as laid out (possibly truncated)
  QSizeF size;
};

qreal extraSpacing(const std::vector<Segment>& segs) {
  qreal s = 0;
  for (const auto& g : segs)
    if (g.attrs.lineSpacing) s = std::max(s, *g.attrs.lineSpacing);
  return s;
}

void build(Laid& l, const AttributedString& text, const TextDefaults& d, qreal width, bool wrap) {
  l.text = text;
  QString shown = text.text;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  l.segments = segmentsOf(text);
  l.layout = std::make_unique<QTextLayout>(shown, d.font);
  QList<QTextLayout::FormatRange> formats;
  for (const auto& s : l.segments) {
    QTextLayout::FormatRange f;
    f.start = s.start;
    f.length = s.length;
    if (s.attrs.font) f.format.setFont(*s.attrs.font);
    formats << f;
  }
  l.layout->setFormats(formats);
  QTextOption opt;
  opt.setWrapMode(!wrap ? QTextOption::NoWrap
                        : (d.lineBreak == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere));
  l.layout->setTextOption(opt);
  l.layout->beginLayout();
  const qreal spacing = extraSpacing(l.segments);
  qreal y = 0, maxW = 0;
  for (;;) {
    QTextLine line = l.layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap ? width : 1e7);
    line.setPosition(QPointF(0, y));
    y += line.height() + spacing;
    maxW = std::max(maxW, line.naturalTextWidth());
    l.lines.push_back(line);
  }
  l.layout->endLayout();
  if (!l.lines.empty()) y -= spacing;
  l.size = QSizeF(maxW, y);
}

// Lays out within a width, at most maxLines lines (0: any) and a height;
// what does not fit is cut, with an ellipsis when the mode truncates.
Laid layoutText(const AttributedString& text, const TextDefaults& d, qreal width, qreal maxHeight) {
  const bool wrap = d.numberOfLines != 1;
  Laid l;
  build(l, text, d, width, wrap);
  // How many lines fit.
  std::size_t keep = l.lines.size();
  if (d.numberOfLines > 0) keep = std::min<std::size_t>(keep, std::size_t(d.numberOfLines));
  const qreal spacing = extraSpacing(l.segments);
  qreal y = 0;
  std::size_t fit = 0;
  for (; fit < keep; ++fit) {
    const qreal h = l.lines[fit].height();
    if (fit > 0 && y + h > maxHeight + 0.5) break;
    y += h + spacing;
  }
  keep = std::max<std::size_t>(std::min(fit, keep), l.lines.empty() ? 0 : 1);
  const bool overflowLines = keep < l.lines.size();
  const bool overflowWidth = !wrap && !l.lines.empty() && l.lines[0].naturalTextWidth() > width + 0.01;
  if (!overflowLines && !overflowWidth) return l;

  const bool truncates = d.lineBreak == LineBreakMode::TruncateTail || d.lineBreak == LineBreakMode::TruncateHead ||
                         d.lineBreak == LineBreakMode::TruncateMiddle;
  if (!truncates) {
    // Clip (or wrapping modes past the limit): the lines that fit, cut at the edge.
    l.lines.resize(keep);
    qreal h = 0, w = 0;
    for (auto& line : l.lines) {
      h = line.y() + line.height();
      w = std::max(w, std::min(width, line.naturalTextWidth()));
    }
    l.size = QSizeF(w, h);
    return l;
  }
  // Elide the last kept line's text (everything from its start on).
  const QTextLine last = l.lines[keep - 1];
  const int lastStart = last.textStart();
  const QString rest = text.text.mid(lastStart).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const TextAttributes at = text.attributesAt(lastStart);
  const QFontMetricsF fm(at.font ? *at.font : d.font);
  Qt::TextElideMode mode = Qt::ElideRight;
  if (d.lineBreak == LineBreakMode::TruncateHead && keep == 1) mode = Qt::ElideLeft;
  if (d.lineBreak == LineBreakMode::TruncateMiddle && keep == 1) mode = Qt::ElideMiddle;
  const QString elided = fm.elidedText(rest, mode, width);
  AttributedString out;
  out.text = text.text.left(lastStart) + elided;
  if (mode == Qt::ElideRight) {
    // Runs keep their places; the ellipsis takes the attributes of the character before it.
    const int kept = int(out.text.size()) - 1;
    for (auto r : text.runs) {
      if (r.start >= kept + 1) continue;
      if (r.start + r.length >= kept) r.length = kept + 1 - r.start;
      out.runs.push_back(r);
    }
  } else {
    for (auto r : text.runs) {
      r.start = 0;
      r.length = int(out.text.size());
      out.runs.push_back(r);
    }
  }
  Laid t;
  TextDefaults d2 = d;
  build(t, out, d2, width, wrap);
  if (t.lines.size() > keep) t.lines.resize(keep);
  qreal h = 0, w = 0;
  for (auto& line : t.lines) {
    h = line.y() + line.height();
    w = std::max(w, line.naturalTextWidth());
  }
  t.size = QSizeF(std::min(w, width), h);
  return t;
}

void strokeGlyphs(QPainter& p, const QGlyphRun& run, const QPen& pen) {
  QPainterPath path;
  const QRawFont font = run.rawFont();
  const auto glyphs = run.glyphIndexes();
  const auto positions = run.positions();
  for (int i = 0; i < glyphs.size(); ++i) path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
  p.strokePath(path, pen);
}

}  // namespace

QSizeF TextLayout::measure(const AttributedString& text, const TextDefaults& d, const QSizeF& bound) {
  if (text.text.isEmpty()) return QSizeF(0, 0);
  const qreal w = bound.width() > 0 ? bound.width() : 1e7;
  const qreal h = bound.height() > 0 ? bound.height() : 1e7;
  Laid l = layoutText(text, d, w, h);
  return QSizeF(std::ceil(l.size.width() - 0.01), std::ceil(l.size.height() - 0.01));
}

int TextLayout::lineCount(const AttributedString& text, const TextDefaults& d, qreal width) {
  if (text.text.isEmpty()) return 0;
  Laid l = layoutText(text, d, width > 0 ? width : 1e7, 1e7);
  return int(l.lines.size());
}

void TextLayout::draw(QPainter& p, const AttributedString& text, const TextDefaults& d, const QRectF& rect,
                      const TextDrawStyle& style) {
  if (text.text.isEmpty() || rect.width() <= 0) return;
  Laid l = layoutText(text, d, rect.width(), rect.height());
  if (l.lines.empty()) return;
  // The block is centred vertically, each line placed by the alignment.
  const qreal top = rect.top() + (rect.height() - l.size.height()) / 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const bool shadow = style.shadowOffset && style.shadowColor && style.shadowColor->alpha() > 0 &&
                      !style.shadowOffset->isNull() && style.mode != TextDrawStyle::Mode::Stroke;
  const int passes = shadow ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const bool shadowPass = shadow && pass == 0;
    const QPointF shift = shadowPass ? *style.shadowOffset : QPointF();
    for (const QTextLine& line : l.lines) {
      const qreal lw = std::min<qreal>(line.naturalTextWidth(), rect.width());
      qreal dx = 0;
      if (d.alignment == TextAlignment::Center) dx = (rect.width() - lw) / 2;
      else if (d.alignment == TextAlignment::Right) dx = rect.width() - lw;
      const QPointF origin = QPointF(rect.left() + dx, top) + shift;
      const int ls = line.textStart(), le = ls + line.textLength();
      for (const auto& seg : l.segments) {
        const int from = std::max(seg.start, ls), to = std::min(seg.start + seg.length, le);
        if (to <= from) continue;
        const QColor fill = shadowPass ? *style.shadowColor
                                       : (style.color ? *style.color : (seg.attrs.color ? *seg.attrs.color : d.color));
        const auto runs = line.glyphRuns(from, to - from);
        for (QGlyphRun run : runs) {
          QGlyphRun moved = run;
          QList<QPointF> pos = run.positions();
          for (auto& q : pos) q += origin;
          moved.setPositions(pos);
          if (style.mode == TextDrawStyle::Mode::Stroke) {
            QPen pen(style.color ? *style.color : fill, style.lineWidth);
            pen.setJoinStyle(style.join);
            pen.setCapStyle(Qt::RoundCap);
            strokeGlyphs(p, moved, pen);
            continue;
          }
          const double sw = seg.attrs.strokeWidth.value_or(0);
          const bool attrStroke = !shadowPass && style.mode == TextDrawStyle::Mode::Normal && sw != 0;
          // A positive stroke width outlines without filling.
          if (!(attrStroke && sw > 0)) {
            p.setPen(fill);
            p.drawGlyphRun(QPointF(0, 0), moved);
          }
          if (attrStroke) {
            const QFont f = seg.attrs.font ? *seg.attrs.font : d.font;
            const qreal px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
            QPen pen(seg.attrs.strokeColor ? *seg.attrs.strokeColor : fill, std::abs(sw) / 100.0 * px);
            pen.setJoinStyle(Qt::RoundJoin);
            strokeGlyphs(p, moved, pen);
          }
        }
        if (seg.attrs.underline && !shadowPass && style.mode != TextDrawStyle::Mode::Stroke) {
          const qreal x1 = line.cursorToX(from), x2 = line.cursorToX(to);
          const QFontMetricsF fm(seg.attrs.font ? *seg.attrs.font : d.font);
          const qreal y = origin.y() + line.y() + line.ascent() + fm.underlinePos();
          p.setPen(QPen(fill, std::max<qreal>(1, fm.lineWidth())));
          p.drawLine(QPointF(origin.x() + x1, y), QPointF(origin.x() + x2, y));
        }
      }
    }
  }
  p.restore();
}

}  // namespace ui
