#pragma once
// Reading emoji as drawn: whether the colour emoji face is on the machine,
// whether a text is set as one picture of that face, and whether pixels show
// a colour picture rather than glyphs in the text's own colour.
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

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

}  // namespace emoji_reads
