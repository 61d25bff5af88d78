/*
 * Counts and cuts text by code points, treating a valid surrogate pair as one character. A lone
 * surrogate counts as one character by itself.
 */
#include "profile/TextLimit.h"

int TextLimit::count(const QString& text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The low half of a valid pair is skipped, so "a😀" counts 2, not 3.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

QString TextLimit::left(const QString& text, int n) {
  if (n <= 0) return QString();
  qsizetype i = 0;
  // i ends just after the n-th character, so text.left(i) never splits a pair. For example, "😀b"
  // with n = 1 gives i = 2.
  for (int chars = 0; i < text.size() && chars < n; ++chars) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++i;
  }
  return text.left(i);
}
