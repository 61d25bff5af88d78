#include "session/ScreenHelpers.h"

#include "session/UserInfo.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <climits>
#include <memory>
#include <mutex>

namespace {

icu::UnicodeString toIcu(const QString& s) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString& s) {
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Mandarin to Latin, then diacritics stripped. Building the transliterator
// loads ICU's data, so it is made once and kept.
QString mandarinToLatin(const QString& text) {
  static std::mutex lock;
  static icu::Transliterator* transliterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t = icu::Transliterator::createInstance(
        "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status);
    if (U_FAILURE(status)) {
      delete t;
      return static_cast<icu::Transliterator*>(nullptr);
    }
    return t;
  }();
  if (!transliterator) return text;
  std::lock_guard<std::mutex> guard(lock);
  icu::UnicodeString s = toIcu(text);
  transliterator->transliterate(s);
  return fromIcu(s);
}

}  // namespace

platform::Value ScreenHelpers::getDict(const QString& text) {
  if (text.isNull()) return platform::Value();
  platform::Value parsed = platform::Value::fromJson(text.toUtf8());
  // Only an object or an array is a reply; a bare number or text is not.
  if (!parsed.isMap() && !parsed.isList()) return platform::Value();
  return parsed;
}

QString ScreenHelpers::getGrade() {
  const UserInfo& info = UserInfo::shareUserInfo();
  const platform::Value grades = info.grades();
  if (grades.size() == 0 || !grades.isList()) return QString("");
  const long long grade = info.grade().integerValue();
  for (const platform::Value& entry : grades.list()) {
    const platform::Value& id = entry["id"];
    // An entry without an id matches nothing (not even a missing grade).
    if (id.isNothing()) continue;
    if (id.integerValue() == grade) return entry["name"].textOr(QString(""));
  }
  return QStringLiteral("其他");
}

QString ScreenHelpers::getKemoraNo() {
  const long long n = UserInfo::shareUserInfo().uid().integerValue();
  // From the units digit leftwards, three times each digit up to the first 0.
  // Uids are never negative; a negative one is scanned by its magnitude.
  unsigned long long rest = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  long long sum = 0;
  while (rest > 0 && rest % 10 != 0) {
    sum += 3 * static_cast<long long>(rest % 10);
    rest /= 10;
  }
  const int check = int((sum + 1) % 10);
  if (n > LLONG_MIN / 10 && n < LLONG_MAX / 10) return QString::number(n * 10 + check);
  // A uid too large to multiply: n * 10 + check written as text instead.
  return QString::number(n) + QString::number(check);
}

QString ScreenHelpers::firstCharactor(const QString& text) {
  if (text.isEmpty()) return QString("");
  const QString latin = mandarinToLatin(text);
  if (latin.isEmpty()) return QString("");
  // The first character, whole (a surrogate pair is not split), upper case.
  const qsizetype length = latin[0].isHighSurrogate() && latin.size() > 1 ? 2 : 1;
  return latin.left(length).toUpper();
}
