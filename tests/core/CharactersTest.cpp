// Characters as a student sees them: every emoji sequence is one, a cut or
// a deletion never splits one, and an over-long cluster stays bounded.
#include <gtest/gtest.h>

#include "QStringPrinting.h"
#include "platform/core/Characters.h"

#include <QStringList>

using platform::Characters;

namespace {

const QString kHeartOnFire = QString::fromUtf8("❤️‍🔥");  // heart, selector, joiner, fire
const QString kKeycap = QString::fromUtf8("1️⃣");         // digit, selector, keycap mark
const QString kFamily = QString::fromUtf8("👨‍👩‍👧");       // three people joined
const QString kFlag = QString::fromUtf8("🇨🇳");           // two regional indicators
const QString kRare = QString::fromUtf8("𠀋");            // a CJK character outside the basic plane

TEST(Characters, CountsEachEmojiSequenceAsOneAndCutsOnlyBetweenCharacters) {
  const struct {
    QString text;
    int count;
    int cut;
    QString left;
  } cases[] = {
      {"abcdef", 6, 3, "abc"},
      {"小明同学", 4, 2, "小明"},
      {kKeycap + kKeycap, 2, 1, kKeycap},
      {kHeartOnFire + "a", 2, 1, kHeartOnFire},
      {kFamily + kFamily + kFamily, 3, 2, kFamily + kFamily},
      // Two flags side by side pair their indicators from the start.
      {kFlag + kFlag + "b", 3, 1, kFlag},
      // A flag after an emoji is still one (Qt 6.4's own boundaries split it).
      {kFamily + kFlag, 2, 1, kFamily},
      {"a" + kRare + "b", 3, 2, "a" + kRare},
      // A skin tone and a combining accent belong to the character before.
      {QString::fromUtf8("👍🏽e\u0301"), 2, 1, QString::fromUtf8("👍🏽")},
      // A joiner after a letter joins nothing: the fire is its own.
      {QString::fromUtf8("a\u200D🔥"), 2, 1, QString::fromUtf8("a\u200D")},
      {"小明同学" + kKeycap + kHeartOnFire, 6, 5, "小明同学" + kKeycap},
      {"", 0, 5, ""},
      {"ab", 2, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Characters::count(c.text), c.count) << c.text;
    EXPECT_EQ(Characters::left(c.text, c.cut), c.left) << c.text;
  }
}

TEST(Characters, TheCharacterBeforeAPositionIsTheWholeSequence) {
  const QString text = "x" + kHeartOnFire + kKeycap + kFamily + kFlag + "y";
  // From the end, each step back lands on the start of one whole character.
  QStringList seen;
  for (int at = int(text.size()); at > 0;) {
    const int start = Characters::startBefore(text, at);
    ASSERT_LT(start, at);
    seen.prepend(text.mid(start, at - start));
    at = start;
  }
  EXPECT_EQ(seen, (QStringList{"x", kHeartOnFire, kKeycap, kFamily, kFlag, "y"}));
  // Inside a sequence, back to its start; nothing before the first.
  EXPECT_EQ(Characters::startBefore(text, 3), 1);
  EXPECT_EQ(Characters::startBefore(text, 0), 0);
  EXPECT_EQ(Characters::startBefore(text, 999), int(text.size()) - 1);
}

// What would join the last character, and how much of an insertion fits a
// limit: both by the characters of the text they make, so that a refused
// character's selector or joiner never lands on the one before it, and a
// joined emoji that arrives in parts is completed or left out whole.
TEST(Characters, WhatJoinsTheLastCharacterAndWhatFitsALimit) {
  const QString zwj = QString::fromUtf8("‍"), selector = QString::fromUtf8("️");
  const struct {
    QString text;
    QString addition;
    QString joins;
  } joins[] = {
      {"😀", selector + zwj + "🔥" + selector + "❤", selector + zwj + "🔥" + selector},
      {"😀", QString::fromUtf8("️⃣"), QString::fromUtf8("️⃣")},
      {"😀", QString::fromUtf8("🏽"), QString::fromUtf8("🏽")},
      {QString::fromUtf8("🇨"), QString::fromUtf8("🇳🇯"), QString::fromUtf8("🇳")},
      {kFlag, QString::fromUtf8("🇳"), ""},  // a third indicator starts a flag of its own
      {"a", zwj + "🔥", zwj},                 // the joiner after a letter joins nothing
      {"好", "😀", ""},
      {"", selector, ""},
  };
  for (const auto& c : joins) EXPECT_EQ(Characters::joining(c.text, c.addition), c.joins.size()) << c.text + c.addition;

  const QString half = QString::fromUtf8("👨‍👩‍");  // a family still being typed
  const struct {
    QString before, insertion, after;
    int limit;
    QString fits;
  } fits[] = {
      {"abc", "def", "", 5, "de"},
      {"abc", "de", "xy", 6, "d"},
      {"ab" + half, QString::fromUtf8("👧👨"), "", 3, QString::fromUtf8("👧")},  // the family completed, no more
      {"ab", kFamily + kFlag, "", 3, kFamily},
      {"ab", kHeartOnFire, "", 2, ""},
      {"abc", selector + "d", "", 3, selector},  // the selector joins the c
      {"abc", "d" + selector, "", 3, ""},         // this one belongs to the d
      {"ab", "c", "", 5, "c"},
  };
  for (const auto& c : fits)
    EXPECT_EQ(Characters::fit(c.before, c.insertion, c.after, c.limit), c.fits) << c.before + "|" + c.insertion;
}

TEST(Characters, AnOverLongClusterCountsByItsLengthAndIsCutBetweenCodePoints) {
  // A letter under 100 combining marks is one cluster of 101 units.
  const QString zalgo = "a" + QString(QChar(0x0301)).repeated(100);
  EXPECT_EQ(Characters::count(zalgo), 4);  // 32 + 32 + 32 + 5 units
  EXPECT_EQ(Characters::left(zalgo, 1).size(), Characters::kLongest);
  // Pieces never end inside a surrogate pair: with one mark before them,
  // the 32nd unit is the first half of a tag character.
  const QString tags = QString::fromUtf8("🏴\u0301") + QString::fromUtf8("\U000E0067").repeated(40);
  const QString first = Characters::left(tags, 1);
  EXPECT_EQ(first.size(), Characters::kLongest - 1);
  EXPECT_EQ(Characters::count(tags), 3);  // 83 units: 31, 32, 20
}

}  // namespace
