#pragma once
// Characters as a student sees them: one user-perceived character (an
// extended grapheme cluster) each, so that ❤️‍🔥, 1️⃣, 👨‍👩‍👧 and 🇨🇳 are one
// character apiece, as a letter or a Chinese character is. Every limit on a
// typed text counts with this, and a text is only ever cut, or a character
// deleted, between two of them: the application's editors and the stand-in's
// checks of what they send agree on every text.
//
// A cluster longer than kLongest UTF-16 code units (no emoji sequence comes
// near it; a letter under hundreds of combining marks does) counts as one
// character per kLongest units, cut between code points: a stored text's
// size stays bounded by its limit in characters.
#include <QString>

namespace platform {

class Characters {
 public:
  static constexpr int kLongest = 32;

  static int count(const QString& text);
  // The first `n` characters of the text (all of it when shorter).
  static QString left(const QString& text, int n);
  // Where the character that ends at `position` (a UTF-16 index) begins:
  // what a Backspace there deletes back to. 0 at the start of the text.
  static int startBefore(const QString& text, int position);
  // How much of `addition` (UTF-16 units, whole code points) joins the last
  // character of `text` when put after it, rather than starting characters
  // of its own: a selector, a joiner and what it joins, a keycap, a skin
  // tone, a flag's second half. 0 when the text is empty.
  static int joining(const QString& text, const QString& addition);
  // The longest start of `insertion` that, put between `before` and
  // `after`, leaves at most `limit` characters. It ends between two
  // characters of the whole text, so that what joins a character (of the
  // text or of the insertion) goes in with it or not at all.
  static QString fit(const QString& before, const QString& insertion, const QString& after, int limit);
};

}  // namespace platform
