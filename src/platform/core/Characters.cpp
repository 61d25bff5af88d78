#include "platform/core/Characters.h"

#include <QList>
#include <unicode/ubrk.h>
#include <algorithm>

namespace platform {

namespace {

// The UTF-16 length of the code point at `i`.
qsizetype pointLength(const QString& text, qsizetype i) {
  return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// Calls `step(start, end)` for each character in order, until it says stop.
// ICU's character breaks are Unicode's extended grapheme clusters; Qt's
// boundary finder (6.4) splits a flag that follows an emoji.
template <class Step>
void eachCharacter(const QString& text, Step step) {
  if (text.isEmpty()) return;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                                     int32_t(text.size()), &status);
  const auto next = [&](qsizetype from) -> qsizetype {
    if (U_FAILURE(status) || !breaks) return from + pointLength(text, from);
    const int32_t b = ubrk_following(breaks, int32_t(from));
    return b == UBRK_DONE || b <= from ? text.size() : qsizetype(b);
  };
  qsizetype start = 0;
  while (start < text.size()) {
    const qsizetype end = next(start);
    bool more = true;
    // An over-long cluster goes in pieces, each ending between code points.
    qsizetype from = start;
    while (more && end - from > Characters::kLongest) {
      qsizetype cut = from + Characters::kLongest;
      if (text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate()) --cut;
      more = step(from, cut);
      from = cut;
    }
    if (!more || !step(from, end)) break;
    start = end;
  }
  if (breaks) ubrk_close(breaks);
}

}  // namespace

int Characters::count(const QString& text) {
  int n = 0;
  eachCharacter(text, [&n](qsizetype, qsizetype) {
    ++n;
    return true;
  });
  return n;
}

QString Characters::left(const QString& text, int n) {
  if (n <= 0) return QString();
  qsizetype cut = text.size();
  int seen = 0;
  eachCharacter(text, [&](qsizetype, qsizetype end) {
    if (++seen < n) return true;
    cut = end;
    return false;
  });
  return text.left(cut);
}

int Characters::startBefore(const QString& text, int position) {
  position = std::clamp(position, 0, int(text.size()));
  int before = 0;
  // The last character that starts before the position: the one ending
  // there, or (a position inside a character, where no editor puts a
  // cursor) the one holding it.
  eachCharacter(text, [&](qsizetype start, qsizetype) {
    if (start >= position) return false;
    before = int(start);
    return true;
  });
  return before;
}

int Characters::joining(const QString& text, const QString& addition) {
  if (text.isEmpty()) return 0;
  // A break before a code point depends on what precedes it and on it
  // alone, so the joining part ends at the first code point that begins a
  // character.
  const int characters = count(text);
  qsizetype joined = 0;
  while (joined < addition.size()) {
    const qsizetype next = joined + pointLength(addition, joined);
    if (count(text + addition.left(next)) > characters) break;
    joined = next;
  }
  return int(joined);
}

QString Characters::fit(const QString& before, const QString& insertion, const QString& after, int limit) {
  if (count(before + insertion + after) <= limit) return insertion;
  // Where characters of the whole text end inside the insertion.
  const qsizetype from = before.size(), to = before.size() + insertion.size();
  QList<qsizetype> cuts{0};
  eachCharacter(before + insertion + after, [&](qsizetype, qsizetype end) {
    if (end > to) return false;
    if (end > from) cuts.append(end - from);
    return true;
  });
  for (qsizetype i = cuts.size() - 1; i > 0; --i) {
    const QString start = insertion.left(cuts.at(i));
    if (count(before + start + after) <= limit) return start;
  }
  return QString();
}

}  // namespace platform
