#include "session/ChineseString.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace {
constexpr char16_t kFirstHanzi = 0x4E00;
constexpr unsigned kTableSize = 20902;

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Each whitespace-separated word gets an upper-case first letter and lower-case
// letters after it.
QString capitalized(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool wordStart = true;
  for (QChar c : text) {
    if (c.isSpace()) {
      wordStart = true;
      out += c;
      continue;
    }
    out += wordStart ? c.toUpper() : c.toLower();
    wordStart = false;
  }
  return out;
}
}  // namespace

char hanziInitial(char16_t unit) {
  const unsigned offset = unsigned(char16_t(unit - kFirstHanzi));
  return offset < kTableSize ? hanziInitialTable[offset] : '#';
}

const QString& ChineseString::specialCharacters() {
  static const QString chars = QString::fromUtf8(
      ",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€");
  return chars;
}

QString ChineseString::RemoveSpecialCharacter(const QString& text) {
  QString out;
  out.reserve(text.size());
  const QString& special = specialCharacters();
  for (QChar c : text)
    if (!special.contains(c)) out += c;
  return out;
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const QStringList& names) {
  std::vector<ChineseString> records;
  records.reserve(size_t(names.size()));
  for (const QString& name : names) {
    ChineseString record;
    record.string = RemoveSpecialCharacter(name.trimmed());
    if (!record.string.isEmpty() && isAsciiLetter(record.string[0])) {
      record.pinYin = capitalized(record.string);
    } else {
      for (QChar c : record.string) record.pinYin += QChar(QChar::fromLatin1(hanziInitial(c.unicode())).toUpper());
    }
    records.push_back(std::move(record));
  }
  // Plain code-unit order: "#" before "A".."Z", an upper-case letter before a
  // lower-case one. Equal keys keep the order the names came in.
  std::stable_sort(records.begin(), records.end(), [](const ChineseString& a, const ChineseString& b) {
    return QString::compare(a.pinYin, b.pinYin, Qt::CaseSensitive) < 0;
  });
  platform::log(QStringLiteral("-----------------------------"));
  return records;
}

QStringList ChineseString::SortArray(const QStringList& names) {
  QStringList out;
  for (const ChineseString& r : ReturnSortChineseArrar(names)) out << r.string;
  return out;
}

QString ChineseString::sectionLetter(const QString& pinYin) {
  // A name with nothing left after cleaning still shows; it goes with the
  // other names that have no letter, under "#" (its empty key sorts first, so
  // it lands in the "#" group, which is the first one).
  return pinYin.isEmpty() ? QStringLiteral("#") : pinYin.left(1);
}

QStringList ChineseString::IndexArray(const QStringList& names) {
  QStringList letters;
  for (const ChineseString& r : ReturnSortChineseArrar(names)) {
    const QString letter = sectionLetter(r.pinYin);
    if (letters.isEmpty() || letters.last() != letter) letters << letter;
  }
  return letters;
}

QList<QStringList> ChineseString::LetterSortArray(const QStringList& names) {
  QList<QStringList> groups;
  QString current;
  for (const ChineseString& r : ReturnSortChineseArrar(names)) {
    const QString letter = sectionLetter(r.pinYin);
    if (groups.isEmpty() || letter != current) {
      groups.append(QStringList{r.string});
      current = letter;
    } else {
      groups.last() << r.string;
    }
  }
  return groups;
}
