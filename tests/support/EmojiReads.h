#pragma once
// Reading emoji as drawn: whether the colour emoji face is on the machine,
// whether a text is set as one picture of that face, whether pixels show a
// colour picture rather than glyphs in the text's own colour, and whether a
// one-line field's own pixels show a sequence as that one picture.
#include "platform/ui/Emoji.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace emoji_reads {

// Tests that draw emoji need the face: a missing one is a failure, not a skip.
inline ::testing::AssertionResult colourEmojiFaceInstalled() {
  if (QFontDatabase::hasFamily(ui::Font::emojiFamily())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the colour emoji face \"" << ui::Font::emojiFamily().toStdString()
                                       << "\" is missing: install Debian's fonts-noto-color-emoji "
                                          "(scripts/install-deps.sh does)";
}

// The text is one glyph of the colour emoji face, as laid out at a width.
inline ::testing::AssertionResult oneEmojiGlyph(const ui::AttributedString& text, const ui::TextDefaults& defaults,
                                                qreal width = 1000) {
  const auto runs = ui::TextLayout::glyphRuns(text, defaults, width);
  auto failure = ::testing::AssertionFailure() << "\"" << text.text.toStdString() << "\" is set as";
  qsizetype glyphs = 0;
  for (const auto& run : runs) {
    glyphs += run.glyphIndexes().size();
    failure << " " << run.glyphIndexes().size() << " glyph(s) of " << run.rawFont().familyName().toStdString() << ";";
  }
  if (glyphs == 1 && runs.front().rawFont().familyName() == ui::Font::emojiFamily())
    return ::testing::AssertionSuccess();
  return failure;
}

// Several distinct saturated colours (counted in steps of 32 per channel)
// among the pixels that are neither the background nor the text colour
// blended over it (antialiased glyphs in the text's colour lie within a unit
// of that blend), and a quarter of the drawn pixels at least of such
// colours: a colour picture, not glyphs or a missing-glyph box in the text's
// colour.
inline ::testing::AssertionResult drawnInColour(const QImage& image, const QColor& text,
                                                const QColor& background = Qt::white, int atLeast = 4) {
  const double tr = text.red() - background.red(), tg = text.green() - background.green(),
               tb = text.blue() - background.blue();
  const double along = std::max(1.0, tr * tr + tg * tg + tb * tb);
  std::set<int> colours;
  int drawn = 0, coloured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const double r = c.red() - background.red(), g = c.green() - background.green(),
                   b = c.blue() - background.blue();
      if (std::abs(r) + std::abs(g) + std::abs(b) < 24) continue;
      ++drawn;
      const double a = std::clamp((r * tr + g * tg + b * tb) / along, 0.0, 1.0);
      if (std::hypot(r - a * tr, g - a * tg, b - a * tb) < 8 || c.hsvSaturation() < 48) continue;
      ++coloured;
      colours.insert((c.red() / 32) << 16 | (c.green() / 32) << 8 | (c.blue() / 32));
    }
  if (int(colours.size()) >= atLeast && coloured * 4 >= drawn) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << drawn << " pixels drawn, " << coloured << " of them in "
                                       << colours.size() << " saturated colour(s) other than the text's "
                                       << text.name().toStdString() << " (at least " << atLeast
                                       << " colours and a quarter of the pixels wanted)";
}

// The faces a laid-out line is set in, run by run: "family ×glyphs".
inline QStringList facesOf(const QTextLine& line) {
  QStringList faces;
  for (const QGlyphRun& run : line.glyphRuns())
    faces << QStringLiteral("%1 ×%2").arg(run.rawFont().familyName()).arg(run.glyphIndexes().size());
  return faces;
}

// ---- A one-line field's own pixels ----

// A drawing over a transparent ground, put over white.
inline QImage overWhite(const QImage& drawn) {
  QImage out(drawn.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, drawn);
  return out;
}

// The text laid out in the font as a line edit lays out its line, with the
// native editors' emoji formats (Emoji::formats) or without them (each piece
// then in whichever of the font's faces has it).
inline void layOutLine(QTextLayout& layout, const QString& text, const QFont& font, bool emojiFormats) {
  layout.setText(text);
  layout.setFont(font);
  QTextOption option;
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  if (emojiFormats) layout.setFormats(ui::Emoji::formats(text, font));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

// That line drawn in the colour over white.
inline QImage lineDrawn(const QString& text, const QFont& font, const QColor& colour, bool emojiFormats) {
  QTextLayout layout;
  layOutLine(layout, text, font, emojiFormats);
  const QTextLine line = layout.lineAt(0);
  QImage drawn(int(std::ceil(line.naturalTextWidth())) + 8, int(std::ceil(line.height())) + 8,
               QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  QPainter p(&drawn);
  p.setPen(colour);
  layout.draw(&p, QPointF(4, 4));
  p.end();
  return overWhite(drawn);
}

// The box around what is drawn on a white image (null when nothing is).
inline QImage ink(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (765 - c.red() - c.green() - c.blue() > 24) box |= QRect(x, y, 1, 1);
    }
  return box.isNull() ? QImage() : image.copy(box);
}

// The line edit's own drawing of its text over white, without its cursor:
// drawn with the cursor at the text's end and at its start, each side taken
// from the drawing whose cursor is at the other end (the cursor blinks, so
// either may lack it).
inline QImage lineEditText(QLineEdit& edit) {
  const int cursor = edit.cursorPosition();
  edit.setCursorPosition(int(edit.text().size()));
  const QImage atEnd = overWhite(edit.grab().toImage());
  edit.setCursorPosition(0);
  const QImage atStart = overWhite(edit.grab().toImage());
  edit.setCursorPosition(cursor);
  int left = atEnd.width(), right = -1;
  for (int y = 0; y < atEnd.height(); ++y)
    for (int x = 0; x < atEnd.width(); ++x)
      if (atEnd.pixel(x, y) != atStart.pixel(x, y)) left = std::min(left, x), right = std::max(right, x);
  QImage text = atEnd;
  for (int y = 0; y < text.height(); ++y)
    for (int x = (left + right) / 2; x <= right; ++x) text.setPixel(x, y, atStart.pixel(x, y));
  return text;
}

// How far apart two drawings are: the mean difference of their pixels per
// channel, 255 when their sizes differ.
inline double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    }
  return sum / (3.0 * a.width() * a.height());
}

// The line edit (at scale 1) draws its text as Qt draws it laid out with
// the native editors' emoji formats, and not as without them.
inline ::testing::AssertionResult drawnWithEmojiFormats(QLineEdit& edit) {
  const QString text = edit.text();
  const QFont font = edit.font();
  const QColor colour = edit.palette().color(QPalette::Text);
  const QImage shown = ink(lineEditText(edit));
  const QImage formatted = ink(lineDrawn(text, font, colour, true));
  const QImage plain = ink(lineDrawn(text, font, colour, false));
  const double offFormatted = meanDifference(shown, formatted), offPlain = meanDifference(shown, plain);
  if (offFormatted <= 6 && offPlain > 6) return ::testing::AssertionSuccess();
  auto size = [](const QImage& i) { return std::to_string(i.width()) + "×" + std::to_string(i.height()); };
  return ::testing::AssertionFailure() << "the field draws \"" << text.toStdString() << "\" " << size(shown)
                                       << " px; with the emoji formats it is " << size(formatted) << " ("
                                       << offFormatted << " apart), without them " << size(plain) << " ("
                                       << offPlain << " apart)";
}

// ... its text being one emoji sequence, which those formats make one
// glyph of the colour face: the one colour picture, not its pieces.
inline ::testing::AssertionResult drawsAsOnePicture(QLineEdit& edit) {
  QTextLayout formatted;
  layOutLine(formatted, edit.text(), edit.font(), true);
  const auto runs = formatted.lineAt(0).glyphRuns();
  if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1 ||
      runs.front().rawFont().familyName() != ui::Font::emojiFamily())
    return ::testing::AssertionFailure() << "with the emoji formats \"" << edit.text().toStdString()
                                         << "\" is not one glyph of the colour face";
  if (auto drawn = drawnWithEmojiFormats(edit); !drawn) return drawn;
  return drawnInColour(ink(lineEditText(edit)), edit.palette().color(QPalette::Text));
}

}  // namespace emoji_reads
