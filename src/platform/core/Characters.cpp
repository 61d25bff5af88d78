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

// Calls `step(cluster, start, end)` for each character in order, until it
// says stop: [start, end) is the character, `cluster` where the grapheme
// cluster holding it begins (`start` itself but in the pieces of an
// over-long cluster). ICU's character breaks are Unicode's extended grapheme
// clusters; Qt's boundary finder (6.4) splits a flag that follows an emoji.
//
// A break before a code point depends on the text before it and on that
// code point alone, and every rule that looks back stops at a break: so a
// text that shares a start with another breaks as it does up to where they
// part, and the text from one of its breaks on breaks as it would alone.
// What fits a limit and what joins a character are found from these two
// facts in one pass, not by counting the text again for each cut.
template <class Step>
void eachPiece(const QString& text, Step step) {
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
      more = step(start, from, cut);
      from = cut;
    }
    if (!more || !step(start, from, end)) break;
    start = end;
  }
  if (breaks) ubrk_close(breaks);
}

template <class Step>
void eachCharacter(const QString& text, Step step) {
  eachPiece(text, [&step](qsizetype, qsizetype start, qsizetype end) { return step(start, end); });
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
  if (text.isEmpty() || addition.isEmpty()) return 0;
  // From where the last character's cluster begins, the text with the
  // addition breaks as it would alone; what joins ends at the first break
  // (or piece's end) at or past the text's own end.
  qsizetype last = 0;
  eachPiece(text, [&last](qsizetype cluster, qsizetype, qsizetype) {
    last = cluster;
    return true;
  });
  const qsizetype own = text.size() - last;
  qsizetype joined = 0;
  eachPiece(text.mid(last) + addition, [&](qsizetype, qsizetype, qsizetype end) {
    if (end < own) return true;
    joined = end - own;
    return false;
  });
  return int(joined);
}

QString Characters::fit(const QString& before, const QString& insertion, const QString& after, int limit) {
  // The cuts are where characters of the whole text end inside the
  // insertion. A text cut there breaks as the whole does up to the cut, so
  // it has at least as many characters as end there: only the cuts among
  // the first `limit` characters can fit, and each is counted from where
  // its cluster begins, with what follows the insertion.
  const QString whole = before + insertion + after;
  const qsizetype from = before.size(), to = from + insertion.size();
  struct Cut {
    qsizetype at, cluster;
    int earlier;  // characters that end where the cluster begins, or before
  };
  QList<Cut> cuts;
  int seen = 0, earlier = 0;
  eachPiece(whole, [&](qsizetype cluster, qsizetype start, qsizetype end) {
    if (start == cluster) earlier = seen;
    if (++seen > limit) return false;
    if (end > from && end <= to) cuts.append({end, cluster, earlier});
    return true;
  });
  if (seen <= limit) return insertion;
  for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
    const Cut& c = cuts.at(i);
    if (c.earlier + count(whole.mid(c.cluster, c.at - c.cluster) + after) <= limit)
      return insertion.left(c.at - from);
  }
  return QString();
}

}  // namespace platform
