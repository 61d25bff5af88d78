// The texts drawn inside our own pictures (resources/images/*.svg: button
// captions, titles, badges) must read at the window's own scale, one pixel per
// point, at the size each picture is drawn on screen. The narrowest window
// (320 points wide) draws the design-sized pictures smallest, so the sizes
// below are the ones found on it.
//
// Each text is judged by its drawn pixels. The picture is drawn again with the
// text left out (what is behind it), with the text's fill in pure red and its
// stroke in pure green, and with both in black: the red difference of the last
// two is how much of a pixel the fill covers, the green difference how much
// the stroke covers where the fill leaves it visible. A text reads when
//  - its fill reads at 3:1 against the picture behind it (the 5th percentile
//    over the pixels the fill mostly covers), or
//  - outlined: judged as the screens' contrast check judges an outline
//    (contrast::outlineReading). The outline's pixels are where it shows
//    (stroke coverage at least 0.5 and more than the fill's); one holds the
//    text apart when it reads at 3:1 against what is behind it and the fill
//    reads at 3:1 against it. Along the outline's outer border, the best of
//    them within one pixel counts, and nine tenths of the border must be
//    held: the weakest tenth decides, not the median, so a caption half of
//    whose outline melts into the picture does not read.
// Both ways a picture reaches the screen count, the worse one deciding: the
// picture rasterised at its own size and then drawn into its frame (what
// ui::Image does at scale 1), and the picture rendered straight at the size of
// its frame. Pixels rather than attributes decide, since Qt's SVG renderer
// does not draw a text's stroke at its stroke-width (it draws it at
// font-size / 100 of it).
#include "ContrastCheck.h"
#include "platform/ui/Image.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// A namespace of its own: the folder's test files are compiled together.
namespace picture_text {
namespace {

using ui::EdgeInsets;
using ui::Image;

constexpr double kNeeded = 3.0;

// Where a picture is drawn: its frame in points on the 320-point window
// (design sizes d(n) = 320 n / 750), smallest where several screens use it.
// A picture that a screen stretches with cap insets names them. A picture no
// screen names directly (a frame of an animation, a pressed look picked by
// name pattern) is drawn at the size of the one it stands in for.
struct Placement {
  const char* name;
  double width = 0, height = 0;  // 0: the picture's own size
  EdgeInsets caps = EdgeInsets();
};

constexpr double kWindow = 320;
constexpr double d(double n) { return kWindow * n / 750; }

const Placement kPlacements[] = {
    // Login pager: fixed 130 x 50 point buttons.
    {"denglu_", 130, 50},
    {"dengluliang_", 130, 50},
    {"zhuce_", 130, 50},
    {"zhuceliang_", 130, 50},
    {"tips1", 320, 358},
    {"tips2", 320, 358},
    {"tips3", 320, 358},
    // The SMS code button: 132 x 56 on the registration screen, smaller on the top-up page.
    {"yanzhengma", 115.2, 43.9},
    {"yanzhengma_click", 115.2, 43.9},
    // The blacklist switch: a button image shrunk into d(125) x d(52).
    {"barrages_off", 41.2, 22.2},
    {"barrages_on", 41.2, 22.2},
    // Mall.
    {"buy_yes", 227.0, 35.0},
    {"buy_yes_clicked", 227.0, 35.0},
    {"buy_no_jinbi", 227.0, 35.0},
    {"buy_no_prod", 227.0, 35.0},
    {"exchange_cuxiao", 38.0, 39.3},
    {"exchange_remai", 38.0, 39.3},
    {"exchange_xinpin", 38.0, 39.3},
    {"hot_charg_bg", 85.3, 59.7},
    {"hot_charg_chose_bg", 85.3, 59.7},
    {"qianghongbao", 59.3, 24.6},
    {"qianghongbao_c", 59.3, 24.6},
    {"duihuantitle", d(304), d(84)},
    // Explanation pages' title pictures, d(363) x d(98).
    {"dashang_plain", d(363), d(98)},
    {"invate_explain", d(363), d(98)},
    // Tab roots' title pictures, d(304) x d(84).
    {"discovery_tittle", d(304), d(84)},
    {"lingshang", d(304), d(84)},
    {"me_tittle", d(304), d(84)},
    // Rewards.
    {"lingshang_task_bar", 270.1, 37.1},
    {"lingshang_rank_bar", 270.1, 37.1},
    {"find_qiandao_title", d(496), d(126)},
    {"invate_title", 212.1, 53.3},
    {"qiudashang_title", 212.1, 53.3},
    {"tittle_rank", 212.1, 53.8},
    {"title_rank_rule", 132.3, 38.4},
    {"frist_rank", 41, 41},
    {"second_rank", 41, 41},
    {"third_rank", 41, 41},
    {"xiongmao", 190.7, 188.2},
    // Claim buttons d(115) x d(65); the claimed and expired marks of a rank
    // reward are shrunk into d(79) x d(43).
    {"lingqubt", d(115), d(65)},
    {"quwancheng", d(115), d(65)},
    {"lingqu", 32.5, 18.3},
    {"guoqi", 32.5, 18.3},
    // Shell: guides and the task picture.
    {"guide_tip_2", d(500), d(180)},
    {"guide_tip_12", d(450), d(187)},
    {"guide_tip_19", d(450), d(187)},
    {"guide_tip_accuracy", d(504), d(176)},
    {"guide_tip_accuracy1", d(504), d(176)},
    {"guide_tip_activity1", d(504), d(176)},
    {"guide_tip_activity2", d(504), d(176)},
    {"icon_job", 182.6, 164.3},
    {"icon_job1", 182.6, 281.2},
    {"icon_job2", 182.6, 281.2},
    {"icon_job3", 182.6, 281.2},
    {"icon_job4", 182.6, 281.2},
    {"icon_job5", 182.6, 281.2},
    {"icon_job6", 182.6, 281.2},
    // The avatar's VIP badge, d(56) x d(28) (kept transparent by the screens).
    {"head_vip", d(56), d(28)},
    // Study tab.
    {"smart", 293.5, 78.5},
    {"smart_click", 293.5, 78.5},
    {"home_bestscore", 227.8, 51.2},
    {"home_zixuan02", 291.8, 37.1},
    {"kemora_title", 117.8, 32.4},
    {"zhenlaile", 200, 44},
    {"zhenlaile_c", 200, 44},
    {"shuoming_huoyudu", d(299), d(82)},
    {"shuoming_jinbi", d(299), d(82)},
    {"shuoming_lv", d(299), d(82)},
    {"shuoming_meili", d(299), d(82)},
    {"shuoming_tili", d(299), d(82)},
    {"shuoming_zhunquelv", d(299), d(82)},
    {"ok_nomal", 189.4, 45.7},
    {"ok_clicked", 189.4, 45.7},
    {"ok_gray", 189.4, 45.7},
    // Result screen and its overlays.
    {"chakan", d(322), d(110)},
    {"chakan_c", d(322), d(110)},
    {"zailai", d(322), d(110)},
    {"zailai_c", d(322), d(110)},
    {"result_huode", d(198), d(128)},
    {"result_biao", d(414), d(389.7)},
    {"result_jinbi", d(414), d(389.7)},
    {"shengji1", d(596), d(672)},
    {"shengji_jiesuo", d(542), d(102)},
    {"shengji_lv", d(86), d(49)},
    // Profile and social.
    {"tips", d(625), d(950)},
    {"fuzhi", 46.9, 25.6},
    {"fuzhi_c", 46.9, 25.6},
    {"my_item_my_golden", 20.1, 20.1},
    {"icon_rank", 29.9, 29.9},
    {"jinbi_icon", 154.0, 152.7},
    {"jinbi_icon_gray", 154.0, 152.7},
    {"yitianjia", d(78), d(44)},
};

// ---- The picture's text elements ----

struct TextElement {
  qsizetype start = 0, length = 0;  // the whole element in the document
  QString open;                     // its opening tag
  QString content;                  // the text, markup stripped
  QString key;                      // position, transform and text: the elements drawn as one text
};

QString attribute(const QString& tag, const QString& name) {
  const QRegularExpression re(QStringLiteral("(?<![-\\w])%1\\s*=\\s*\"([^\"]*)\"").arg(name));
  const auto m = re.match(tag);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString withAttribute(QString tag, const QString& name, const QString& value) {
  const QRegularExpression re(QStringLiteral("(?<![-\\w])%1\\s*=\\s*\"[^\"]*\"").arg(name));
  if (tag.contains(re)) return tag.replace(re, QStringLiteral("%1=\"%2\"").arg(name, value));
  const qsizetype close = tag.lastIndexOf(u'>');
  return tag.insert(close, QStringLiteral(" %1=\"%2\"").arg(name, value));
}

std::vector<TextElement> textElements(const QString& svg) {
  std::vector<TextElement> out;
  static const QRegularExpression re(QStringLiteral("(<text\\b[^>]*>)(.*?)</text>"),
                                     QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  for (auto it = re.globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    TextElement e;
    e.start = m.capturedStart(0);
    e.length = m.capturedLength(0);
    e.open = m.captured(1);
    e.content = m.captured(2);
    e.content.remove(tags);
    e.content = e.content.trimmed();
    e.key = attribute(e.open, QStringLiteral("x")) + u'|' + attribute(e.open, QStringLiteral("y")) + u'|' +
            attribute(e.open, QStringLiteral("transform")) + u'|' + e.content;
    out.push_back(e);
  }
  return out;
}

enum class Variant { Shown, Behind, Marked, Black };

// The document with the elements of one text changed: left out, or painted
// in the marking colours.
QByteArray variantOf(const QString& svg, const std::vector<TextElement>& elements, const QString& key, Variant v) {
  if (v == Variant::Shown) return svg.toUtf8();
  QString out = svg;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (it->key != key) continue;
    QString element = out.mid(it->start, it->length);
    if (v == Variant::Behind) {
      element.clear();
    } else {
      QString tag = it->open;
      const QString fill = attribute(tag, QStringLiteral("fill"));
      const QString stroke = attribute(tag, QStringLiteral("stroke"));
      if (fill != u"none")
        tag = withAttribute(tag, QStringLiteral("fill"),
                            v == Variant::Marked ? QStringLiteral("#FF0000") : QStringLiteral("#000000"));
      if (!stroke.isEmpty() && stroke != u"none")
        tag = withAttribute(tag, QStringLiteral("stroke"),
                            v == Variant::Marked ? QStringLiteral("#00FF00") : QStringLiteral("#000000"));
      element.replace(0, it->open.size(), tag);
    }
    out.replace(it->start, it->length, element);
  }
  return out.toUtf8();
}

// ---- Drawing ----

enum class Route { ThroughImage, Straight };

// The picture in its frame at one pixel per point.
QImage drawn(const QByteArray& svg, const Placement& at, QSizeF frame, Route route) {
  const QSize px(int(std::ceil(frame.width())), int(std::ceil(frame.height())));
  QImage out(px, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (route == Route::ThroughImage) {
    Image img = Image::fromData(svg, 1);
    if (!at.caps.isZero()) img = img.resizableImage(at.caps);
    img.draw(p, QRectF(QPointF(0, 0), frame));
  } else {
    QSvgRenderer r(svg);
    r.render(&p, QRectF(QPointF(0, 0), frame));
  }
  p.end();
  return out;
}

// What a transparent part of a picture shows is the screen under it: a text
// there must read on the dark pages (the window's teal) and on the light
// framed panels (their cream inside) alike.
const QColor kBackdrops[] = {QColor(41, 92, 93), QColor(255, 248, 231)};

QImage over(const QImage& picture, const QColor& backdrop) {
  QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(backdrop);
  QPainter p(&out);
  p.drawImage(0, 0, picture);
  p.end();
  return out.convertToFormat(QImage::Format_RGB32);
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(std::floor(q * double(v.size() - 1) + 0.5)));
  return v[i];
}

struct Verdict {
  double fillBehind = 0;  // 5th percentile of the fill against what is behind it
  contrast::OutlineReading outline;
  int fillPixels = 0;
  // The better of the two ways to read.
  double score() const {
    return std::max(fillPixels > 0 ? fillBehind : 0.0, outline.border > 0 ? outline.holds : 0.0);
  }
  bool reads() const { return score() >= kNeeded; }
};

// The four drawings of one text, before they are laid over a backdrop.
struct Drawings {
  QImage shown, behind, marked, black;
};

Drawings drawings(const QString& svg, const std::vector<TextElement>& elements, const QString& key,
                  const Placement& at, QSizeF frame, Route route) {
  return {drawn(variantOf(svg, elements, key, Variant::Shown), at, frame, route),
          drawn(variantOf(svg, elements, key, Variant::Behind), at, frame, route),
          drawn(variantOf(svg, elements, key, Variant::Marked), at, frame, route),
          drawn(variantOf(svg, elements, key, Variant::Black), at, frame, route)};
}

Verdict judge(const Drawings& drawings, const QColor& fill, const QColor& backdrop) {
  const QImage shown = over(drawings.shown, backdrop);
  const QImage behind = over(drawings.behind, backdrop);
  const QImage marked = over(drawings.marked, backdrop);
  const QImage black = over(drawings.black, backdrop);
  std::vector<double> fillBehind;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const double fillCover = std::clamp((qRed(marked.pixel(x, y)) - qRed(black.pixel(x, y))) / 255.0, 0.0, 1.0);
      if (fillCover >= 0.5) fillBehind.push_back(contrast::ratio(fill, QColor(behind.pixel(x, y))));
    }
  }
  Verdict v;
  v.fillPixels = int(fillBehind.size());
  v.fillBehind = percentile(fillBehind, 0.05);
  v.outline = contrast::outlineReading(fill, shown, behind, marked, black);
  return v;
}

// The pictures as built into the program; KEMORA_PICTURES_FROM names a folder
// to read them from instead (pictures being redrawn, without a rebuild).
QString picturesFolder() {
  const QString from = qEnvironmentVariable("KEMORA_PICTURES_FROM");
  return from.isEmpty() ? QStringLiteral(":/images") : from;
}

QString readPicture(const QString& name) {
  QFile f(QStringLiteral("%1/%2.svg").arg(picturesFolder(), name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

QStringList picturesWithText() {
  QStringList out;
  const QStringList all = QDir(picturesFolder()).entryList({QStringLiteral("*.svg")}, QDir::Files);
  for (const QString& file : all) {
    const QString name = file.chopped(4);
    if (readPicture(name).contains(QLatin1String("<text"))) out << name;
  }
  return out;
}

std::optional<Placement> placementOf(const QString& name) {
  for (const Placement& p : kPlacements)
    if (name == QLatin1String(p.name)) return p;
  return std::nullopt;
}

QString ratioText(double r) { return QString::number(r, 'f', 2) + QStringLiteral(":1"); }

// With KEMORA_PICTURES_DIR set, each picture as drawn at scale 1 (and four
// times enlarged, pixel for pixel) is saved there to be looked at.
void savePicture(const QString& name, const QImage& img) {
  const QString dir = qEnvironmentVariable("KEMORA_PICTURES_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  img.save(QStringLiteral("%1/%2.png").arg(dir, name));
  img.scaled(img.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
      .save(QStringLiteral("%1/%2@4.png").arg(dir, name));
}

// ... and the measures of every text, one line each, in measures.txt.
void saveMeasures(const QStringList& lines) {
  const QString dir = qEnvironmentVariable("KEMORA_PICTURES_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QFile f(QStringLiteral("%1/measures.txt").arg(dir));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write((lines.join(u'\n') + u'\n').toUtf8());
}

class PictureText : public ::testing::Test {
 protected:
  void SetUp() override { Image::setRenderScale(1); }
  void TearDown() override { Image::setRenderScale(0); }
};

TEST_F(PictureText, EveryTextInOurPicturesReadsAtScaleOneAtItsDrawnSize) {
  const QStringList names = picturesWithText();
  ASSERT_GT(names.size(), 50) << "the pictures with text were not found in the resources";
  // Every picture with text has its place in the table, so that a new one is
  // judged at the size it is drawn rather than at its own.
  for (const QString& name : names) EXPECT_TRUE(placementOf(name)) << name.toStdString() << " has no size in the table";
  QStringList failures, measures;
  for (const QString& name : names) {
    const QString svg = readPicture(name);
    const Placement at = placementOf(name).value_or(Placement{"", 0, 0, EdgeInsets()});
    const QSizeF own = QSvgRenderer(svg.toUtf8()).defaultSize();
    const QSizeF frame = at.width > 0 ? QSizeF(at.width, at.height) : own;
    const std::vector<TextElement> elements = textElements(svg);
    savePicture(name, over(drawn(svg.toUtf8(), at, frame, Route::ThroughImage), kBackdrops[0]));
    QStringList seen;
    for (const TextElement& e : elements) {
      if (seen.contains(e.key)) continue;
      seen << e.key;
      // The text's fill: the topmost of its elements that fills.
      QColor fill;
      for (const TextElement& other : elements) {
        if (other.key != e.key) continue;
        const QString f = attribute(other.open, QStringLiteral("fill"));
        if (!f.isEmpty() && f != u"none") fill = QColor(f);
      }
      if (!fill.isValid()) fill = Qt::black;
      std::optional<Verdict> worst;
      for (Route route : {Route::ThroughImage, Route::Straight}) {
        if (route == Route::Straight && !at.caps.isZero()) continue;  // a stretched picture is only drawn in slices
        const Drawings drawn = drawings(svg, elements, e.key, at, frame, route);
        for (const QColor& backdrop : kBackdrops) {
          const Verdict v = judge(drawn, fill, backdrop);
          if (!worst || v.score() < worst->score()) worst = v;
        }
      }
      const QString line =
          QStringLiteral("%1 (%2 x %3 pt) \"%4\" in %5: fill against the picture %6 (%7 px); outline "
                         "%8 on nine tenths of its border (%9 px): against the picture %10, fill against it %11")
              .arg(name, QString::number(frame.width(), 'f', 1), QString::number(frame.height(), 'f', 1),
                   e.content, fill.name().toUpper(), ratioText(worst->fillBehind),
                   QString::number(worst->fillPixels), ratioText(worst->outline.holds))
              .arg(worst->outline.border)
              .arg(ratioText(worst->outline.edge), ratioText(worst->outline.inside));
      measures << line;
      if (!worst->reads()) failures << line;
    }
  }
  saveMeasures(measures);
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts in pictures read below 3:1 at scale 1:\n"
                                  << failures.join(u'\n').toStdString();
}

// The prize of an opened chest lies over the heading "获得" (the prize view is
// in front), the heading's top 50 design units above the prize's: the prize
// picture must leave the heading's ribbon clear, in the frame the overlay
// gives it, at the 1.3 times its bounce swells it to and at the 1.04 times it
// rests at after.
QImage drawnInWindow(const QString& name, const QRectF& frame, qreal scale) {
  QImage out(QSize(int(kWindow), 568), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  p.translate(frame.center());
  p.scale(scale, scale);
  p.translate(-frame.center());
  Image::fromData(readPicture(name).toUtf8(), 1).draw(p, frame);
  p.end();
  return out;
}

TEST_F(PictureText, ChestPrizesLeaveTheHeadingAboveThemClear) {
  const QRectF prize((kWindow - d(414)) / 2, d(450), d(414), d(389.7));
  const QRectF heading((kWindow - d(198)) / 2, prize.top() - d(50), d(198), d(128));
  const QImage ribbon = drawnInWindow(QStringLiteral("result_huode"), heading, 1);
  int ribbonPixels = 0;
  for (int y = 0; y < ribbon.height(); ++y)
    for (int x = 0; x < ribbon.width(); ++x) ribbonPixels += qAlpha(ribbon.pixel(x, y)) >= 26;
  ASSERT_GT(ribbonPixels, 500) << "the heading picture draws nothing";
  for (const char* name : {"result_jinbi", "result_biao", "result_dui", "result_shu", "result_tili"}) {
    for (qreal scale : {1.0, 1.3, 1.04}) {
      const QImage drawnPrize = drawnInWindow(QString::fromLatin1(name), prize, scale);
      if (scale == 1.0) {
        // As the overlay shows them (on its black at 0.9), to be looked at.
        QImage shown(ribbon.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(QColor(0, 0, 0));
        QPainter p(&shown);
        p.drawImage(0, 0, ribbon);
        p.drawImage(0, 0, drawnPrize);
        p.end();
        savePicture(QStringLiteral("overlay_%1").arg(QString::fromLatin1(name)), shown.copy(QRect(0, 120, 320, 260)));
      }
      int covered = 0;
      QRect where;
      for (int y = 0; y < ribbon.height(); ++y) {
        for (int x = 0; x < ribbon.width(); ++x) {
          // Where the heading shows (10 % or more) the prize must stay under 5 %.
          if (qAlpha(ribbon.pixel(x, y)) >= 26 && qAlpha(drawnPrize.pixel(x, y)) >= 13) {
            ++covered;
            where |= QRect(x, y, 1, 1);
          }
        }
      }
      EXPECT_EQ(covered, 0) << name << " at " << scale << " times covers " << covered
                            << " pixels of the heading, within (" << where.x() << ", " << where.y() << ", "
                            << where.width() << " x " << where.height() << ")";
    }
  }
}

// The region, grade and school pickers write each row's name in white
// (Helvetica-Bold d(30), outlined 1 point in brown, which shows less than a
// pixel) from 5 points in, on "school_cell" stretched with caps 25, 10, 25, 10
// to rows d(88) high: the picture behind the name must be dark enough for the
// white itself, at every window width.
TEST_F(PictureText, RegionRowsAreDarkEnoughForTheirWhiteNames) {
  const Image cell = Image::fromData(readPicture(QStringLiteral("school_cell")).toUtf8(), 1)
                         .resizableImage(EdgeInsets(25, 10, 25, 10));
  ASSERT_FALSE(cell.isNull());
  for (qreal width : {320.0, 375.0, 414.0}) {
    const qreal k = width / 750;
    const QSizeF row((704 - 60) * k, 88 * k);
    QImage drawnRow(row.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    drawnRow.fill(QColor(255, 248, 231));  // the panel the list lies on
    QPainter p(&drawnRow);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    cell.draw(p, QRectF(QPointF(0, 0), row));
    p.end();
    // Where the glyphs of a name lie: the label's 220 points from 5 in,
    // the font's height about the row's middle.
    const qreal font = 30 * k;
    const QRect name(5, int(row.height() / 2 - font * 0.55), 220, int(std::ceil(font * 1.1)));
    std::vector<double> ratios;
    for (int y = name.top(); y <= name.bottom(); ++y)
      for (int x = name.left(); x <= name.right(); ++x)
        ratios.push_back(contrast::ratio(Qt::white, QColor(drawnRow.pixel(x, y))));
    EXPECT_GE(percentile(ratios, 0.05), kNeeded) << "at " << width << " points wide the rows read at "
                                                  << percentile(ratios, 0.05) << ":1 under a white name";
  }
}

// A mark at the right end of an entry, drawn as at scale 1 over the entry:
// a picture stretched over the row with cap insets, or a plain colour. The
// whole drawing may be shifted by a fraction of a pixel (where a layout puts
// a row is rarely on the pixel grid).
struct Entry {
  const char* what;
  QColor plain;               // invalid: the picture
  const char* picture = "";   // stretched over the row on the framed panel's cream
  EdgeInsets caps = EdgeInsets();
};

Image pictureNamed(const char* name) { return Image::fromData(readPicture(QString::fromLatin1(name)).toUtf8(), 1); }

struct MarkOnEntry {
  QImage alone, behind, shown;
};

MarkOnEntry markOnEntry(const Image& mark, const QRectF& at, const QSizeF& row, const Entry& e, QPointF shift) {
  const QSize px = row.toSize() + QSize(2, 2);
  auto canvas = [&](const QColor& fill, const std::function<void(QPainter&)>& draw) {
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(fill);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.translate(shift);
    draw(p);
    return out;
  };
  MarkOnEntry m;
  m.alone = canvas(Qt::transparent, [&](QPainter& p) { mark.draw(p, at); });
  m.behind = canvas(e.plain.isValid() ? e.plain : QColor(255, 248, 231), [&](QPainter& p) {
    if (e.plain.isValid()) return;
    pictureNamed(e.picture).resizableImage(e.caps).draw(p, QRectF(QPointF(0, 0), row));
  });
  m.shown = m.behind.copy();
  {
    QPainter p(&m.shown);
    p.drawImage(0, 0, m.alone);
  }
  return m;
}

// How each pixel that the mark covers at least half of stands out from the
// entry as drawn behind it.
std::vector<double> markRatios(const MarkOnEntry& m) {
  std::vector<double> out;
  for (int y = 0; y < m.alone.height(); ++y)
    for (int x = 0; x < m.alone.width(); ++x)
      if (qAlpha(m.alone.pixel(x, y)) >= 128)
        out.push_back(contrast::ratio(QColor(m.shown.pixel(x, y)), QColor(m.behind.pixel(x, y))));
  return out;
}

// The arrows at the right end of an entry (normal and pressed; drawn at
// their own size by the row buttons) must stand out on every entry they are
// put on: the grade and region pickers' amber rows, the cream cards and
// panels, the dark teal cards and the page itself. They are two-toned for
// that, a pale chevron in a dark rim: a part of each as large as a stroke
// reaches 3:1 against the entry, its rim on a light entry, its core on a
// dark one.
TEST_F(PictureText, TheEntryArrowsStandOutOnEveryEntry) {
  const qreal k = kWindow / 750;
  const QSizeF row((704 - 60) * k, 88 * k);
  const Entry entries[] = {{"the pickers' amber row", QColor(), "school_cell", EdgeInsets(25, 10, 25, 10)},
                           {"a cream card (bg_3)", QColor(255, 253, 244)},
                           {"a cream panel", QColor(255, 243, 214)},
                           {"a dark card (bg_2)", QColor(36, 73, 74)},
                           {"the page", QColor(41, 92, 93)}};
  for (const char* name : {"arrow_right", "arrow_right_click"}) {
    const Image arrow = pictureNamed(name);
    ASSERT_FALSE(arrow.isNull()) << name;
    // Where the row buttons put it: centred, moved right by half of d(563).
    const QRectF at(QPointF(row.width() / 2 + 563 * k / 2 - arrow.size().width() / 2,
                            (row.height() - arrow.size().height()) / 2),
                    arrow.size());
    for (const Entry& e : entries) {
      const std::vector<double> ratios = markRatios(markOnEntry(arrow, at, row, e, QPointF()));
      const int covered = int(ratios.size());
      const int standing = int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r >= kNeeded; }));
      ASSERT_GT(covered, 0) << name;
      EXPECT_GE(standing, std::max(20, covered / 3))
          << name << " on " << e.what << ": " << standing << " of its " << covered << " pixels reach 3:1";
    }
  }
}

// The tick at the chosen row is small: the choosers (sex, track, friend
// preference, self-evaluation) draw it into d(23) x d(21), under 10 x 9
// points on the narrowest window, on their cream rows (bg_3); the grade list
// draws it at its own 23 x 21 on its amber rows (school_cell). A student sees
// its pixels as drawn there at scale 1, blurred by the shrinking, against
// the row: nine tenths of the pixels it covers at least half of must reach
// 3:1 against the row behind them, on every window width and wherever the
// row falls on the pixel grid.
TEST_F(PictureText, TheTickReadsOnEveryRowItMarksAtItsDrawnSize) {
  const Image tick = pictureNamed("selected");
  ASSERT_FALSE(tick.isNull());
  const Entry chooserRow{"the choosers' cream row", QColor(), "bg_3", EdgeInsets(10, 10, 10, 10)};
  const Entry gradeRow{"the grade list's amber row", QColor(), "school_cell", EdgeInsets(25, 10, 25, 10)};
  for (qreal window : {320.0, 375.0, 414.0}) {
    const qreal k = window / 750;
    struct Place {
      const Entry& entry;
      QSizeF row;
      QRectF at;
    };
    const QSizeF chooser((704 - 54) * k, 100 * k), grade(644 * k, 88 * k);
    const Place places[] = {
        {chooserRow, chooser, QRectF(580 * k, (chooser.height() - 21 * k) / 2, 23 * k, 21 * k)},
        // A button image at its own size, centred, moved right by half of d(563).
        {gradeRow, grade,
         QRectF(QPointF(grade.width() / 2 + 563 * k / 2 - 23.0 / 2, (grade.height() - 21) / 2), QSizeF(23, 21))}};
    for (const Place& place : places) {
      double worst = 21;
      QPointF worstShift;
      for (int i = 0; i < 16; ++i) {
        const QPointF shift((i % 4) / 4.0, (i / 4) / 4.0);
        const std::vector<double> ratios = markRatios(markOnEntry(tick, place.at, place.row, place.entry, shift));
        ASSERT_GE(ratios.size(), 20u) << "the tick draws almost nothing on " << place.entry.what;
        const double reading = percentile(ratios, 0.1);
        if (reading < worst) {
          worst = reading;
          worstShift = shift;
        }
      }
      EXPECT_GE(worst, kNeeded) << QStringLiteral("the tick (%1 x %2 pt) on %3 at %4 points wide, shifted by (%5, %6) "
                                                  "px: nine tenths of its pixels read %7")
                                       .arg(place.at.width(), 0, 'f', 1)
                                       .arg(place.at.height(), 0, 'f', 1)
                                       .arg(QString::fromLatin1(place.entry.what))
                                       .arg(window)
                                       .arg(worstShift.x())
                                       .arg(worstShift.y())
                                       .arg(ratioText(worst))
                                       .toStdString();
    }
  }
}

}  // namespace
}  // namespace picture_text
