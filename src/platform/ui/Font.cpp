/*
 * Builds QFonts from an ordered family list that ends with the emoji family, sized in whole
 * pixels. named maps the names the screens use onto the house or system faces, or else tries the
 * named family first. withEmoji picks the face for an emoji stretch, and the remaining functions
 * measure text with QFontMetricsF.
 */
#include "platform/ui/Font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
const QString kHouseFamily = QStringLiteral("Noto Sans CJK SC");
const QString kSystemFamily = QStringLiteral("DejaVu Sans");
const QString kFixedFamily = QStringLiteral("DejaVu Sans Mono");
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

QFont make(QStringList families, qreal size, bool bold) {
  QFont f;
  // With the emoji family last, characters that no earlier family has fall back to it.
  families << kEmojiFamily;
  f.setFamilies(families);
  // Qt sizes fonts in whole pixels; 1 point of the layout is 1 logical pixel.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}
}  // namespace

QFont Font::house(qreal size) { return make({kHouseFamily}, size, false); }
// The system face falls back to the house face for Chinese, as the phone's
// system font does to its own Chinese face.
QFont Font::system(qreal size) { return make({kSystemFamily, kHouseFamily}, size, false); }
QFont Font::boldSystem(qreal size) { return make({kSystemFamily, kHouseFamily}, size, true); }
QFont Font::helveticaBold(qreal size) { return make({kSystemFamily, kHouseFamily}, size, true); }

QFont Font::named(const QString& name, qreal size) {
  if (name == QLatin1String(kHouseFontName)) return house(size);
  if (name.compare(QLatin1String("Helvetica-Bold"), Qt::CaseInsensitive) == 0) return helveticaBold(size);
  if (name.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0) return system(size);
  if (name.isEmpty()) return system(size);
  // Any other name: that family when the machine has it, the system face otherwise.
  const bool bold = name.contains(QLatin1String("Bold"), Qt::CaseInsensitive);
  QString family = name;
  const int dash = family.indexOf(QLatin1Char('-'));
  // "Foo-Bold" becomes family "Foo"; a name that starts with a dash is kept whole, since dash must
  // be above 0.
  if (dash > 0) family = family.left(dash);
  return make({family, kSystemFamily, kHouseFamily}, size, bold);
}

// Fonts from make() have a pixel size; a font sized in points reports pixelSize() as -1 and falls
// through to pointSizeF.
qreal Font::pointSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }
QString Font::houseFamily() { return kHouseFamily; }
QString Font::systemFamily() { return kSystemFamily; }
QString Font::fixedFamily() { return kFixedFamily; }
QString Font::emojiFamily() { return kEmojiFamily; }

QFont Font::withEmoji(const QFont& font, QStringView sequence) {
  QFont alone = font;
  alone.setFamilies({kEmojiFamily});
  // NoFontMerging stops Qt from borrowing glyphs from other families, so QFontInfo and inFontUcs4
  // report on the emoji face alone.
  alone.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
  const QFontMetricsF face(alone);
  const QList<uint> chars = sequence.toUcs4();
  // If the emoji family is not installed, QFontInfo names a different family and the sequence
  // takes the merged path.
  const bool hasAll = QFontInfo(alone).family() == kEmojiFamily &&
                      std::all_of(chars.begin(), chars.end(), [&face](uint c) {
                        // The text and emoji selectors are accepted even when the face has no
                        // glyph for them.
                        return c == 0xFE0E || c == 0xFE0F || face.inFontUcs4(c);
                      });
  if (hasAll) return alone;
  QStringList families = font.families();
  // families() can be empty when only a single family was set, so that family is used.
  if (families.isEmpty()) families << font.family();
  // Removing the emoji family before prepending it keeps it from being listed twice.
  families.removeAll(kEmojiFamily);
  families.prepend(kEmojiFamily);
  QFont f = font;
  f.setFamilies(families);
  return f;
}

qreal Font::width(const QString& text, const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

QSizeF Font::size(const QString& text, const QFont& font) {
  QFontMetricsF m(font);
  return QSizeF(m.horizontalAdvance(text), m.height());
}

qreal Font::lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

}  // namespace ui
