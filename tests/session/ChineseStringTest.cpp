// Pinyin sorting of display names and the section index built from it.
#include "session/ChineseString.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Spot checks of one letter per character, including characters with several readings that are
// fixed to one letter, up to the last covered unit 0x9FA5.
TEST(HanziInitial, RowsTheSortReliesOn) {
  const std::pair<char16_t, char> rows[] = {
      {u'一', 'y'}, {u'丁', 'd'}, {u'张', 'z'}, {u'李', 'l'}, {u'陈', 'c'}, {u'长', 'z'},
      {u'重', 'z'}, {u'行', 'x'}, {u'单', 'd'}, {u'曾', 'c'}, {u'仇', 'c'}, {u'覃', 't'},
      {u'查', 'c'}, {u'乐', 'l'}, {u'哦', 'e'}, {u'欧', 'o'}, {char16_t(0x9FA5), 'y'},
  };
  for (const auto& [unit, letter] : rows) EXPECT_EQ(hanziInitial(unit), letter) << std::hex << unsigned(unit);
}

// The loops cover every 16-bit unit outside 0x4E00..0x9FA5, and ASSERT stops at the first mismatch
// rather than reporting thousands of them.
TEST(HanziInitial, OutsideTheTableIsHash) {
  // Everything from U+9FA6 up (surrogate halves included), CJK extension A
  // (U+3400 to U+4DFF), and everything below U+4E00.
  for (unsigned unit = 0x9FA6; unit <= 0xFFFF; ++unit) ASSERT_EQ(hanziInitial(char16_t(unit)), '#') << std::hex << unit;
  for (unsigned unit = 0; unit < 0x4E00; ++unit) ASSERT_EQ(hanziInitial(char16_t(unit)), '#') << std::hex << unit;
}

// Every unit in 0x4E00..0x9FA5 maps to a lower-case letter. Together they use 23 letters, none of
// them i, u or v.
TEST(HanziInitial, TableHoldsOneLetterPerCharacterAndTwentyThreeLetters) {
  QSet<char> letters;
  for (char16_t unit = 0x4E00; unit <= 0x9FA5; ++unit) {
    const char c = hanziInitial(unit);
    ASSERT_TRUE(c >= 'a' && c <= 'z') << std::hex << unsigned(unit);
    letters.insert(c);
  }
  EXPECT_EQ(letters.size(), 23);
  EXPECT_FALSE(letters.contains('i'));
  EXPECT_FALSE(letters.contains('u'));
  EXPECT_FALSE(letters.contains('v'));
  // Index 20902 is 0x9FA6 - 0x4E00, one past the last character, where the table holds a
  // terminating NUL.
  EXPECT_EQ(hanziInitialTable[20902], '\0');
}

// specialCharacters holds 44 distinct characters, both ASCII and full-width brackets among them,
// and cleaning removes every one. An ASCII hyphen and an exclamation mark are kept.
TEST(ChineseStringClean, RemovesEverySpecialCharacter) {
  const QString& special = ChineseString::specialCharacters();
  EXPECT_EQ(QSet<QChar>(special.begin(), special.end()).size(), 44);
  EXPECT_EQ(ChineseString::RemoveSpecialCharacter(special + special), QString());
  EXPECT_EQ(ChineseString::RemoveSpecialCharacter(QStringLiteral("王(小)明")), QStringLiteral("王小明"));
  EXPECT_EQ(ChineseString::RemoveSpecialCharacter(QStringLiteral("王（小）明")), QStringLiteral("王小明"));
  EXPECT_EQ(ChineseString::RemoveSpecialCharacter(QStringLiteral("《a》——b€$_c")), QStringLiteral("abc"));
  EXPECT_EQ(ChineseString::RemoveSpecialCharacter(QStringLiteral("a-b!c")), QStringLiteral("a-b!c"));
}

// Spaces are removed even inside names while tabs stay, and newlines go too. In the key,
// characters in the table give their upper-case initial and Latin words are capitalised with the
// rest lower-case. Each other unit gives '#', so an emoji's two UTF-16 units give "##".
TEST(ChineseStringKeys, NamesAndTheirKeys) {
  struct Case {
    QString name;
    QString cleaned;
    QString key;
  };
  const Case cases[] = {
      {"  李 四 ", "李四", "LS"},
      {"王(小)明", "王小明", "WXM"},
      {"王（小）明", "王小明", "WXM"},
      {"tom", "tom", "Tom"},
      {"TOM", "TOM", "Tom"},
      {"lucy\tmay", "lucy\tmay", "Lucy\tMay"},
      {"张三", "张三", "ZS"},
      {"张a", "张a", "Z#"},
      {"3班", "3班", "#B"},
      {"123", "123", "###"},
      {QString::fromUtf8("😀"), QString::fromUtf8("😀"), "##"},
      {"长城", "长城", "ZC"},
      {"重庆", "重庆", "ZQ"},
      {"\n(  )\n", "", ""},
  };
  for (const Case& c : cases) {
    const auto records = ChineseString::ReturnSortChineseArrar({c.name});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].string, c.cleaned) << c.name.toStdString();
    EXPECT_EQ(records[0].pinYin, c.key) << c.name.toStdString();
  }
}

TEST(ChineseStringSort, SortsGroupsAndIndexesTogether) {
  // Sorting compares keys case-sensitively: '#' comes before letters, and "LS" precedes "Lucy"
  // because 'S' (0x53) is below 'u' (0x75). Tom and TOM have equal keys and keep their input
  // order. Groups follow each key's first character, one group per index entry.
  const QStringList names = {"Lucy", "李明", "张三", "  李 四 ", "123", "tom", "长城", "重庆", "阿姨", "3班", "TOM"};

  // Keys: Lucy, LM, ZS, LS, ###, Tom, ZC, ZQ, AY, #B, Tom.
  EXPECT_EQ(ChineseString::SortArray(names),
            (QStringList{"123", "3班", "阿姨", "李明", "李四", "Lucy", "tom", "TOM", "长城", "重庆", "张三"}));
  EXPECT_EQ(ChineseString::IndexArray(names), (QStringList{"#", "A", "L", "T", "Z"}));
  const QList<QStringList> groups = ChineseString::LetterSortArray(names);
  EXPECT_EQ(groups, (QList<QStringList>{
                        {"123", "3班"}, {"阿姨"}, {"李明", "李四", "Lucy"}, {"tom", "TOM"}, {"长城", "重庆", "张三"}}));
  EXPECT_EQ(groups.size(), ChineseString::IndexArray(names).size());
}

TEST(ChineseStringSort, EmptyListAndEmptyNames) {
  EXPECT_TRUE(ChineseString::SortArray({}).isEmpty());
  EXPECT_TRUE(ChineseString::IndexArray({}).isEmpty());
  EXPECT_TRUE(ChineseString::LetterSortArray({}).isEmpty());

  // A name with nothing left after cleaning still shows, under "#".
  const QStringList names = {"张三", "()", "1"};
  EXPECT_EQ(ChineseString::IndexArray(names), (QStringList{"#", "Z"}));
  EXPECT_EQ(ChineseString::LetterSortArray(names), (QList<QStringList>{{"", "1"}, {"张三"}}));
}

}  // namespace
