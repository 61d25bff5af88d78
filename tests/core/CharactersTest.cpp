// Characters as a student sees them: every emoji sequence is one, a cut or
// a deletion never splits one, and an over-long cluster stays bounded.
#include <gtest/gtest.h>

#include "QStringPrinting.h"
#include "platform/core/Characters.h"

#include <QStringList>
#include <random>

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

// What the two answer by definition, counting the whole text again for
// every code point added and every cut tried.
int joiningByCounting(const QString& text, const QString& addition) {
  if (text.isEmpty()) return 0;
  const int characters = Characters::count(text);
  qsizetype joined = 0;
  while (joined < addition.size()) {
    const qsizetype next = joined + (addition.at(joined).isHighSurrogate() && joined + 1 < addition.size() &&
                                             addition.at(joined + 1).isLowSurrogate()
                                         ? 2
                                         : 1);
    if (Characters::count(text + addition.left(next)) > characters) break;
    joined = next;
  }
  return int(joined);
}

QString fitByCounting(const QString& before, const QString& insertion, const QString& after, int limit) {
  if (Characters::count(before + insertion + after) <= limit) return insertion;
  const QString whole = before + insertion + after;
  // Every end of a character of the whole text inside the insertion, longest first.
  QList<qsizetype> ends;
  for (qsizetype at = whole.size(); at > 0; at = Characters::startBefore(whole, int(at))) ends.prepend(at);
  for (qsizetype i = ends.size() - 1; i >= 0; --i) {
    const qsizetype cut = ends.at(i) - before.size();
    if (cut <= 0 || cut > insertion.size()) continue;
    if (Characters::count(before + insertion.left(cut) + after) <= limit) return insertion.left(cut);
  }
  return QString();
}

// Texts made of the pieces that join or break in every way Unicode knows:
// joiners, selectors, keycaps, skin tones, flags and tag sequences, Hangul
// syllables in parts, prepended and spacing marks, CR LF, a lone surrogate,
// and runs long enough to be cut into pieces. The answers found in one pass
// are those of counting, whatever the text.
TEST(Characters, WhatJoinsAndWhatFitsAreWhatCountingFinds) {
  const QStringList parts = {
      "a", "1", "#", "\r", "\n", QString::fromUtf8("好"), kRare, QString::fromUtf8("\u0301"),
      QString::fromUtf8("\u200D"), QString::fromUtf8("\uFE0F"), QString::fromUtf8("\uFE0E"),
      QString::fromUtf8("\u20E3"), QString::fromUtf8("🇨"), QString::fromUtf8("🇳"), QString::fromUtf8("🇺"),
      QString::fromUtf8("😀"), QString::fromUtf8("👨"), QString::fromUtf8("👩"), QString::fromUtf8("🔥"),
      QString::fromUtf8("❤"), QString::fromUtf8("👍"), QString::fromUtf8("🏽"), QString::fromUtf8("🏴"),
      QString::fromUtf8("\U000E0067"), QString::fromUtf8("\U000E007F"), QString::fromUtf8("\u1100"),
      QString::fromUtf8("\u1161"), QString::fromUtf8("\u11A8"), QString::fromUtf8("\uAC00"),
      QString::fromUtf8("\u0600"), QString::fromUtf8("\u0903"), QString(QChar(0xD83D)),
      QString::fromUtf8("\u0301").repeated(20), QString::fromUtf8("\U000E0067").repeated(9)};
  std::mt19937 random(20261214);
  auto text = [&](int most) {
    QString t;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
      t += parts.at(std::uniform_int_distribution<qsizetype>(0, parts.size() - 1)(random));
    return t;
  };
  for (int i = 0; i < 3000; ++i) {
    const QString before = text(6), insertion = text(12), after = text(4);
    const int limit = std::uniform_int_distribution<int>(0, 14)(random);
    ASSERT_EQ(Characters::fit(before, insertion, after, limit), fitByCounting(before, insertion, after, limit))
        << i << ": " << before + "|" + insertion + "|" + after << " limit " << limit;
    ASSERT_EQ(Characters::joining(before, insertion), joiningByCounting(before, insertion))
        << i << ": " << before + "|" + insertion;
  }
}

// A page pasted at a limit, or after a refused character, is answered as a
// short text is: cut by whole characters, what joins counted with the
// character it joins.
TEST(Characters, ALongInsertionIsFittedAndJoinedWhole) {
  const QString page = QString::fromUtf8("好").repeated(100000);
  EXPECT_EQ(Characters::fit(QString("学").repeated(10), page, "", 30), QString::fromUtf8("好").repeated(20));
  EXPECT_EQ(Characters::fit("", kFamily.repeated(50000), "x", 30), kFamily.repeated(29));
  // One letter under 100,000 marks is one cluster, counted in pieces.
  const QString marks = QString(QChar(0x0301)).repeated(100000);
  EXPECT_EQ(Characters::fit("", "a" + marks, "", 3).size(), 3 * Characters::kLongest);
  EXPECT_EQ(Characters::joining("a", marks), Characters::kLongest - 1);  // the first piece
  EXPECT_EQ(Characters::joining(QString::fromUtf8("😀"), QString::fromUtf8("\uFE0F\u200D🔥") + page), 4);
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
