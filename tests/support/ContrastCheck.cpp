#include "ContrastCheck.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "shell/KMLabel894000_2.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace contrast {

namespace {

constexpr double kNeeded = 3.0;

// Texts the check lets pass, each on its own screens and with its reason.
// `screen` and `text` are regular expressions matched against the
// snapshot's name and the whole text, `fill` (#RRGGBB) the text's fill
// colour; `fadedOnly` limits it to the state where the text is faded with
// its view (drawn at less than full opacity).
struct Exception {
  const char* screen;
  const char* text;
  const char* fill;
  bool fadedOnly;
  const char* reason;
};
const Exception kExceptions[] = {
    {"(e2e-)?mall-(goods-detail|order|exchange-detail)", "\\d+金币", "#FBCB26", false,
     "A product's price on the goods detail, the order and the exchange record's detail: yellow (251, 203, 38) "
     "outlined in gold (182, 127, 45) on the framed panel \"kuang\", beside the product's name in brown (137, 64, 0) "
     "on the same panel. The brown needs a light panel, the yellow a dark one, and yellow on its gold outline is "
     "2.3:1 whatever is behind; the panel is light for the name."},
    {"(e2e-)?rewards-sign-in", "每周一5:00重新计算", "#F8E8AF", false,
     "The sign-in page's weekly reset line: pale yellow (248, 232, 175) outlined in gold on the framed panel "
     "\"kuang\", which is light for the brown texts that the page puts on it; the pale yellow on its gold "
     "outline is 2.8:1 whatever is behind."},
    {"social-mailbox-empty", "欢迎来到知岛课堂", "#868686", false,
     "The empty mailbox's welcome: grey (134, 134, 134) straight on the window's own background colour (41, 92, 93) "
     "once the panel is hidden; both are colours the screens set, no picture is behind it."},
    {"(e2e-)?mall-topup(-credit)?", "移动|联通|电信", "#894000", false,
     "The top-up page's carrier: brown at half opacity (137, 64, 0, 128), a hint of the number's carrier. Half "
     "opacity follows whatever is behind it and stays under 2.6:1 on any background."},
    {"rank-board-.*|e2e-rewards-board-.*", "lv\\.\\d+", "#FFFFFF", false,
     "The rank board's level badge: its plate \"lv_bg\" is as small as the board gives it (50 x 25 units), so the "
     "white, brown-outlined level runs off it onto the student's avatar (a photo or gender icon), its gold rim, the "
     "dark row and, in the board's guide, the spotlight's gold frame; on the plate itself, light for the brown "
     "outline, it reads."},
    {"(e2e-)?mall-share-panel|social-goldmine-share", "QQ好友|QQ空间|微信好友|朋友圈|新浪微博", "#000000", true,
     "The share sheet's captions while its share details load: faded with their entries (a waiting look); once "
     "live they are black on the light sheet, and judged."},
};

bool excepted(const QString& screen, const QString& text, const QColor& fill, bool faded) {
  auto whole = [](const char* pattern, const QString& s) {
    if (!pattern || !*pattern) return true;
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern))).match(s).hasMatch();
  };
  for (const auto& e : kExceptions) {
    if (e.fill && *e.fill && QColor(QString::fromLatin1(e.fill)) != QColor(fill.rgb())) continue;
    if (e.fadedOnly && !faded) continue;
    if (whole(e.screen, screen) && whole(e.text, text)) return true;
  }
  return false;
}

// ---- Colour arithmetic ----

const std::array<double, 256>& linearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

double luminance(int r, int g, int b) {
  const auto& t = linearTable();
  return 0.2126 * t[size_t(r)] + 0.7152 * t[size_t(g)] + 0.0722 * t[size_t(b)];
}
double luminance(QRgb c) { return luminance(qRed(c), qGreen(c), qBlue(c)); }
double luminance(const QColor& c) { return luminance(c.red(), c.green(), c.blue()); }

double ratioOf(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// `top` laid over `under` at its own alpha times `alpha`.
QRgb over(const QColor& top, QRgb under, double alpha) {
  const double a = std::clamp(top.alphaF() * alpha, 0.0, 1.0);
  auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
  return qRgb(mix(top.red(), qRed(under)), mix(top.green(), qGreen(under)), mix(top.blue(), qBlue(under)));
}

QString hex(QRgb c) { return QColor(c).name().toUpper(); }

// ---- What each text is painted with ----

struct Paint {
  QColor fill;                  // what fills the glyphs (invalid: not filled)
  std::optional<QColor> outline;  // what strokes them, when they are outlined
  bool operator==(const Paint& o) const { return fill == o.fill && outline == o.outline; }
};

struct TextItem {
  const ui::View* view = nullptr;
  QString text;
  QRectF region;  // where its glyphs may lie, in root coordinates
  QRectF ink;     // the same without the margin for outlines
  std::vector<Paint> paints;
};

// The paints of an attributed text, one per distinct look of its visible
// characters. `classOutline` is the outlined labels' stroke, which replaces
// the attributes' strokes (they stroke the whole text, then fill it).
std::vector<Paint> paintsOf(const ui::AttributedString& text, const QColor& defaultColor,
                            const std::optional<QColor>& classOutline) {
  std::vector<Paint> out;
  const int n = std::min<int>(int(text.text.size()), 400);
  for (int i = 0; i < n; ++i) {
    if (text.text.at(i).isSpace()) continue;
    const auto a = text.attributesAt(i);
    Paint p;
    p.fill = a.color ? *a.color : defaultColor;
    if (classOutline) {
      p.outline = *classOutline;
    } else if (a.strokeWidth && *a.strokeWidth != 0) {
      const QColor stroke = a.strokeColor ? *a.strokeColor : p.fill;
      // A positive width strokes without filling: the stroke is the text.
      if (*a.strokeWidth > 0) p.fill = stroke;
      else p.outline = stroke;
    }
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

std::optional<QColor> outlineOfClass(const ui::Label& label) {
  if (auto* km = dynamic_cast<const KMlabel*>(&label)) return km->strokeColor();
  if (dynamic_cast<const KMLabelb67f2d*>(&label)) return KMLabelb67f2d::outlineColor();
  if (dynamic_cast<const KMLabel894000_2*>(&label)) return KMLabel894000_2::outlineColor();
  return std::nullopt;
}

// The region clipped by every ancestor that clips its content (scroll views,
// table cells); empty when nothing of it can show.
QRectF clipped(const ui::View& view, QRectF region) {
  for (auto v = view.superview(); v && !region.isEmpty(); v = v->superview())
    if (v->clipsToBounds()) region &= v->presentedRectInRoot();
  return region;
}

// A view fading in or out (a hint on its way out, a panel on its way in) is
// judged at rest, not mid-fade: its text and its own panel fade together, so
// a frame taken during the fade says nothing about how it reads.
bool fading(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview().get())
    if (std::abs(v->presentedAlpha() - v->alpha()) > 0.001) return true;
  return false;
}

double alphaInTree(const ui::View& view) {
  double a = view.presentedAlpha();
  for (auto v = view.superview(); v; v = v->superview()) a *= v->presentedAlpha();
  return a;
}

// A text under an overlay is not judged: a dimming view (the dark veil of a
// dialog, the dark views round a guide's spotlight) painted after it, over
// its glyphs. The veil darkens the text together with what is behind it, so
// the text's own colours say nothing there, and the student is asked to read
// the overlay, not it. Only the dimming views themselves count: a text in a
// guide's spotlight, or on the overlay above the veil, is judged.
bool dimming(const ui::View& v) {
  const double a = v.presentedBackgroundColor().alphaF() * v.presentedAlpha();
  return a >= 0.3 && a < 0.99;
}
bool dimsOver(const ui::View& v, const QRectF& ink) {
  if (v.isHidden() || v.presentedAlpha() < 0.01) return false;
  if (dimming(v)) {
    const QRectF both = v.presentedRectInRoot() & ink;
    // Touching the text's box by a sliver (a spotlight cut to the text) is not lying over it.
    if (both.width() >= 1 && both.height() >= 1) return true;
  }
  for (const auto& s : v.subviews())
    if (dimsOver(*s, ink)) return true;
  return false;
}
bool underOverlay(const ui::View& view, const QRectF& ink) {
  const ui::View* child = &view;
  for (auto parent = view.superview(); parent; child = parent.get(), parent = parent->superview()) {
    bool above = false;
    for (const auto& s : parent->subviews()) {
      if (s.get() == child) {
        above = true;
        continue;
      }
      if (above && dimsOver(*s, ink)) return true;
    }
  }
  return false;
}

// Where a label's glyphs lie: the text's measured size placed in the bounds
// as the label places it (centred vertically, across by its alignment), with
// a few points for outlines and overhanging glyphs. Not the whole frame: a
// wide label must not take in another view's text beside its own.
QRectF textRect(const ui::Label& label) {
  const QRectF b = label.presentedBounds();
  const QSizeF size = ui::TextLayout::measure(label.effectiveText(), label.textDefaults(), b.size());
  const qreal w = std::min(size.width(), b.width()), h = std::min(size.height(), b.height());
  qreal x = b.left();
  if (label.textAlignment() == ui::TextAlignment::Center) x += (b.width() - w) / 2;
  else if (label.textAlignment() == ui::TextAlignment::Right) x += b.width() - w;
  return QRectF(x, b.top() + (b.height() - h) / 2, w, h).adjusted(-3, -3, 3, 3);
}

// The name of the last picture painted before the text under its middle (an
// image view's image or a button's background or image), for the message.
void pictureUnder(const ui::View& v, const ui::View& text, const QPointF& at, QString& name, bool& done) {
  if (done) return;
  if (&v == &text) {
    if (auto* b = dynamic_cast<const ui::Button*>(&v))
      if (!b->currentBackgroundImageName().isEmpty()) name = b->currentBackgroundImageName();
    done = true;
    return;
  }
  if (v.isHidden() || v.presentedAlpha() < 0.01) return;
  if (v.presentedRectInRoot().contains(at)) {
    QString here;
    if (auto* iv = dynamic_cast<const ui::ImageView*>(&v)) here = iv->image().name();
    else if (auto* b = dynamic_cast<const ui::Button*>(&v)) {
      here = b->currentBackgroundImageName();
      if (here.isEmpty()) here = b->currentImage().name();
    }
    if (!here.isEmpty()) name = here;
  }
  for (const auto& s : v.subviews()) pictureUnder(*s, text, at, name, done);
}

void collect(const ui::View& view, const std::function<bool(const ui::View&)>& seen, std::vector<TextItem>& out) {
  if (view.isHidden() || view.presentedAlpha() < 0.01) return;
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
    if (!label->text().trimmed().isEmpty() && seen(view)) {
      TextItem item;
      item.view = &view;
      item.text = label->text();
      item.region = clipped(view, view.convertRectToView(textRect(*label), nullptr));
      item.ink = item.region.adjusted(3, 3, -3, -3);
      item.paints = paintsOf(label->effectiveText(), label->textColor(), outlineOfClass(*label));
      out.push_back(std::move(item));
    }
  } else if (dynamic_cast<const ui::WebView*>(&view)) {
    // A page painted over texts (the bullet comments' marquee rows drift
    // across the study header): not judged, but it crosses what lies under it.
    if (seen(view)) {
      TextItem item;
      item.view = &view;
      item.ink = clipped(view, view.presentedRectInRoot());
      out.push_back(std::move(item));
    }
  } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    const auto attributed = button->currentAttributedTitle();
    const QString title = attributed ? attributed->text : button->currentTitle();
    if (!title.trimmed().isEmpty() && seen(view)) {
      TextItem item;
      item.view = &view;
      item.text = title;
      // A few points round the title's room for glyphs that overhang it.
      const QRectF room = button->titleRect().adjusted(-3, -3, 3, 3);
      item.region = clipped(view, view.convertRectToView(room, nullptr) & view.presentedRectInRoot().adjusted(-3, -3, 3, 3));
      item.ink = item.region.adjusted(3, 3, -3, -3);
      item.paints = paintsOf(attributed ? *attributed : ui::AttributedString(title), button->currentTitleColor(),
                             std::nullopt);
      out.push_back(std::move(item));
    }
  }
  for (const auto& s : view.subviews()) collect(*s, seen, out);
}

// The contrast a text reaches against the pixels behind its glyphs, with the
// background colour that gives it. The statistic: for each glyph pixel, the
// contrast of the (alpha-blended) colour against the background pixel under
// it; the value is the 5th percentile of those, so that the worst background
// the text really lies on counts while a few stray pixels (a picture's
// antialiased edge crossing a glyph) do not.
struct Reading {
  double ratio = 21;
  QRgb background = 0;
};
Reading readingOf(const QColor& colour, double alpha, const std::vector<QRgb>& behind) {
  std::vector<std::pair<double, QRgb>> values;
  values.reserve(behind.size());
  for (QRgb b : behind) values.emplace_back(ratioOf(luminance(over(colour, b, alpha)), luminance(b)), b);
  const size_t k = values.size() / 20;
  std::nth_element(values.begin(), values.begin() + long(k), values.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  return {values[k].first, values[k].second};
}

QString ratioText(double r) { return QString::number(r, 'f', 2) + ":1"; }

}  // namespace

double ratio(const QColor& a, const QColor& b) { return ratioOf(luminance(a), luminance(b)); }

namespace {

// What the texts put on one pixel, read from the marked and the black
// renders: how much of it their fills and their outlines cover as drawn.
struct Cover {
  double fill = 0, outline = 0;
};
Cover coverAt(QRgb marked, QRgb black) {
  return {std::clamp((qRed(marked) - qRed(black)) / 255.0, 0.0, 1.0),
          std::clamp((qGreen(marked) - qGreen(black)) / 255.0, 0.0, 1.0)};
}

// The texts' boxes that lie over each other by more than a sliver.
bool overlapping(const QRectF& a, const QRectF& b) {
  const QRectF both = a & b;
  return both.width() >= 1 && both.height() >= 1;
}

// How much one text's fill covers each pixel as drawn, all other texts left
// out (what covers it, such as a hint's dark panel over a text, counts).
// Outlines are left out: two lines set close together may touch by their
// outlines and still read.
QImage textCover(ui::View& root, const ui::View& text, qreal scale) {
  const QImage marked = ui::snapshotTextOf(root, text, scale, ui::SnapshotText::Marked).convertToFormat(QImage::Format_RGB32);
  const QImage black = ui::snapshotTextOf(root, text, scale, ui::SnapshotText::Black).convertToFormat(QImage::Format_RGB32);
  QImage cover(marked.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < marked.height(); ++y) {
    const auto* m = reinterpret_cast<const QRgb*>(marked.constScanLine(y));
    const auto* k = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    uchar* out = cover.scanLine(y);
    for (int x = 0; x < marked.width(); ++x) {
      const Cover c = coverAt(m[x], k[x]);
      out[x] = uchar(std::lround(c.fill * 255));
    }
  }
  return cover;
}

// Whether two texts' glyphs as drawn touch within a device pixel, somewhere
// in the rectangle: one lies over the other, or runs into it.
bool glyphsMeet(const QImage& a, const QImage& b, const QRect& where) {
  constexpr int kDrawn = 64;
  int meeting = 0;
  const QRect r = where & a.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const uchar* row = a.constScanLine(y);
    for (int x = r.left(); x <= r.right(); ++x) {
      if (row[x] < kDrawn) continue;
      bool near = false;
      for (int yy = std::max(0, y - 1); yy <= std::min(b.height() - 1, y + 1) && !near; ++yy)
        for (int xx = std::max(0, x - 1); xx <= std::min(b.width() - 1, x + 1) && !near; ++xx)
          near = b.constScanLine(yy)[xx] >= kDrawn;
      if (near && ++meeting >= 3) return true;
    }
  }
  return false;
}

// The pixels of one text's region as the renders give them.
struct Pixels {
  QRect rect;  // in device pixels
  std::vector<Cover> cover;
  std::vector<QRgb> shown, bare;
  size_t index(int x, int y) const { return size_t(y - rect.top()) * size_t(rect.width()) + size_t(x - rect.left()); }
  const Cover& coverAt(int x, int y) const { return cover[index(x, y)]; }
};

// The region's pixels from the four renders (RGB32, the same size).
Pixels pixelsOf(const QRect& rect, const QImage& shown, const QImage& bare, const QImage& marked, const QImage& black) {
  Pixels pixels;
  pixels.rect = rect;
  const size_t count = size_t(rect.width()) * size_t(rect.height());
  pixels.cover.reserve(count);
  pixels.shown.reserve(count);
  pixels.bare.reserve(count);
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(bare.constScanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(marked.constScanLine(y));
    const auto* k = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    for (int x = rect.left(); x <= rect.right(); ++x) {
      pixels.cover.push_back(coverAt(m[x], k[x]));
      pixels.shown.push_back(s[x]);
      pixels.bare.push_back(b[x]);
    }
  }
  return pixels;
}

bool outlinePixel(const Cover& c) { return c.outline >= 0.5 && c.outline > c.fill; }

// What an outline as drawn reaches (see the header), the text drawn at
// `alpha`. The border is the outline's pixels next to a pixel the text does
// not draw on. A stroke antialiased into pale blends holds nothing, whatever
// its nominal colour; one solid pixel of a colour that reads is enough. The
// strokes inside a small glyph, which blend fill and outline at any scale,
// are not the border.
OutlineReading outlineReading(const QColor& fill, double alpha, const Pixels& px) {
  const QRect& r = px.rect;
  struct Held {
    double holds = 0, edge = 0, inside = 0;
    QRgb drawn = 0, background = 0;
  };
  std::vector<Held> held(px.cover.size());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const size_t i = px.index(x, y);
      if (!outlinePixel(px.cover[i])) continue;
      const QRgb drawn = px.shown[i], background = px.bare[i];
      const double edge = ratioOf(luminance(drawn), luminance(background));
      const double inside =
          fill.isValid() && fill.alpha() > 0 ? ratioOf(luminance(over(fill, drawn, alpha)), luminance(drawn)) : 21;
      held[i] = {std::min(edge, inside), edge, inside, drawn, background};
    }
  auto bare = [&](int x, int y) {
    if (!r.contains(x, y)) return false;
    const Cover& c = px.coverAt(x, y);
    return c.fill + c.outline < 0.25;
  };
  std::vector<Held> best;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!outlinePixel(px.coverAt(x, y)) || !(bare(x - 1, y) || bare(x + 1, y) || bare(x, y - 1) || bare(x, y + 1)))
        continue;
      Held b;
      for (int yy = std::max(r.top(), y - 1); yy <= std::min(r.bottom(), y + 1); ++yy)
        for (int xx = std::max(r.left(), x - 1); xx <= std::min(r.right(), x + 1); ++xx) {
          const Held& h = held[px.index(xx, yy)];
          if (h.holds > b.holds) b = h;
        }
      best.push_back(b);
    }
  if (best.empty()) return {};
  const size_t k = best.size() / 10;
  std::nth_element(best.begin(), best.begin() + long(k), best.end(),
                   [](const Held& a, const Held& b) { return a.holds < b.holds; });
  const Held& q = best[k];
  return {q.holds, q.edge, q.inside, q.drawn, q.background, best.size()};
}

}  // namespace

OutlineReading outlineReading(const QColor& fill, const QImage& shown, const QImage& bare, const QImage& marked,
                              const QImage& black) {
  auto rgb = [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); };
  const QImage s = rgb(shown);
  if (bare.size() != s.size() || marked.size() != s.size() || black.size() != s.size()) return {};
  return outlineReading(fill, 1.0, pixelsOf(s.rect(), s, rgb(bare), rgb(marked), rgb(black)));
}

QStringList check(ui::View& root, const QImage& shownImage, const QString& screen,
                  const std::function<bool(const ui::View&)>& seen) {
  QStringList problems;
  std::vector<TextItem> items;
  collect(root, seen, items);
  if (items.empty()) return problems;

  const qreal scale = shownImage.devicePixelRatio();
  const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
  auto render = [&](ui::SnapshotText text) {
    return ui::snapshot(root, scale, true, text).convertToFormat(QImage::Format_RGB32);
  };
  const QImage bare = render(ui::SnapshotText::Hidden);
  const QImage marked = render(ui::SnapshotText::Marked);
  const QImage black = render(ui::SnapshotText::Black);
  if (bare.size() != shown.size() || marked.size() != shown.size() || black.size() != shown.size())
    return {QStringLiteral("\"%1\": the screen rendered without its texts has another size").arg(screen)};
  const QPointF origin = root.presentedBounds().topLeft();
  const QRect imageRect = shown.rect();
  const QString at = QStringLiteral(" at scale %1").arg(scale);

  auto who = [&](const TextItem& item) {
    QString picture;
    bool done = false;
    pictureUnder(root, *item.view, item.region.center(), picture, done);
    const QRectF where = item.view->presentedRectInRoot();
    return QStringLiteral("\"%1\"%9: %2 \"%3\" at (%4, %5, %6 x %7)%8")
        .arg(screen, item.view->className(), QString(item.text.left(60)).replace('\n', ' '))
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height())
        .arg(picture.isEmpty() ? QString() : QStringLiteral(" over the picture \"%1\"").arg(picture), at);
  };

  std::map<const ui::View*, QImage> covers;
  auto coverOf = [&](const ui::View& view) -> const QImage& {
    auto it = covers.find(&view);
    if (it == covers.end()) it = covers.emplace(&view, textCover(root, view, scale)).first;
    return it->second;
  };
  auto meet = [&](const TextItem& a, const TextItem& b) {
    const QRectF both = (a.ink & b.ink).translated(-origin);
    const QRect where = QRect(QPoint(int(std::floor(both.left() * scale)) - 1, int(std::floor(both.top() * scale)) - 1),
                              QPoint(int(std::ceil(both.right() * scale)), int(std::ceil(both.bottom() * scale))));
    return glyphsMeet(coverOf(*a.view), coverOf(*b.view), where);
  };

  for (size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (item.paints.empty() || item.region.isEmpty()) continue;
    if (underOverlay(*item.view, item.ink)) continue;
    // A page painted across a text (the bullet comments drift over the study
    // header's figures on purpose): the text is not judged in this snapshot,
    // what is behind it is not one thing. Another text lying over it is a
    // fault of the layout, and said so.
    bool crossed = false;
    for (size_t j = 0; j < items.size() && !crossed; ++j) {
      const auto& other = items[j];
      if (j == i || other.ink.isEmpty() || other.view->isDescendantOfView(item.view) ||
          item.view->isDescendantOfView(other.view) || underOverlay(*other.view, other.ink))
        continue;
      if (other.paints.empty()) {
        crossed = j > i && other.ink.intersects(item.ink);
      } else if (j > i && overlapping(item.ink, other.ink) && meet(item, other)) {
        problems << who(item) + QStringLiteral(" lies over the text \"%1\" of %2 at (%3, %4, %5 x %6)")
                                    .arg(QString(other.text.left(60)).replace('\n', ' '), other.view->className())
                                    .arg(other.view->presentedRectInRoot().x())
                                    .arg(other.view->presentedRectInRoot().y())
                                    .arg(other.view->presentedRectInRoot().width())
                                    .arg(other.view->presentedRectInRoot().height());
      }
    }
    if (crossed) continue;
    const QRectF r = item.region.translated(-origin);
    const QRect px = QRect(QPoint(int(std::floor(r.left() * scale)), int(std::floor(r.top() * scale))),
                           QPoint(int(std::ceil(r.right() * scale)) - 1, int(std::ceil(r.bottom() * scale)) - 1)) &
                     imageRect;
    if (px.isEmpty()) continue;
    const double alpha = alphaInTree(*item.view);
    if (alpha < 0.01 || fading(*item.view)) continue;

    // The glyph pixels, found by what the texts cover as drawn (not by how
    // much they change the screen, which would drop exactly the pixels that
    // melt into what is behind them): the fill's pixels, with what is behind
    // each, and the outline's pixels, as drawn, with what is behind each.
    const Pixels pixels = pixelsOf(px, shown, bare, marked, black);
    std::vector<QRgb> behind;
    for (size_t j = 0; j < pixels.cover.size(); ++j)
      if (pixels.cover[j].fill >= 0.25) behind.push_back(pixels.bare[j]);
    // Nothing of the text drawn here (scrolled out of its table's view,
    // or under a view painted over it): nothing to read.
    if (behind.size() < 8) continue;

    // A text reads when its fill stands out from what is behind it, or, when
    // it is outlined, when the outline as drawn does and the fill stands out
    // from it.
    for (const auto& paint : item.paints) {
      const bool filled = paint.fill.isValid() && paint.fill.alpha() > 0;
      if (!filled && !paint.outline) continue;
      if (excepted(screen, item.text, paint.fill, alpha < 0.99)) continue;
      const Reading fill = filled ? readingOf(paint.fill, alpha, behind) : Reading{0, 0};
      if (fill.ratio >= kNeeded) continue;
      if (!paint.outline) {
        problems << who(item) + QStringLiteral(": text %1 on %2 reads %3")
                                    .arg(paint.fill.name().toUpper(), hex(fill.background), ratioText(fill.ratio));
        continue;
      }
      const OutlineReading edge = outlineReading(paint.fill, alpha, pixels);
      if (edge.border > 0 && edge.holds >= kNeeded) continue;
      problems << who(item) +
                      QStringLiteral(": text %1 on %2 reads %3; its outline %4 is drawn as %5 on %6, which reads %7, "
                                     "the text on it %8")
                          .arg(paint.fill.name().toUpper(), hex(fill.background), ratioText(fill.ratio),
                               paint.outline->name().toUpper(), edge.holds > 0 ? hex(edge.drawn) : QStringLiteral("nothing"),
                               hex(edge.background), ratioText(edge.edge), ratioText(edge.inside));
    }
  }
  return problems;
}

}  // namespace contrast
