#include "session/ToolUtils.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/ui/MathJaxBundle.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <climits>
#include <cmath>

namespace {

// The whole text must match, as a "SELF MATCHES" predicate asks. Without the
// Unicode-properties option \d is ASCII digits only, which is what a phone
// number sent to the services must be.
bool wholeMatch(const QString& pattern, const QString& text) {
  static thread_local QHash<QString, QRegularExpression> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) it = cache.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
  return !text.isEmpty() && it->match(text).hasMatch();
}

// The leading integer of a text the way the phone platform reads a 64-bit
// value: leading blanks, an optional sign, digits; 0 when there are none;
// clamped at the limits instead of overflowing.
long long leadingLongLong(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  unsigned long long magnitude = 0;
  bool clamped = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const unsigned digit = text[i].unicode() - u'0';
    if (magnitude > (ULLONG_MAX - digit) / 10) {
      clamped = true;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    if (clamped || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
    return static_cast<long long>(0 - magnitude);
  }
  if (clamped || magnitude > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
  return static_cast<long long>(magnitude);
}

ui::AttributedString outlined(const QString& text, const QColor& stroke, double width) {
  ui::AttributedString result(text);
  ui::TextAttributes attributes;
  attributes.strokeColor = stroke;
  attributes.strokeWidth = width;
  result.addAttributes(attributes);
  return result;
}

const QString kSourceMarker = QStringLiteral("src=\"");
const QString kWidthMarker = QStringLiteral("width=\"");

// One picture of a question text: R is what follows an "<img", up to the next
// "<img" or the end of the text (so it holds the rest of the tag and the text
// after the picture).
QString rewritePicture(const QString& r) {
  const qsizetype source = r.indexOf(kSourceMarker);
  // Without a source marker there is no relative path to point at the image
  // server; the tag goes out as it came.
  if (source < 0) return QStringLiteral("<img") + r;

  QString style;
  const qsizetype width = r.indexOf(kWidthMarker);
  if (width >= 0) {
    const QString rest = r.mid(width + kWidthMarker.size());
    const qsizetype end = rest.indexOf(u'"');
    const QString value = end < 0 ? rest : rest.left(end);
    if (leadingLongLong(value) > 220) style = QStringLiteral(" style='width:100%;'");
  } else {
    // No width="..." attribute: whether "width" is absent or only appears in a
    // style attribute or in the text after the picture, cap the picture so it
    // never runs off the 294-pixel page.
    style = QStringLiteral(" style='max-width:294px;'");
  }
  // Everything after the source marker is kept: the relative path, the rest of
  // the tag and the text after the picture.
  return QStringLiteral("<img") + style + r.left(source) + kSourceMarker + ToolUtils::imageServerAddress() +
         r.mid(source + kSourceMarker.size());
}

void replaceTexDelimiters(QString& s) {
  s.replace(QStringLiteral("\\("), QStringLiteral("$"));
  s.replace(QStringLiteral("\\)"), QStringLiteral("$"));
}

}  // namespace

bool ToolUtils::checkPhone(const QString& text) { return wholeMatch(QStringLiteral("\\d{11}"), text); }

bool ToolUtils::validateqq(const QString& text) {
  const long long n = leadingLongLong(text);
  return n >= 100000000LL && n <= 10000000000LL;
}

bool ToolUtils::checkSecret(const QString& text) { return wholeMatch(QStringLiteral("[a-zA-Z0-9]{6,20}"), text); }

bool ToolUtils::checkEmail(const QString& text) {
  return wholeMatch(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"), text);
}

QString ToolUtils::md5HexDigest(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString ToolUtils::getCurrentAppVersion() { return platform::Settings::current().appVersion; }

QString ToolUtils::getNeiBuAppVersion() {
  // Missing parts count as 0 ("2" is 2.0.0).
  const QStringList parts = getCurrentAppVersion().split(u'.');
  const long long major = leadingLongLong(parts.value(0));
  const long long minor = leadingLongLong(parts.value(1));
  const long long patch = leadingLongLong(parts.value(2));
  // A part too long for the weights saturates at the largest (or smallest)
  // number instead of overflowing.
  long long sum = 50000;
  const std::pair<long long, long long> weighted[] = {{major, 100}, {minor, 10}, {patch, 1}};
  for (const auto& [part, weight] : weighted) {
    long long term = 0;
    if (__builtin_mul_overflow(part, weight, &term) || __builtin_add_overflow(sum, term, &sum))
      return QString::number((part < 0) ? LLONG_MIN : LLONG_MAX);
  }
  return QString::number(sum);
}

QString ToolUtils::getTimeChuo() {
  // Whole microseconds first: a wall time such as 1765584000.001 is stored as
  // ...000.000999927 and would otherwise truncate a millisecond short.
  const double seconds = platform::Scheduler::main().wallTime();
  const long long micros = std::llround(seconds * 1e6);
  return QString::number(micros / 1000);  // integer division truncates toward zero
}

QString ToolUtils::encodingUTF8(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

std::optional<ui::AttributedString> ToolUtils::maobian(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return outlined(text, QColor(137, 64, 0), -2.0);
}

std::optional<ui::AttributedString> ToolUtils::maobian(const QString& text, float r, float g, float b) {
  if (text.isEmpty()) return std::nullopt;
  return outlined(text, QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), -3.0);
}

long long ToolUtils::timeCHa(const QDateTime& earlier, const QDateTime& later) {
  const long long seconds = earlier.secsTo(later);
  platform::log(QStringLiteral("second = %1").arg(seconds));
  return seconds;
}

QString ToolUtils::mathJaxScriptUrl() {
  // Debian's MathJax in one script, standing for the configuration named
  // in the query (see MathJaxBundle).
  return ui::MathJaxBundle::scriptUrl();
}

QString ToolUtils::imageServerAddress() { return platform::Settings::current().imageHost + QStringLiteral("/"); }

QString ToolUtils::getHtmlString(const QString& text) {
  QString textPart = text;
  QString imagePart;
  if (text.contains(QStringLiteral("<img"))) {
    const QStringList pieces = text.split(QStringLiteral("<img"));
    textPart = pieces.first();
    // Every picture is rewritten the same way, and the text between and after
    // the pictures is kept.
    for (qsizetype i = 1; i < pieces.size(); ++i) imagePart += rewritePicture(pieces[i]);
  }
  replaceTexDelimiters(textPart);
  replaceTexDelimiters(imagePart);

  QString page = QStringLiteral(
      "<html><head><meta charset='UTF-8'><meta name='format-detection' content='telephone=no'>"
      "<title>Tavrelin</title>");
  if (text.contains(QStringLiteral("\\)"))) {
    page += QStringLiteral(
        "<script type='text/x-mathjax-config'>MathJax.Hub.Config({tex2jax: { inlineMath: "
        "[['$','$'],['\\(','\\)']] },'HTML-CSS': {linebreaks: { automatic: true, width: 'container' "
        "}}});</script>");
    page += QStringLiteral("<script type='text/javascript' src='") + mathJaxScriptUrl() +
            QStringLiteral("'></script>");
  }
  page += QStringLiteral(
      "</head><body><div style='color:#fff;font-size:12px;width:100%;min-height:32px;'>");
  page += textPart;
  if (!imagePart.isEmpty()) {
    platform::log(QStringLiteral("imageUrl:%1").arg(imagePart));
    page += imagePart;
  }
  page += QStringLiteral("</div></body></html>");
  return page;
}
