#include "platform/core/Characters.h"

#include <unicode/ubrk.h>
#include <algorithm>

namespace platform {

namespace {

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
    if (U_FAILURE(status) || !breaks) return from + ((text.at(from).isHighSurrogate() && from + 1 < text.size() &&
                                                      text.at(from + 1).isLowSurrogate()) ? 2 : 1);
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

}  // namespace platform
