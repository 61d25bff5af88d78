#pragma once
// Length limits of the profile's typed texts, counted in characters (code
// points): an emoji or a rare Chinese character outside the basic plane is
// one character, and a text is only ever cut between characters, never
// inside a surrogate pair.
#include <QString>

class TextLimit {
 public:
  static int count(const QString& text);
  // The first `n` characters of the text (all of it when shorter).
  static QString left(const QString& text, int n);
};
