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
  // The colour emoji face (Debian's fonts-noto-color-emoji).
  static QString emojiFamily();
  // The font with the colour emoji face ahead of its own faces: what an emoji
  // sequence is set in, so that all of its characters (the pictograph, a
  // skin tone, joiners, selectors) come from that one face, which draws the
  // sequence as one picture. Ahead, since a text face may carry a
  // one-colour drawing of the same pictograph.
  static QFont withEmoji(const QFont& font);

  // One-line width and height of a text in the font.
  static qreal width(const QString& text, const QFont& font);
  static QSizeF size(const QString& text, const QFont& font);
  static qreal lineHeight(const QFont& font);
};

}  // namespace ui
