// Emoji in painted text: found as a phone finds them, set as one picture of
// the colour emoji face per sequence (a skin tone included) whatever face the
// text is in, drawn in colour, and kept in colour after an outlined or
// stroked text with emoji has been drawn; the native editors' formats set a
// keycap alone in the colour face.
#include "EmojiReads.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <memory>
#include <vector>

using emoji_reads::colourEmojiFaceInstalled;
using emoji_reads::drawnInColour;
using emoji_reads::oneEmojiGlyph;
using ui::Emoji;
using ui::Font;

namespace ui {
void PrintTo(const Emoji::Range& r, std::ostream* os) { *os << "[" << r.start << ", +" << r.length << ")"; }
}  // namespace ui

namespace {

// Every emoji a phone's keyboard offers, in the form it sends (the
// recommended sequences of the Unicode data ICU carries: keycaps, flags, skin
// tones, joined sequences, each fully qualified, with its selectors).
std::vector<QString> everyKeyboardEmoji() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeSet set(icu::UnicodeString(u"[:RGI_Emoji:]"), status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::vector<QString> out;
  for (icu::UnicodeSetIterator it(set); it.next();) {
    const icu::UnicodeString u = it.isString() ? it.getString() : icu::UnicodeString(it.getCodepoint());
    out.push_back(QString::fromUtf16(u.getBuffer(), u.length()));
  }
  return out;
}

TEST(EmojiSequences, AreFoundAsAPhoneShowsThem) {
  using R = Emoji::Range;
  const struct {
    const char* text;
    std::vector<R> found;
  } cases[] = {
      {"👍🏻", {{0, 4}}},                  // thumbs up with a light skin tone: one picture
      {"好😀ok", {{1, 2}}},                 // shown as emoji by default
      {"☝🏻 ☝", {{0, 3}}},                  // a text pictograph becomes a picture with a skin tone only
      {"©2024 ©️", {{6, 2}}},               // text unless asked for as emoji
      {"☺︎", {}},                           // asked for as text
      {"1 1️⃣ #", {{2, 3}}},                 // digits only as keycaps
      {"#️⃣1⃣", {{0, 5}}},                   // a keycap as a keyboard sends it, and without its selector
      {"👩‍💻🇨🇳", {{0, 9}}},                 // a joined sequence, then a flag, merged
      {"❤‍🔥", {{0, 4}}},                   // joined pictographs make one picture
      {"❤️‍🔥 🏳️‍🌈", {{0, 5}, {6, 6}}},      // ... with a selector inside, as a keyboard sends them
      {"🏴󠁧󠁢󠁳󠁣󠁴󠁿", {{0, 14}}},  // a flag by tags
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Emoji::sequences(QString::fromUtf8(c.text)), c.found);
  }
}

TEST(EmojiSequences, EveryKeyboardEmojiIsOneSequenceAlsoBetweenWords) {
  const std::vector<QString> all = everyKeyboardEmoji();
  ASSERT_GT(all.size(), 3000u);
  for (const QString& e : all) {
    SCOPED_TRACE(e.toStdString());
    EXPECT_EQ(Emoji::sequences(e), std::vector<Emoji::Range>({{0, int(e.size())}}));
    EXPECT_EQ(Emoji::sequences("好" + e + "a"), std::vector<Emoji::Range>({{1, int(e.size())}}));
  }
}

class EmojiText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(colourEmojiFaceInstalled()); }

  static ui::TextDefaults in(const QFont& font) {
    ui::TextDefaults d;
    d.font = font;
    return d;
  }
  static std::shared_ptr<ui::Label> label(const QString& text, const QColor& colour) {
    auto l = ui::Label::create();
    l->setFont(Font::system(24));
    l->setTextColor(colour);
    l->setText(text);
    const QSizeF fit = l->sizeThatFits(QSizeF(300, 100));
    l->setFrame(QRectF(0, 0, fit.width() + 4, fit.height() + 4));
    return l;
  }
};

TEST_F(EmojiText, ASequenceIsOnePictureOfTheColourFaceInEveryFace) {
  // 😀 and ☝ have one-colour drawings in the system face; the skin tone is in
  // the emoji face only.
  // The colour face has no emoji selector: a selector inside a sequence
  // must not break it.
  for (const char* text : {"👍🏻", "😀", "☝🏻", "👩‍💻", "1️⃣", "#️⃣", "❤️‍🔥", "🏳️‍🌈", "❤️"}) {
    for (const QFont& font : {Font::house(17), Font::system(17), Font::boldSystem(17), Font::named("Georgia", 17)}) {
      SCOPED_TRACE(font.families().join(", ").toStdString());
      EXPECT_TRUE(oneEmojiGlyph(ui::AttributedString(QString::fromUtf8(text)), in(font)));
    }
  }
}

TEST_F(EmojiText, EveryKeyboardEmojiIsOnePictureOfTheColourFace) {
  for (const QFont& font : {Font::system(17), Font::house(17)}) {
    SCOPED_TRACE(font.families().join(", ").toStdString());
    int failed = 0;
    for (const QString& e : everyKeyboardEmoji()) {
      const auto one = oneEmojiGlyph(ui::AttributedString(e), in(font));
      if (!one && ++failed <= 10) ADD_FAILURE() << one.message();
    }
    EXPECT_EQ(failed, 0);
  }
}

TEST_F(EmojiText, TheTextAroundEmojiKeepsItsOwnFaces) {
  const auto runs = ui::TextLayout::glyphRuns(ui::AttributedString(QString::fromUtf8("好 1 ©👍🏻ok")), in(Font::system(17)), 1000);
  int pictures = 0, others = 0;
  for (const auto& run : runs)
    (run.rawFont().familyName() == Font::emojiFamily() ? pictures : others) += int(run.glyphIndexes().size());
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(others, 7);
}

// As the native editors lay out a keycap beside digits and a '#': the
// keycap one glyph of the colour face, what follows in the text's face.
TEST_F(EmojiText, TheEditorsFormatsLeaveTheDigitsBesideAKeycapInTheTextFace) {
  for (const QFont& font : {Font::system(17), Font::house(17)}) {
    for (const char* text : {"1️⃣23", "#️⃣#1"}) {
      SCOPED_TRACE(text);
      QTextLayout layout;
      emoji_reads::layOutLine(layout, QString::fromUtf8(text), font, true);
      EXPECT_EQ(emoji_reads::facesOf(layout.lineAt(0)), QStringList({Font::emojiFamily() + " ×1", font.families().front() + " ×2"}));
    }
  }
}

TEST_F(EmojiText, ALabelDrawsThemInColour) {
  const QColor brown(137, 64, 0);
  for (const char* text : {"👍🏻", "😀"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(drawnInColour(ui::snapshot(label(QString::fromUtf8(text), brown), 2.0, true), brown));
  }
}

// The outlined label's two passes: the outline, then the fill.
class OutlinedForTest : public ui::Label {
 public:
  void drawTextInRect(QPainter& painter, const QRectF& rect) override {
    ui::TextDrawStyle outline;
    outline.mode = ui::TextDrawStyle::Mode::Stroke;
    outline.lineWidth = 3;
    outline.color = Qt::white;
    drawText(painter, rect, outline);
    ui::TextDrawStyle fill;
    fill.mode = ui::TextDrawStyle::Mode::Fill;
    drawText(painter, rect, fill);
  }
};

TEST_F(EmojiText, OutlinedAndStrokedTextsLeaveThePictureInColour) {
  const QString smile = QString::fromUtf8("😀");
  auto outlined = std::make_shared<OutlinedForTest>();
  outlined->setFont(Font::system(24));
  outlined->setTextColor(Qt::black);
  outlined->setText(smile);
  outlined->setFrame(QRectF(0, 0, 60, 40));
  EXPECT_TRUE(drawnInColour(ui::snapshot(outlined, 2.0, true), Qt::black)) << "the fill pass draws the picture";

  // Stroked at a turn and by attribute, the stroke follows glyph outlines,
  // which a picture has none of.
  auto stroked = label(QString(), Qt::black);
  ui::AttributedString text(smile);
  ui::TextAttributes a;
  a.strokeWidth = -3;
  a.strokeColor = Qt::white;
  text.addAttributes(a);
  stroked->setAttributedText(text);
  stroked->setFrame(QRectF(0, 0, 60, 40));
  for (qreal scale : {1.0, 2.0}) ui::snapshot(stroked, scale, true);
  QImage turned(80, 80, QImage::Format_ARGB32_Premultiplied);
  turned.fill(Qt::white);
  {
    QPainter p(&turned);
    p.translate(40, 0);
    p.rotate(30);
    outlined->drawTextInRect(p, QRectF(0, 0, 60, 40));
  }

  // The picture still draws at those sizes afterwards.
  const QColor brown(137, 64, 0);
  for (qreal scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    EXPECT_TRUE(drawnInColour(ui::snapshot(label(smile, brown), scale, true), brown));
  }
}

}  // namespace
