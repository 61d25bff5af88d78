/*
 * Checks the reading rules of Value. A lookup through the wrong type, a missing key or an
 * out-of-range index gives an absent Value, and scalar readers convert between numbers, text and
 * booleans by fixed rules. The JSON tests cover parsing and writing: exact large integers,
 * escaping, characters outside the basic plane, rejected bodies and deep nesting. The last group
 * covers copies that share data until changed, mutation that turns a value into a container,
 * sorted keys, numeric equality and the QVariant round trip.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/core/Value.h"

using platform::Value;

namespace {

// ---------------------------------------------------------------- wrong types

struct WrongTypeCase {
  const char* name;
  Value value;
};

TEST(Value, WrongTypeReadsAsNothingWithoutCrashing) {
  // The eight cases cover scalars, nothing and empty containers, and none of them has "key" or
  // index 0, so every lookup chain must end absent.
  const WrongTypeCase cases[] = {
      {"absent", Value()},
      {"null", Value::null()},
      {"bool", Value(true)},
      {"integer", Value(12)},
      {"double", Value(0.5)},
      {"text", Value("abc")},
      {"emptyList", Value(Value::List{})},
      {"emptyMap", Value(Value::Map{})},
  };
  for (const WrongTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Value& v = c.value;
    EXPECT_TRUE(v["key"].isAbsent());
    // Lookups go on working on an absent result, so a long path through the wrong type ends absent
    // rather than failing partway.
    EXPECT_TRUE(v["key"]["deeper"].at(3)["again"].isAbsent());
    EXPECT_TRUE(v.at(0).isAbsent());
    // A negative index reads as absent, the same as an index past the end.
    EXPECT_TRUE(v.at(-1).isAbsent());
    EXPECT_FALSE(v.contains("key"));
    EXPECT_EQ(v.size(), 0);
    EXPECT_TRUE(v.keys().isEmpty());
    EXPECT_TRUE(v.list().empty());
    EXPECT_TRUE(v.map().empty());
    EXPECT_FALSE(v.date().isValid());
  }
}

TEST(Value, ScalarReadersOfContainersAndNothingFallBack) {
  // Containers, absent and null all give null text, 0 and false, and textOr() returns its fallback
  // only because text() is null here.
  for (const Value& v : {Value(), Value::null(), Value(Value::List{Value(1)}), Value{{"a", 1}}}) {
    EXPECT_TRUE(v.text().isNull());
    EXPECT_EQ(v.textOr("-"), "-");
    EXPECT_EQ(v.integerValue(), 0);
    EXPECT_EQ(v.doubleValue(), 0.0);
    EXPECT_FALSE(v.boolValue());
  }
}

TEST(Value, ListIndexOutOfRangeIsAbsent) {
  const Value v = Value::fromJson(QByteArray(R"([1, "two", null])"));
  EXPECT_EQ(v.at(0).integerValue(), 1);
  EXPECT_EQ(v.at(1).text(), "two");
  EXPECT_TRUE(v.at(2).isNull());
  EXPECT_TRUE(v.at(3).isAbsent());
  EXPECT_TRUE(v.at(1000000).isAbsent());
  // A list does not answer a string key, even when the key reads like an index.
  EXPECT_TRUE(v["0"].isAbsent());
}

// ---------------------------------------------------------------- text, integer, bool rules

struct ScalarCase {
  Value value;
  QString text;  // null QString: absent
  long long integer;
  double number;
  bool truth;
};

TEST(Value, ScalarsReadLikeThePhonePlatform) {
  // For texts, truth is decided after leading whitespace: Y, y, T or t gives true, and otherwise
  // the value is true only if the leading integer is nonzero. So "0.5x" has integer 0 and is false
  // while its double is 0.5, and "1e3" reads as integer 1 but double 1000.
  const ScalarCase cases[] = {
      // numbers
      {Value(12), "12", 12, 12, true},
      {Value(0.5), "0.5", 0, 0.5, true},
      {Value(-3), "-3", -3, -3, true},
      {Value(-3.9), "-3.9", -3, -3.9, true},
      {Value(12.0), "12", 12, 12, true},
      {Value(0), "0", 0, 0, false},
      {Value(0.1), "0.1", 0, 0.1, true},
      {Value(1e30), "1e+30", LLONG_MAX, 1e30, true},
      {Value(-1e30), "-1e+30", LLONG_MIN, -1e30, true},
      // bools
      {Value(true), "1", 1, 1, true},
      {Value(false), "0", 0, 0, false},
      // texts: the leading integer / decimal and the platform's truth rule
      {Value("12abc"), "12abc", 12, 12, true},
      {Value(" 7"), " 7", 7, 7, true},
      {Value("\n\t-42x"), "\n\t-42x", -42, -42, true},
      {Value("x"), "x", 0, 0, false},
      {Value(""), "", 0, 0, false},
      {Value("3.9"), "3.9", 3, 3.9, true},
      {Value("0.5x"), "0.5x", 0, 0.5, false},
      {Value("+5"), "+5", 5, 5, true},
      {Value("-0"), "-0", 0, 0, false},
      {Value("007"), "007", 7, 7, true},
      {Value("0"), "0", 0, 0, false},
      {Value("- 5"), "- 5", 0, 0, false},
      {Value("99999999999999999999"), "99999999999999999999", LLONG_MAX, 1e20, true},
      {Value("-99999999999999999999"), "-99999999999999999999", LLONG_MIN, -1e20, true},
      {Value("YES"), "YES", 0, 0, true},
      {Value("yes"), "yes", 0, 0, true},
      {Value("true"), "true", 0, 0, true},
      {Value("  T"), "  T", 0, 0, true},
      {Value("NO"), "NO", 0, 0, false},
      {Value("false"), "false", 0, 0, false},
      {Value("1e3"), "1e3", 1, 1000, true},
      {Value(".5"), ".5", 0, 0.5, false},
      // nothing
      {Value(), QString(), 0, 0, false},
      {Value::null(), QString(), 0, 0, false}};
  for (const ScalarCase& c : cases) {
    // The JSON form of each row labels it in failure output.
    SCOPED_TRACE(c.value.toJson().toStdString());
    EXPECT_EQ(c.value.text(), c.text);
    // QString treats null and empty as equal, so nullness is checked on its own: absent and null
    // give null text, while "" gives empty text.
    EXPECT_EQ(c.value.text().isNull(), c.text.isNull());
    EXPECT_EQ(c.value.integerValue(), c.integer);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so rows such as 0.1 do not need
    // bit-exact parsing.
    EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.number);
    EXPECT_EQ(c.value.boolValue(), c.truth);
  }
}

TEST(Value, IntValueSaturatesAtIntRange) {
  // 99999999999 is above INT_MAX (2147483647), so intValue() clamps it instead of wrapping.
  EXPECT_EQ(Value("99999999999").intValue(), INT_MAX);
  EXPECT_EQ(Value(-99999999999LL).intValue(), INT_MIN);
  EXPECT_EQ(Value("123").intValue(), 123);
}

TEST(Value, DateIsNotATextOrNumber) {
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1765584000, Qt::UTC);
  const Value v(when);
  EXPECT_TRUE(v.isDate());
  EXPECT_EQ(v.date(), when);
  EXPECT_TRUE(v.text().isNull());
  EXPECT_EQ(v.integerValue(), 0);
  // An invalid QDateTime produces an absent Value, not a date.
  EXPECT_TRUE(Value(QDateTime()).isAbsent());
}

TEST(Value, FloatKeepsSinglePrecisionText) {
  const Value f(0.733333f);
  EXPECT_TRUE(f.isFloat());
  // The text keeps single precision, printing 0.733333 rather than the longer digits of the
  // widened double.
  EXPECT_EQ(f.text(), "0.733333");
  EXPECT_EQ(f.floatValue(), 0.733333f);
  EXPECT_EQ(f.doubleValue(), static_cast<double>(0.733333f));
  EXPECT_NE(f.doubleValue(), 0.733333);
}

// ---------------------------------------------------------------- JSON

TEST(ValueJson, KeepsIntegralAndFloatingNumbersApart) {
  const Value v = Value::fromJson(QByteArray(R"({"a": 12, "b": 0.5, "c": 12.0, "d": -7, "e": 1e2})"));
  EXPECT_TRUE(v["a"].isIntegral());
  EXPECT_EQ(v["a"].text(), "12");
  EXPECT_FALSE(v["b"].isIntegral());
  EXPECT_EQ(v["b"].text(), "0.5");
  // 12.0 prints without a fraction, like an integer.
  EXPECT_EQ(v["c"].text(), "12");
  EXPECT_EQ(v["d"].text(), "-7");
  // 1e2 is read back as the integer 100.
  EXPECT_EQ(v["e"].integerValue(), 100);
}

TEST(ValueJson, LargeIntegersStayExact) {
  const Value v =
      Value::fromJson(QByteArray(R"([9007199254740993, 9223372036854775807, -9223372036854775808])"));
  // A double would round 9007199254740993 (2^53 + 1) to 9007199254740992, so this passes only if
  // large integers are parsed without going through double.
  EXPECT_EQ(v.at(0).integerValue(), 9007199254740993LL);
  EXPECT_EQ(v.at(0).text(), "9007199254740993");
  EXPECT_EQ(v.at(1).integerValue(), LLONG_MAX);
  EXPECT_EQ(v.at(2).integerValue(), LLONG_MIN);
}

TEST(ValueJson, RoundTripGivesTheSameValue) {
  const QByteArray json =
      R"({"id":7,"name":"张三 \"quoted\" \\ / \n tab\t","rate":0.25,"ok":true,"none":null,)"
      R"("grades":[{"id":1,"name":"一年级","desc":""},{"id":2,"name":"二年级","desc":null}],"empty":{},"list":[]})";
  const Value v = Value::fromJson(json);
  ASSERT_TRUE(v.isMap());
  EXPECT_EQ(v["name"].text(), "张三 \"quoted\" \\ / \n tab\t");
  EXPECT_EQ(v["grades"].at(1)["name"].text(), "二年级");
  EXPECT_TRUE(v["grades"].at(1)["desc"].isNull());
  // Both output forms, toJson() and toJson(false), must parse back to a value equal to the
  // original.
  const Value again = Value::fromJson(v.toJson());
  EXPECT_EQ(again, v);
  EXPECT_EQ(Value::fromJson(v.toJson(false)), v);
  // Integers and short decimals are written back in their shortest form.
  EXPECT_EQ(again["id"].toJson(), "7");
  EXPECT_EQ(again["rate"].toJson(), "0.25");
}

TEST(ValueJson, ControlCharactersAreEscaped) {
  const Value v(QString::fromUtf16(u"a\u0001b"));
  EXPECT_EQ(v.toJson(), "\"a\\u0001b\"");
  EXPECT_EQ(Value::fromJson(v.toJson()), v);
}

TEST(ValueJson, CharactersOutsideTheBasicPlaneKeepTheirUtf8) {
  // Emoji and rare CJK characters are surrogate pairs in UTF-16.
  const QString text = QString::fromUtf8("小红😀𠀋");
  const Value v = Value::Map{{"realname", text}};
  // Characters beyond U+FFFF are written as raw UTF-8 bytes, not as escaped surrogate pairs.
  EXPECT_EQ(v.toJson(), QByteArray("{\"realname\":\"") + text.toUtf8() + "\"}");
  EXPECT_EQ(Value::fromJson(v.toJson())["realname"].text(), text);
}

TEST(ValueJson, ScalarsAtTheTopLevel) {
  EXPECT_EQ(Value::fromJson(QByteArray("12")).integerValue(), 12);
  EXPECT_EQ(Value::fromJson(QByteArray(" \"ok\" ")).text(), "ok");
  EXPECT_TRUE(Value::fromJson(QByteArray("true")).boolValue());
  EXPECT_TRUE(Value::fromJson(QByteArray("null")).isNull());
}

struct BadJsonCase {
  const char* name;
  QByteArray body;
};

TEST(ValueJson, BadBodiesAreAbsent) {
  // A body must parse as a whole. Trailing garbage after a complete object, two scalars or a bare
  // word gives absent, never a partial value.
  const BadJsonCase cases[] = {
      {"empty", ""},
      {"blank", "  \n "},
      {"html", "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>"},
      {"truncated", R"({"a": [1, 2)"},
      {"trailingGarbage", R"({"a": 1} x)"},
      {"twoScalars", "1,2"},
      {"bareWord", "undefined"},
      {"singleQuotes", "{'a': 1}"}};
  for (const BadJsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Value::fromJson(c.body).isAbsent());
  }
}

TEST(ValueJson, DeepNestingNeitherCrashesNorOverflows) {
  // 200000 unclosed brackets must give absent without exhausting the stack, and 500 balanced
  // levels must still parse and write back.
  EXPECT_TRUE(Value::fromJson(QByteArray(200000, '[')).isAbsent());
  const QByteArray deep = QByteArray(500, '[') + QByteArray(500, ']');
  const Value v = Value::fromJson(deep);
  ASSERT_TRUE(v.isList());
  EXPECT_EQ(Value::fromJson(v.toJson()), v);
}

TEST(ValueJson, AbsentAndNullWriteAsNull) {
  EXPECT_EQ(Value().toJson(), "null");
  EXPECT_EQ(Value::null().toJson(), "null");
  Value m;
  m.set("keep", Value::null());
  // A null set into a map stays as a key, unlike absent, which removes the key.
  EXPECT_EQ(m.toJson(), R"({"keep":null})");
}

// ---------------------------------------------------------------- mutation and sharing

TEST(Value, CopiesShareUntilChanged) {
  Value a = Value::fromJson(QByteArray(R"({"list":[1,2],"n":1})"));
  // b and list start as copies of a's data, and changes made through them must not show in a.
  Value b = a;
  b.set("n", 2);
  Value list = a["list"];
  list.append(3);
  EXPECT_EQ(a["n"].integerValue(), 1);
  EXPECT_EQ(b["n"].integerValue(), 2);
  EXPECT_EQ(a["list"].size(), 2);
  EXPECT_EQ(list.size(), 3);
}

TEST(Value, MutationMakesContainers) {
  Value m;
  m.set("a", 1);
  EXPECT_TRUE(m.isMap());
  m.set("a", Value());  // absent removes
  EXPECT_FALSE(m.contains("a"));
  Value l;
  l.append("x");
  // Appending an absent value adds nothing, so the size stays 1.
  l.append(Value());
  EXPECT_TRUE(l.isList());
  EXPECT_EQ(l.size(), 1);
  Value text("abc");
  // Setting a key on a text value replaces the text with a map.
  text.set("k", true);
  EXPECT_TRUE(text.isMap());
  EXPECT_TRUE(text["k"].boolValue());
}

TEST(Value, KeysAreSorted) {
  // The absent entry under "c" is dropped, and "a" comes before "b" even though "b" was given
  // first.
  const Value v{{"b", 1}, {"a", 2}, {"c", Value()}};
  EXPECT_EQ(v.keys(), (QStringList{"a", "b"}));
}

TEST(Value, EqualityComparesNumbersByValue) {
  // Numbers compare by value across integer, double and float, since 0.5f is exactly 0.5. The text
  // "12" is not equal to 12, and absent is not equal to null.
  EXPECT_EQ(Value(12), Value(12.0));
  EXPECT_NE(Value(12), Value("12"));
  EXPECT_NE(Value(), Value::null());
  EXPECT_EQ(Value(0.5f), Value(0.5));
}

TEST(Value, VariantRoundTrip) {
  const Value v = Value::fromJson(QByteArray(R"({"a":[1,0.5,"x",true,null],"b":{"c":"d"}})"));
  // The value must survive toVariant() and back. An empty QVariant gives absent, and a float
  // QVariant stays a float.
  EXPECT_EQ(Value::fromVariant(v.toVariant()), v);
  EXPECT_TRUE(Value::fromVariant(QVariant()).isAbsent());
  EXPECT_TRUE(Value::fromVariant(QVariant(3.5f)).isFloat());
}

}  // namespace
