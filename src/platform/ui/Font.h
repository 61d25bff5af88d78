#pragma once
// Fonts by the names the screens ask for, at a size in points, and text measuring.
//   "-regular"        the house face (covers Chinese): Noto Sans CJK SC
//   "Helvetica-Bold"  a bold sans present on the machine
//   system / bold system: the platform's text face
// Every one of them ends with the colour emoji face, so that a pictograph
// none of the text faces has is drawn from it rather than from whichever
// face the machine's font configuration happens to rank first.
// Qt sizes fonts in whole pixels; a size in points is rounded to the nearest
// whole point (1 point = 1 logical pixel).
#include <QFont>
#include <QSizeF>
#include <QString>

namespace ui {

class Font {
 public:
  static constexpr const char* kHouseFontName = "-regular";
  static QFont named(const QString& name, qreal size);
  static QFont house(qreal size);
  static QFont system(qreal size);
  static QFont boldSystem(qreal size);
  static QFont helveticaBold(qreal size);
  // The size a font was asked for (what the screens set), in points.
  static qreal pointSize(const QFont& font);
  // The family the house face resolves to (for tests and snapshots).
  static QString houseFamily();
  static QString systemFamily();
  // The system's fixed-width face (what a page asking for "monospace" gets).
  static QString fixedFamily();
  // The colour emoji face (Debian's fonts-noto-color-emoji).
  static QString emojiFamily();
  // The font an emoji sequence of a text in `font` is set in, so that the
  // colour emoji face draws the sequence as one picture. When that face has
  // every character of the sequence, it is the face alone, with no fallback:
  // it has no variation selector (U+FE0F), and a fallback face taking the
  // selector of 1️⃣ or ❤️‍🔥 would cut the sequence in two before the face
  // joins it (the face's shaping passes over a selector it lacks and draws
  // nothing for it). Otherwise the colour face goes ahead of the font's own
  // faces, which then draw only what it lacks; ahead, since a text face may
  // carry a one-colour drawing of the same pictograph.
  static QFont withEmoji(const QFont& font, QStringView sequence);

  // One-line width and height of a text in the font.
  static qreal width(const QString& text, const QFont& font);
  static QSizeF size(const QString& text, const QFont& font);
  static qreal lineHeight(const QFont& font);
};

}  // namespace ui
