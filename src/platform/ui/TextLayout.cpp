#include "platform/ui/TextLayout.h"

#include "platform/ui/Emoji.h"
#include "platform/ui/Font.h"
#include "platform/ui/Snapshot.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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

// Builds at most maxLines lines (the rest of the text is not laid out).
void build(Laid& l, const AttributedString& text, const TextDefaults& d, qreal width, bool wrap,
           std::size_t maxLines = std::numeric_limits<std::size_t>::max()) {
  l.text = text;
  QString shown = text.text;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  l.segments = segmentsOf(text);
  l.layout = std::make_unique<QTextLayout>(shown, d.font);
  // Each segment in its font, and its emoji in that font with the colour
  // emoji face (see Font::withEmoji): a text face that has a one-colour
  // drawing of a pictograph would otherwise take it, and a skin tone or
  // selector it lacks would go to another face, leaving the sequence in two
  // pieces.
  const std::vector<Emoji::Range> emoji = Emoji::sequences(text.text);
  auto nextEmoji = emoji.begin();
  QList<QTextLayout::FormatRange> formats;
  for (const auto& s : l.segments) {
    auto add = [&](int from, int to, bool picture) {
      if (to <= from) return;
      QTextLayout::FormatRange f;
      f.start = from;
      f.length = to - from;
      const QFont& font = s.attrs.font ? *s.attrs.font : d.font;
      if (picture) f.format.setFont(Font::withEmoji(font, QStringView(shown).mid(from, to - from)));
      else if (s.attrs.font) f.format.setFont(*s.attrs.font);
      formats << f;
    };
    const int end = s.start + s.length;
    int at = s.start;
    while (nextEmoji != emoji.end() && nextEmoji->start + nextEmoji->length <= at) ++nextEmoji;
    for (auto r = nextEmoji; r != emoji.end() && r->start < end; ++r) {
      add(at, r->start, false);
      at = std::max(at, r->start);
      add(at, std::min(end, r->start + r->length), true);
      at = std::min(end, r->start + r->length);
    }
    add(at, end, false);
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
  while (l.lines.size() < maxLines) {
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

// The smallest font the text uses.
QFont smallestFont(const AttributedString& text, const TextDefaults& d) {
  QFont smallest = d.font;
  auto size = [](const QFont& f) { return f.pixelSize() > 0 ? qreal(f.pixelSize()) : f.pointSizeF(); };
  for (const auto& r : text.runs)
    if (r.attributes.font && size(*r.attributes.font) < size(smallest)) smallest = *r.attributes.font;
  return smallest;
}

// How many lines can show at most, and how many characters they can hold at
// most, in a width and height: a text far longer than that (a service message
// of a million characters) is laid out only as far as it can show. Unbounded
// (0) when the label may grow without limit.
struct Showable {
  std::size_t lines = 0;
  qsizetype characters = 0;
};

Showable showable(const AttributedString& text, const TextDefaults& d, qreal width, qreal maxHeight) {
  const QFontMetricsF fm(smallestFont(text, d));
  const qreal lineHeight = std::max<qreal>(1, fm.height());
  double lines = d.numberOfLines > 0 ? d.numberOfLines : std::numeric_limits<double>::infinity();
  // A line set in a fallback face may be a little lower than the font's own.
  if (maxHeight < 1e6) lines = std::min(lines, std::floor(maxHeight / (0.8 * lineHeight)) + 2);
  if (!std::isfinite(lines) || width >= 1e6) return {};
  // No character advances less than a tenth of the font's height (zero-width
  // marks aside, which at worst bring the ellipsis a little early).
  const double perLine = width / std::max<qreal>(0.5, fm.height() * 0.1) + 8;
  const double characters = lines * perLine;
  if (characters >= double(std::numeric_limits<int>::max())) return {};
  return {std::size_t(lines), qsizetype(characters)};
}

// The text from `start` on, cut down (without copying the rest of a long
// text) to what an ellipsis mode can show of it: its head (right elision),
// its tail (left) or both ends (middle).
QString elisionSource(const QString& text, qsizetype start, Qt::TextElideMode mode, qsizetype keep) {
  const qsizetype length = text.size() - start;
  if (keep <= 0 || length <= 2 * keep) return text.mid(start);
  if (mode == Qt::ElideLeft) return text.right(keep);
  if (mode == Qt::ElideMiddle) return text.mid(start, keep) + text.right(keep);
  return text.mid(start, keep);
}

// Lays out within a width, at most maxLines lines (0: any) and a height;
// what does not fit is cut, with an ellipsis when the mode truncates.
Laid layoutText(const AttributedString& text, const TextDefaults& d, qreal width, qreal maxHeight) {
  const bool wrap = d.numberOfLines != 1;
  const Showable limit = showable(text, d, width, maxHeight);
  const bool cut = limit.characters > 0 && text.text.size() > limit.characters;
  Laid l;
  if (cut) {
    AttributedString head;
    head.text = text.text.left(limit.characters);
    head.runs = text.runs;
    build(l, head, d, width, wrap, limit.lines + 1);
  } else {
    build(l, text, d, width, wrap, limit.lines > 0 ? limit.lines + 1 : std::numeric_limits<std::size_t>::max());
  }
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
  // Cut short, the text goes on past the last line laid out.
  const bool overflowLines = keep < l.lines.size() || cut;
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
  const TextAttributes at = text.attributesAt(lastStart);
  const QFontMetricsF fm(at.font ? *at.font : d.font);
  Qt::TextElideMode mode = Qt::ElideRight;
  if (d.lineBreak == LineBreakMode::TruncateHead && keep == 1) mode = Qt::ElideLeft;
  if (d.lineBreak == LineBreakMode::TruncateMiddle && keep == 1) mode = Qt::ElideMiddle;
  // Only as much of the rest as one line can hold goes into the elision.
  const qsizetype oneLine =
      limit.characters > 0 ? limit.characters / qsizetype(std::max<std::size_t>(limit.lines, 1)) : 0;
  const QString rest =
      elisionSource(text.text, lastStart, mode, oneLine).replace(QLatin1Char('\n'), QLatin1Char(' '));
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

// Whether a face draws its glyphs as colour pictures (bitmaps, as the emoji
// face does), which have no outlines. Such a face must not be asked for a
// glyph's path: once it has been, Qt's FreeType engine draws that glyph as
// nothing at that size from then on, in every text.
bool drawsPictures(const QRawFont& font) {
  static std::map<QString, bool> known;  // by family and style; the main thread's
  const QString key = font.familyName() + QLatin1Char('\n') + font.styleName();
  auto it = known.find(key);
  if (it == known.end()) it = known.emplace(key, !font.fontTable("CBLC").isEmpty()).first;
  return it->second;
}

// The glyphs' outlines (none for a face of pictures: a stroke or an outline
// drawn from paths leaves its emoji out).
QPainterPath glyphPath(const QGlyphRun& run) {
  QPainterPath path;
  const QRawFont font = run.rawFont();
  if (drawsPictures(font)) return path;
  const auto glyphs = run.glyphIndexes();
  const auto positions = run.positions();
  for (int i = 0; i < glyphs.size(); ++i) path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
  return path;
}

void strokeGlyphs(QPainter& p, const QGlyphRun& run, const QPen& pen) { p.strokePath(glyphPath(run), pen); }

// Where the glyphs of some runs lie (their glyphs' boxes at their
// positions), in the painter's units. Not the runs' own bounding rectangles:
// a run moved to its place keeps the rectangle of where it was laid out.
QRectF runsBounds(const std::vector<QGlyphRun>& runs) {
  QRectF bounds;
  for (const QGlyphRun& run : runs) {
    const QRawFont font = run.rawFont();
    const auto glyphs = run.glyphIndexes();
    const auto positions = run.positions();
    for (int i = 0; i < glyphs.size(); ++i) bounds |= font.boundingRect(glyphs[i]).translated(positions[i]);
  }
  return bounds;
}

// A block of the painter's device pixels round a rectangle (logical
// coordinates), for drawing on whole device pixels; none where the painter
// turns or shears, or for a block larger than any screen.
struct DeviceBlock {
  QTransform transform;  // logical coordinates to the block's pixels
  QPoint origin;         // the block's top left in device pixels
  QSize size;
};
std::optional<DeviceBlock> deviceBlock(const QPainter& p, const QRectF& rect, int pad) {
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || rect.isEmpty()) return std::nullopt;
  const QRectF bounds = t.mapRect(rect);
  const QPoint origin(int(std::floor(bounds.left())) - pad, int(std::floor(bounds.top())) - pad);
  const QSize size(int(std::ceil(bounds.right())) + pad - origin.x(), int(std::ceil(bounds.bottom())) + pad - origin.y());
  if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > 8'000'000) return std::nullopt;
  return DeviceBlock{t * QTransform::fromTranslate(-origin.x(), -origin.y()), origin, size};
}

// How much of each pixel of the block the glyphs cover, as the font's
// rasteriser draws them (hinted: a little off their outlines at small sizes).
QImage glyphCoverage(const std::vector<QGlyphRun>& runs, const DeviceBlock& block) {
  QImage image(block.size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter g(&image);
  g.setRenderHint(QPainter::Antialiasing, true);
  g.setRenderHint(QPainter::TextAntialiasing, true);
  g.setTransform(block.transform);
  g.setPen(Qt::black);
  for (const QGlyphRun& run : runs) g.drawGlyphRun(QPointF(0, 0), run);
  g.end();
  QImage cover(block.size, QImage::Format_Alpha8);
  for (int y = 0; y < block.size.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* out = cover.scanLine(y);
    for (int x = 0; x < block.size.width(); ++x) out[x] = uchar(qAlpha(in[x]));
  }
  return cover;
}

// A colour laid on the block's pixels as much as `cover` says.
QImage coloured(const QSize& size, const QColor& colour, const std::function<int(int, int)>& cover) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int alpha = cover(x, y) * colour.alpha() / 255;
      out[x] = qRgba(colour.red() * alpha / 255, colour.green() * alpha / 255, colour.blue() * alpha / 255, alpha);
    }
  }
  return image;
}

// An image of device pixels (at a pixel ratio of 1) drawn with its top left
// at a device pixel. Painter units become device pixels through the inverse
// of the device transform, not by dropping the world transform: the device
// may place what is painted at an offset of its own below it (a cover over a
// native field paints into the window's backing store at the cover's place),
// and the image would land that far off, clipped away. The image is drawn as
// it is, never copied to give it another pixel ratio.
void drawOnDevice(QPainter& p, const QImage& image, const QPoint& origin) {
  bool invertible = false;
  const QTransform fromDevice = p.deviceTransform().inverted(&invertible);
  if (!invertible) return;
  p.save();
  p.setWorldTransform(fromDevice * p.worldTransform());
  p.drawImage(QPointF(origin), image);
  p.restore();
}

// An outline is stroked centred on the glyphs' edges with round joins and
// the fill goes over it, so what shows is the glyphs grown by half the
// stroke's width all round. It is drawn so: every device pixel within half
// the width of a pixel the glyphs tint takes the outline, smoothed over the
// last pixel. On a small screen scale a plain stroke's outer half is a pixel
// or two, antialiased across the pixel grid, and the font's rasteriser, which
// draws the fill, places the glyphs up to a pixel off the outlines a stroke
// follows: the pale blend left on one side is swallowed by a light
// background (a two-point outline at scale 1 left one half-covered pixel).
// Grown from the fill's own pixels, by at least one device pixel, the
// outline shows one solid device pixel all round the glyphs at any scale.
struct DeviceImage {
  QImage image;
  QPoint origin;  // its top left, in device pixels
};
// The outline as an image of the painter's device pixels; none where the
// painter turns or shears, or for an outline wider than a few device pixels
// (the stroke is drawn as it is then).
std::optional<DeviceImage> outlineImage(const QPainter& p, const std::vector<QGlyphRun>& runs, const QPen& pen) {
  const QTransform t = p.deviceTransform();
  const qreal grow = std::max<qreal>(1, pen.widthF() * std::sqrt(std::abs(t.determinant())) / 2);
  if (pen.widthF() <= 0 || runs.empty() || grow > 6) return std::nullopt;
  const int reach = int(std::ceil(grow));
  const auto block = deviceBlock(p, runsBounds(runs), reach + 3);
  if (!block) return std::nullopt;
  // How much of a pixel at each offset the outline covers: whole within the
  // growth, falling off over the next pixel.
  struct Offset {
    int dx, dy, cover;
  };
  std::vector<Offset> disc;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const qreal c = std::clamp(grow + 1 - std::hypot(qreal(dx), qreal(dy)), 0.0, 1.0);
      if (c > 0) disc.push_back({dx, dy, int(std::lround(c * 255))});
    }
  // Any pixel the fill visibly tints counts as the glyph's: the outline
  // grows from it, so a solid pixel of it lies next to every edge pixel of
  // the glyphs, however little of that pixel they cover.
  constexpr int kGlyph = 1;
  const QImage cover = glyphCoverage(runs, *block);
  const int w = block->size.width(), h = block->size.height();
  std::vector<uchar> outline(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const uchar* c = cover.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (c[x] < kGlyph) continue;
      for (const Offset& o : disc) {
        const int xx = x + o.dx, yy = y + o.dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        uchar& out = outline[size_t(yy) * size_t(w) + size_t(xx)];
        out = uchar(std::max<int>(out, o.cover));
      }
    }
  }
  return DeviceImage{coloured(block->size, pen.color(), [&](int x, int y) { return int(outline[size_t(y) * size_t(w) + size_t(x)]); }),
                     block->origin};
}

}  // namespace

// A text's outline as last drawn, in device pixels, for the repaints that
// follow: rasterising the glyphs again and growing the outline from them
// costs several times what drawing the fill does, and a screen repaints its
// outlined titles as they are many times over. Kept while the text's layout,
// its rectangle's size, the painter's scale and the rectangle's position
// within a device pixel, and the outline's width and colour stay the same.
struct OutlineCache {
  bool valid = false;
  qreal m11 = 0, m22 = 0;
  QPointF within;  // where the rectangle's top left lies within its device pixel
  QSizeF size;
  qreal width = 0;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  std::optional<QColor> colour;
  std::vector<DeviceImage> images;  // origins relative to the rectangle's device pixel
};

namespace {

// Draws a laid-out text in the rectangle, vertically centred as a label centres it.
void drawLaid(QPainter& p, const Laid& l, const TextDefaults& d, const QRectF& rect, const TextDrawStyle& style,
              OutlineCache* cache = nullptr) {
  if (l.lines.empty() || isHidingTextInSnapshot()) return;
  // The outline as last drawn, when nothing it depends on has changed.
  const QTransform device = p.deviceTransform();
  const QPointF corner = device.map(rect.topLeft());
  const QPoint pixel(int(std::floor(corner.x())), int(std::floor(corner.y())));
  if (style.mode != TextDrawStyle::Mode::Stroke || snapshotTextPaint() == SnapshotText::Marked ||
      snapshotTextPaint() == SnapshotText::Black || device.type() > QTransform::TxScale)
    cache = nullptr;
  if (cache && cache->valid && cache->m11 == device.m11() && cache->m22 == device.m22() &&
      cache->within == corner - QPointF(pixel) && cache->size == rect.size() && cache->width == style.lineWidth &&
      cache->join == style.join && cache->colour == style.color) {
    for (const DeviceImage& o : cache->images) drawOnDevice(p, o.image, pixel + o.origin);
    return;
  }
  // The block is centred vertically, each line placed by the alignment.
  const qreal top = rect.top() + (rect.height() - l.size.height()) / 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // A snapshot that marks where texts are paints fills and outlines in
  // colours of its own (their alpha kept), and leaves shadows out.
  const SnapshotText paint = snapshotTextPaint();
  const bool marking = paint == SnapshotText::Marked || paint == SnapshotText::Black;
  auto ink = [&](const QColor& c, bool outline) {
    if (!marking) return c;
    QColor m = paint == SnapshotText::Black ? QColor(Qt::black) : (outline ? QColor(0, 255, 0) : QColor(255, 0, 0));
    m.setAlpha(c.alpha());
    return m;
  };
  const bool shadow = !marking && style.shadowOffset && style.shadowColor && style.shadowColor->alpha() > 0 &&
                      !style.shadowOffset->isNull() && style.mode != TextDrawStyle::Mode::Stroke;
  const int passes = shadow ? 2 : 1;
  struct Outline {
    QColor colour;
    std::vector<QGlyphRun> runs;
  };
  std::vector<Outline> outlines;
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
            // Outlines of one colour are drawn together, after the glyphs
            // are all placed: one ring round the whole text.
            const QColor colour = ink(style.color ? *style.color : fill, true);
            auto it = std::find_if(outlines.begin(), outlines.end(), [&](const auto& o) { return o.colour == colour; });
            if (it == outlines.end()) it = outlines.insert(outlines.end(), Outline{colour, {}});
            it->runs.push_back(moved);
            continue;
          }
          const double sw = seg.attrs.strokeWidth.value_or(0);
          const bool attrStroke = !shadowPass && style.mode == TextDrawStyle::Mode::Normal && sw != 0;
          // A positive stroke width outlines without filling.
          if (!(attrStroke && sw > 0)) {
            // Marking, the glyphs the font's rasteriser draws are laid on
            // as an image: it blends text in a gamma of its own, which would
            // make the marks' colours say nothing of how much they cover.
            if (marking) {
              if (const auto block = deviceBlock(p, runsBounds({moved}), 2)) {
                const QImage cover = glyphCoverage({moved}, *block);
                drawOnDevice(p, coloured(block->size, ink(fill, false), [&](int x, int y) { return int(cover.constScanLine(y)[x]); }),
                             block->origin);
              } else {
                p.fillPath(glyphPath(moved), ink(fill, false));
              }
            } else {
              p.setPen(fill);
              p.drawGlyphRun(QPointF(0, 0), moved);
            }
          }
          if (attrStroke) {
            const QFont f = seg.attrs.font ? *seg.attrs.font : d.font;
            const qreal px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
            // Stroked without a fill, the stroke is the text's body.
            QPen pen(ink(seg.attrs.strokeColor ? *seg.attrs.strokeColor : fill, sw < 0), std::abs(sw) / 100.0 * px);
            pen.setJoinStyle(Qt::RoundJoin);
            strokeGlyphs(p, moved, pen);
          }
        }
        if (seg.attrs.underline && !shadowPass && style.mode != TextDrawStyle::Mode::Stroke) {
          const qreal x1 = line.cursorToX(from), x2 = line.cursorToX(to);
          const QFontMetricsF fm(seg.attrs.font ? *seg.attrs.font : d.font);
          const qreal y = origin.y() + line.y() + line.ascent() + fm.underlinePos();
          p.setPen(QPen(ink(fill, false), std::max<qreal>(1, fm.lineWidth())));
          p.drawLine(QPointF(origin.x() + x1, y), QPointF(origin.x() + x2, y));
        }
      }
    }
  }
  std::vector<DeviceImage> drawn;
  for (const auto& o : outlines) {
    QPen pen(o.colour, style.lineWidth);
    pen.setJoinStyle(style.join);
    pen.setCapStyle(Qt::RoundCap);
    if (auto image = outlineImage(p, o.runs, pen)) {
      drawOnDevice(p, image->image, image->origin);
      drawn.push_back({image->image, image->origin - pixel});
    } else {
      for (const QGlyphRun& run : o.runs) strokeGlyphs(p, run, pen);
    }
  }
  if (cache && drawn.size() == outlines.size()) {
    *cache = OutlineCache{true, device.m11(), device.m22(), corner - QPointF(pixel), rect.size(), style.lineWidth,
                          style.join, style.color, std::move(drawn)};
  }
  p.restore();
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

QList<QGlyphRun> TextLayout::glyphRuns(const AttributedString& text, const TextDefaults& d, qreal width) {
  QList<QGlyphRun> runs;
  if (text.text.isEmpty()) return runs;
  const Laid l = layoutText(text, d, width > 0 ? width : 1e7, 1e7);
  for (const QTextLine& line : l.lines) runs << line.glyphRuns();
  return runs;
}

void TextLayout::draw(QPainter& p, const AttributedString& text, const TextDefaults& d, const QRectF& rect,
                      const TextDrawStyle& style) {
  if (text.text.isEmpty() || rect.width() <= 0) return;
  const Laid l = layoutText(text, d, rect.width(), rect.height());
  drawLaid(p, l, d, rect, style);
}

// ---- PreparedText ----

namespace {
bool sameAttributes(const TextAttributes& a, const TextAttributes& b) {
  return a.font == b.font && a.color == b.color && a.strokeColor == b.strokeColor && a.strokeWidth == b.strokeWidth &&
         a.lineSpacing == b.lineSpacing && a.underline == b.underline;
}

bool sameText(const AttributedString& a, const AttributedString& b) {
  if (a.text != b.text || a.runs.size() != b.runs.size()) return false;
  for (std::size_t i = 0; i < a.runs.size(); ++i) {
    const AttributedRun &x = a.runs[i], &y = b.runs[i];
    if (x.start != y.start || x.length != y.length || !sameAttributes(x.attributes, y.attributes)) return false;
  }
  return true;
}

bool sameDefaults(const TextDefaults& a, const TextDefaults& b) {
  return a.font == b.font && a.color == b.color && a.alignment == b.alignment && a.numberOfLines == b.numberOfLines &&
         a.lineBreak == b.lineBreak;
}

qreal preparedPixelSize(const QFont& f) { return f.pixelSize() > 0 ? qreal(f.pixelSize()) : f.pointSizeF(); }
}  // namespace

struct PreparedText::State {
  AttributedString text;
  TextDefaults defaults;
  QSizeF room{-1, -1};
  bool laidOut = false;
  Laid laid;
  qreal inkMargin = 0;  // beyond the line boxes: overhanging glyphs, outlines, antialiasing
  mutable OutlineCache outline;  // the outline as last drawn
};

PreparedText::PreparedText() : s_(std::make_unique<State>()) {}
PreparedText::~PreparedText() = default;

void PreparedText::prepare(const AttributedString& text, const TextDefaults& d, const QSizeF& room) {
  State& s = *s_;
  if (s.laidOut && s.room == room && sameDefaults(s.defaults, d) && sameText(s.text, text)) return;
  s.text = text;
  s.defaults = d;
  s.room = room;
  s.laidOut = true;
  s.laid = Laid();
  s.outline = OutlineCache();
  if (text.text.isEmpty() || room.width() <= 0) return;
  s.laid = layoutText(text, d, room.width(), room.height());
  // Glyphs reach a little past their advances and line boxes (italics, marks
  // set in fallback faces); outlines by half their width.
  qreal largest = preparedPixelSize(d.font), stroke = 0;
  for (const auto& seg : s.laid.segments) {
    const qreal px = seg.attrs.font ? preparedPixelSize(*seg.attrs.font) : preparedPixelSize(d.font);
    largest = std::max(largest, px);
    if (seg.attrs.strokeWidth) stroke = std::max(stroke, std::abs(*seg.attrs.strokeWidth) / 100.0 * px);
  }
  s.inkMargin = largest * 0.25 + stroke / 2 + 1;
}

QSizeF PreparedText::size() const { return s_->laid.lines.empty() ? QSizeF(0, 0) : s_->laid.size; }

void PreparedText::draw(QPainter& painter, const QRectF& rect, const TextDrawStyle& style) const {
  const State& s = *s_;
  if (!s.laidOut || s.laid.lines.empty() || rect.width() <= 0) return;
  drawLaid(painter, s.laid, s.defaults, rect, style, &s.outline);
}

QRectF PreparedText::inkRect(const QRectF& rect) const {
  const State& s = *s_;
  if (!s.laidOut || s.laid.lines.empty()) return QRectF();
  // As drawLaid places the lines.
  const qreal top = rect.top() + (rect.height() - s.laid.size.height()) / 2;
  QRectF ink;
  for (const QTextLine& line : s.laid.lines) {
    const qreal natural = line.naturalTextWidth();
    const qreal lw = std::min<qreal>(natural, rect.width());
    qreal dx = 0;
    if (s.defaults.alignment == TextAlignment::Center) dx = (rect.width() - lw) / 2;
    else if (s.defaults.alignment == TextAlignment::Right) dx = rect.width() - lw;
    ink |= QRectF(rect.left() + dx, top + line.y(), std::max<qreal>(natural, 0), line.height());
  }
  const qreal m = s.inkMargin;
  return ink.adjusted(-m, -m, m, m);
}

}  // namespace ui
