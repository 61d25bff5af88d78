#pragma once
// Where a text holds emoji a phone draws as pictures: pictographs shown as
// emoji by default (😀, 👍), any emoji character asked for as one (followed by
// the emoji selector U+FE0F, a skin tone or the keycap mark U+20E3), flags
// (pairs of regional indicators), and whole sequences: a pictograph with its
// skin tone, selectors and tags, and pictographs joined by U+200D into one
// (👩‍💻). A character asked for as text (U+FE0E) stays text, and so do the
// emoji characters that read as text unless asked (©, ♀, digits).
//
// The text layout sets each such stretch in the colour emoji face, so that
// the face shapes a sequence into its one picture; the native editors do the
// same through formats().
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <vector>

namespace ui {

class Emoji {
 public:
  struct Range {
    int start = 0;  // in UTF-16 code units
    int length = 0;
    bool operator==(const Range&) const = default;
  };
  // The stretches of emoji in the text, in order; neighbours are merged.
  static std::vector<Range> sequences(const QString& text);
  // Each stretch with the character format that sets it in the face
  // Font::withEmoji gives for a text in `font`: its families and style
  // strategy only, the size and the rest staying the text's. What the
  // native editors lay their text out with, while it is typed.
  static QList<QTextLayout::FormatRange> formats(const QString& text, const QFont& font);
};

}  // namespace ui
