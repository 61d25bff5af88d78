// The view-free screen helpers: reply parsing, grade name, public number and
// first letter.
#include "SessionFixture.h"
#include "session/ScreenHelpers.h"

namespace {

using platform::Value;

// Uses SessionFixture so the tests can set fields on the shared UserInfo.
class ScreenHelpersTest : public SessionFixture {};

// Only JSON objects and arrays are accepted. Empty text, HTML, truncated JSON, bare scalars and
// null all give an absent Value.
TEST(ScreenHelpersJson, ObjectsAndArraysOnly) {
  const Value object = ScreenHelpers::getDict(QStringLiteral("{\"code\":0,\"msg\":\"好\"}"));
  ASSERT_TRUE(object.isMap());
  EXPECT_EQ(object["msg"].text(), QStringLiteral("好"));
  const Value array = ScreenHelpers::getDict(QStringLiteral("[1,2,3]"));
  ASSERT_TRUE(array.isList());
  EXPECT_EQ(array.size(), 3);

  const QString nothing[] = {QString(), QString(""), QStringLiteral("not json"),
                             QStringLiteral("<html><body>502 Bad Gateway</body></html>"),
                             QStringLiteral("{\"code\":"), QStringLiteral("12"), QStringLiteral("\"text\""),
                             QStringLiteral("null")};
  for (const QString& text : nothing) EXPECT_TRUE(ScreenHelpers::getDict(text).isAbsent()) << text.toStdString();
}

TEST_F(ScreenHelpersTest, KemoraNumberIsTheUidWithItsCheckDigit) {
  // One digit is appended to the uid. A uid held as text or as a number gives the same result, and
  // an absent uid gives just "1".
  const std::pair<Value, const char*> cases[] = {
      {Value("7"), "72"},        {Value("12345"), "123456"}, {Value("1203"), "12030"},
      {Value("10"), "101"},      {Value("100"), "1001"},     {Value(12345), "123456"},
      {Value("905"), "9056"},    {Value(), "1"},
  };
  for (const auto& [uid, expected] : cases) {
    UserInfo::shareUserInfo().setUid(uid);
    EXPECT_EQ(ScreenHelpers::getKemoraNo(), QString::fromLatin1(expected)) << uid.toJson().toStdString();
  }
}

TEST_F(ScreenHelpersTest, GradeNameFromTheStoredList) {
  // The first entry with a matching id wins, so the later duplicate is ignored, and an id stored
  // as a number matches text. An unmatched or missing grade gives the fallback name. A missing,
  // empty or non-list grades value gives "", and entries that are not maps are skipped.
  const Value grades = Value::List{Value{{"id", 1}, {"name", "一年级"}}, Value{{"id", 3}, {"name", "三年级"}},
                                   Value{{"id", 3}, {"name", "later duplicate"}}};
  struct Case {
    const char* name;
    Value grade;
    Value grades;
    QString expected;
  };
  const Case cases[] = {
      {"listed grade", Value("3"), grades, QStringLiteral("三年级")},
      {"grade stored as a number", Value(1), grades, QStringLiteral("一年级")},
      {"grade not in the list", Value("9"), grades, QStringLiteral("其他")},
      {"no grade", Value(), grades, QStringLiteral("其他")},
      {"no list", Value("3"), Value(), QStringLiteral("")},
      {"empty list", Value("3"), Value::List{}, QStringLiteral("")},
      {"list of the wrong kind", Value("3"), Value("grades"), QStringLiteral("")},
      {"entries of the wrong kind are skipped", Value("3"),
       Value::List{Value("x"), Value::null(), Value{{"id", "3"}, {"name", "三年级"}}}, QStringLiteral("三年级")},
  };
  for (const Case& c : cases) {
    UserInfo::shareUserInfo().setGrade(c.grade);
    UserInfo::shareUserInfo().setGrades(c.grades);
    EXPECT_EQ(ScreenHelpers::getGrade(), c.expected) << c.name;
  }
}

TEST(ScreenHelpersLetter, FirstLetterOfThePinyin) {
  // The first pinyin letter is upper-cased, and an accented Latin letter loses its accent. A digit
  // is kept as it is, and empty input gives "". The extension A character gives "Q", whereas
  // hanziInitial returns '#' for that range.
  const std::pair<const char*, const char*> cases[] = {
      {"张三", "Z"}, {"李四", "L"}, {"欧阳", "O"}, {"阿姨", "A"}, {"tom", "T"}, {"Émile", "E"},
      {"3班", "3"},  {"", ""},      {"㐀", "Q"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ScreenHelpers::firstCharactor(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
  EXPECT_EQ(ScreenHelpers::firstCharactor(QString()), QString(""));
}

}  // namespace
