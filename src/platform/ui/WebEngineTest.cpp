#include "platform/ui/WebEngineTest.h"

#include "platform/core/Scheduler.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

struct Stand {
  QString html;
  QString failure;
};

// Shared by every test engine in the process, until clearPages.
QHash<QUrl, Stand>& stands() {
  static QHash<QUrl, Stand> map;
  return map;
}

// Dot matches newlines, so the lazy patterns below span elements written over several lines.
const QRegularExpression::PatternOptions kCi =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Comments go first, so tags inside a commented-out block are neither removed twice nor left to
// count as visible text or images.
QString stripInvisible(QString s) {
  static const QRegularExpression comments(QStringLiteral("<!--.*?-->"), kCi);
  static const QRegularExpression head(QStringLiteral("<head\\b.*?</head\\s*>"), kCi);
  static const QRegularExpression script(QStringLiteral("<script\\b.*?</script\\s*>"), kCi);
  static const QRegularExpression style(QStringLiteral("<style\\b.*?</style\\s*>"), kCi);
  static const QRegularExpression title(QStringLiteral("<title\\b.*?</title\\s*>"), kCi);
  s.remove(comments);
  s.remove(head);
  s.remove(script);
  s.remove(style);
  s.remove(title);
  return s;
}

// Takes the first px font-size anywhere in the HTML, style blocks included. For example,
// "font-size: 12px" gives 12; no match, or 0, gives 16.
double fontSizeOf(const QString& html) {
  static const QRegularExpression re(QStringLiteral("font-size\\s*:\\s*(\\d+(?:\\.\\d+)?)px"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(html);
  const double size = m.hasMatch() ? m.captured(1).toDouble() : 16.0;
  return size > 0 ? size : 16.0;
}

// Zero when the page sets no px min-height, so it never raises the measure then.
double minHeightOf(const QString& html) {
  static const QRegularExpression re(QStringLiteral("min-height\\s*:\\s*(\\d+(?:\\.\\d+)?)px"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(html);
  return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// The first value of a style property, e.g. "color" or "text-align"
// (not "background-color"); empty when the page sets none.
QString styleOf(const QString& html, const QString& property) {
  // The class before the name keeps "background-color" from matching "color". The pattern depends
  // on the property, so it is built on each call.
  const QRegularExpression re(QStringLiteral("(?:^|[;\\s\"'{])") + QRegularExpression::escape(property) +
                                  QStringLiteral("\\s*:\\s*([^;\"'}]+)"),
                              QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(html);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString titleOf(const QString& html) {
  static const QRegularExpression re(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"), kCi);
  const auto m = re.match(html);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Width of one character in a font of `size` px: narrow Latin, wide CJK.
double advance(QChar c, double size) {
  // Code points below U+2E80 take 0.55 of the size: at 16 px that is 8.8 px, against 16 px for one
  // at or above.
  if (c.unicode() < 0x2E80) return size * 0.55;
  return size;
}

}  // namespace

// alive_ is shared only with posted tasks, so they can tell the engine is gone through their
// weak_ptr.
WebEngineTest::WebEngineTest(WebEngineHost& host) : host_(host), alive_(std::make_shared<int>(0)) {}

WebEngineTest::~WebEngineTest() = default;

void WebEngineTest::setPage(const QUrl& url, const QString& html) { stands()[url] = Stand{html, QString()}; }

void WebEngineTest::setFailure(const QUrl& url, const QString& error) {
  // An empty error still makes a failure, with the default message.
  stands()[url] = Stand{QString(), error.isEmpty() ? QStringLiteral("无法打开网页") : error};
}

void WebEngineTest::clearPages() { stands().clear(); }

void WebEngineTest::loadHtml(const QString& html, const QUrl& baseUrl) {
  // With no base address the page's url reads as about:blank.
  startLoad(html, baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl, QString());
}

void WebEngineTest::loadUrl(const QUrl& url) {
  QString failure;
  QString html;
  auto it = stands().constFind(url);
  if (it != stands().constEnd()) {
    html = it->html;
    failure = it->failure;
  } else if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
    failure = QStringLiteral("无法打开网页");
  } else if (url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
    // A qrc address maps to the ":"-prefixed resource path that QFile opens.
    const QString path = url.scheme() == QLatin1String("qrc") ? QStringLiteral(":") + url.path() : url.toLocalFile();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      html = QString::fromUtf8(f.readAll());
    } else {
      failure = QStringLiteral("无法打开网页");
    }
  }
  // Any other address loads as an empty page: the test engine fetches nothing.
  startLoad(html, url, failure);
}

void WebEngineTest::startLoad(const QString& html, const QUrl& url, const QString& failure) {
  // Each load takes a new generation; the posted completion runs only if it is still the newest
  // and the engine still exists.
  const int generation = ++generation_;
  // A failed load leaves no page, so later scripts measure and read empty HTML.
  html_ = failure.isEmpty() ? html : QString();
  url_ = url;
  loading_ = true;
  std::weak_ptr<int> alive = alive_;
  platform::Scheduler::main().post([this, alive, generation, failure] {
    if (alive.expired() || generation != generation_) return;
    host_.engineDidStartLoad();
    // Checked again because engineDidStartLoad may destroy this engine or start another load.
    if (alive.expired() || generation != generation_) return;
    loading_ = false;
    if (failure.isEmpty()) {
      host_.engineDidFinishLoad();
    } else {
      host_.engineDidFailLoad(failure);
    }
  });
}

void WebEngineTest::stopLoading() {
  // Stopping while idle leaves the generation alone.
  if (!loading_) return;
  ++generation_;  // the pending completion is dropped, as a cancelled load is
  loading_ = false;
}

void WebEngineTest::followLink(const QUrl& url) {
  // The host's answer decides; a refused link leaves the current page as it is.
  if (!host_.engineShouldStartLoad(url, WebNavigationType::LinkClicked)) return;
  loadUrl(url);
}

void WebEngineTest::evaluate(const QString& script, std::function<void(const platform::Value&)> done) {
  // Every script is recorded, even those that get no answer.
  scripts_.append(script);
  QString s = script.trimmed();
  while (s.endsWith(QLatin1Char(';'))) s.chop(1);
  s = s.trimmed();
  platform::Value result;
  const QSizeF viewport = host_.engineViewportSize();
  if (s == QLatin1String("document.body.scrollWidth") || s == QLatin1String("document.body.offsetWidth") ||
      s == QLatin1String("document.documentElement.scrollWidth")) {
    // The width is the viewport's, floored and never negative.
    result = platform::Value(std::max(0.0, std::floor(viewport.width())));
  } else if (s == QLatin1String("document.body.scrollHeight") || s == QLatin1String("document.body.offsetHeight") ||
             s == QLatin1String("document.documentElement.scrollHeight")) {
    // The top inset adds to the measured height, as the room it keeps above the content does.
    result = platform::Value(measureHeight(html_, viewport.width()) + topInset_);
  } else if (s == QLatin1String("document.title")) {
    result = platform::Value(titleOf(html_));
  } else if (s == QLatin1String("document.body.innerText")) {
    result = platform::Value(visibleText(html_));
  }
  // Anything else (style changes) has no effect and answers nothing.
  if (!done) return;
  // The answer is always posted, never given synchronously. It is dropped if the engine has gone,
  // and it is an absent Value for any script not matched above.
  std::weak_ptr<int> alive = alive_;
  platform::Scheduler::main().post([alive, done = std::move(done), result] {
    if (!alive.expired()) done(result);
  });
}

QString WebEngineTest::visibleText(const QString& html) {
  // Raw line breaks and tabs become spaces first, so only the block tags below start new lines.
  QString s = stripInvisible(html);
  s.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]")), QStringLiteral(" "));
  static const QRegularExpression breaks(
      QStringLiteral("<br\\s*/?>|</?(p|div|li|tr|h[1-6]|ul|ol|table|hr|marquee)\\b[^>]*>"), kCi);
  s.replace(breaks, QStringLiteral("\n"));
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"), kCi);
  s.remove(tags);
  s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
  // &amp; is decoded last, so "&amp;lt;" yields "&lt;" rather than "<".
  s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  QStringList lines;
  static const QRegularExpression spaces(QStringLiteral(" {2,}"));
  // Runs of spaces shrink to one and empty lines are dropped: "<p>a  b</p><p></p>" gives "a b".
  for (QString line : s.split(QLatin1Char('\n'))) {
    line.replace(spaces, QStringLiteral(" "));
    line = line.trimmed();
    if (!line.isEmpty()) lines.append(line);
  }
  return lines.join(QLatin1Char('\n'));
}

void WebEngineTest::paint(QPainter& painter, const QSizeF& viewport) const {
  const QRectF box(QPointF(0, 0), viewport);
  // save and restore keep the clip, font and pen from leaking into the caller's painter.
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  if (!transparent_) painter.fillRect(box, Qt::white);
  const QString text = visibleText(html_);
  if (!text.isEmpty()) {
    const double size = fontSizeOf(html_);
    // Lines are 4/3 of the font size: 12 px gives 16, 16 px gives round(21.33) = 21.
    const double lineHeight = std::round(size * 4.0 / 3.0);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    painter.setFont(font);
    const QColor color(styleOf(html_, QStringLiteral("color")));
    painter.setPen(color.isValid() ? color : QColor(Qt::black));
    const QString align = styleOf(html_, QStringLiteral("text-align")).toLower();
    const Qt::Alignment h = align == QLatin1String("center") ? Qt::AlignHCenter
                            : align == QLatin1String("right") ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    const QFontMetricsF metrics(font);
    const int flags = int(h) | Qt::AlignTop | Qt::TextWrapAnywhere;
    double y = topInset_;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      // Lines that start below the viewport are skipped.
      if (y >= viewport.height()) break;
      const QRectF room(0, y, viewport.width(), 1e6);
      const double height = metrics.boundingRect(room, flags, line).height();
      // Counts the wrapped lines; the 0.01 keeps a rounding excess from adding one.
      const double lines = std::max(1.0, std::ceil(height / metrics.lineSpacing() - 0.01));
      // Each line is centred in its measured line height by half the difference to the font's own
      // spacing.
      painter.drawText(QRectF(0, y + (lineHeight - metrics.lineSpacing()) / 2, viewport.width(), lines * lineHeight),
                       flags, line);
      y += lines * lineHeight;
    }
  }
  painter.restore();
}

double WebEngineTest::measureHeight(const QString& html, double viewportWidth) {
  const double size = fontSizeOf(html);
  const double lineHeight = std::round(size * 4.0 / 3.0);
  // At least 1, so a zero-width viewport cannot divide by zero.
  const double width = std::max(1.0, viewportWidth);
  double height = 0;
  const QString text = visibleText(html);
  if (!text.isEmpty()) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      double w = 0;
      for (QChar c : line) w += advance(c, size);
      // Each block takes at least one line. For example, 100 narrow characters at 16 px make 880
      // px, which in 400 px wraps to ceil(2.2) = 3 lines of 21 = 63.
      height += std::max(1.0, std::ceil(w / width)) * lineHeight;
    }
  }
  // A picture takes a block of its own.
  static const QRegularExpression img(QStringLiteral("<img\\b"), QRegularExpression::CaseInsensitiveOption);
  // Images are counted after stripping, so an img inside a script or a comment adds nothing.
  height += 100.0 * double(stripInvisible(html).count(img));
  // A px min-height in the page sets a floor under the measure.
  return std::max(height, minHeightOf(html));
}

}  // namespace ui
