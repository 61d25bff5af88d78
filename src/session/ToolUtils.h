#pragma once
// Small shared rules: the phone-number check, password MD5, version texts, the
// millisecond timestamp of requests, percent-encoding, outlined text, the
// seconds between two dates and the HTML page that shows a question.
#include "platform/ui/AttributedString.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ToolUtils {
 public:
  // Exactly eleven ASCII digits, nothing else (no "+86", no spaces).
  static bool checkPhone(const QString& text);
  // The text's leading 64-bit integer lies in [100000000, 10000000000].
  static bool validateqq(const QString& text);
  // Six to twenty ASCII letters and digits.
  static bool checkSecret(const QString& text);
  static bool checkEmail(const QString& text);

  // MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
  static QString md5HexDigest(const QString& text);

  // The application's short version ("1.4.2").
  static QString getCurrentAppVersion();
  // 50000 + major * 100 + minor * 10 + patch of the short version, as text.
  static QString getNeiBuAppVersion();

  // Milliseconds since 1970 UTC as decimal text (the scheduler's wall time,
  // so a test clock makes it deterministic).
  static QString getTimeChuo();

  // Percent-encoding of the UTF-8 bytes: everything but ASCII letters, digits
  // and "-._~" becomes %XX (upper-case hex). Use it for every id or typed text
  // that goes into a URL path or query.
  static QString encodingUTF8(const QString& text);

  // The text outlined in RGB(137, 64, 0) with stroke width -2 (fill and
  // stroke). No text (null or empty) gives no attributed text: a caption that
  // has nothing to show needs no attributes.
  static std::optional<ui::AttributedString> maobian(const QString& text);
  // The same outlined in (r, g, b) on a 0-255 scale, stroke width -3.
  static std::optional<ui::AttributedString> maobian(const QString& text, float r, float g, float b);

  // Whole seconds from `earlier` to `later`; negative when `later` comes first.
  static long long timeCHa(const QDateTime& earlier, const QDateTime& later);

  // The whole HTML page that shows a question, option or explanation text.
  static QString getHtmlString(const QString& text);
  // Where the question page loads MathJax from: Debian's libjs-mathjax copy.
  static QString mathJaxScriptUrl();
  // The address pictures are fetched from, followed by "/" (relative picture
  // paths are appended to it).
  static QString imageServerAddress();
};
