/*
 * Checks the shared UserDefaults store against a JSON file in a temporary folder. Each test writes
 * through the setters and calls synchronize() to write the file. relaunch() then clears memory and
 * reopens the same path, so later reads show only what the file kept. Because every test uses the
 * same standard() instance, SetUp points it at a fresh path and TearDown clears it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>

#include "platform/core/UserDefaults.h"

using platform::UserDefaults;
using platform::Value;

namespace {

class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The two folders above the file do not exist yet, so TheFileIsOwnerOnly passes only if
    // synchronize() creates them.
    path = dir.filePath("nested/folder/defaults.json");
    store.open(path);
  }
  // Clearing is needed because the next test receives the same standard() object; the relaunch
  // tests show that clearing memory leaves the file as it was.
  void TearDown() override { store.clearAll(); }

  // What a new launch sees: the same file, read afresh.
  void relaunch() {
    store.clearAll();
    store.open(path);
  }

  QTemporaryDir dir;
  QString path;
  // A reference to whatever standard() returns, so every fixture works on that one object.
  UserDefaults& store = UserDefaults::standard();
};

TEST_F(UserDefaultsTest, EveryKindSurvivesARelaunch) {
  // The trailing 123 ms checks that a date keeps millisecond precision through the file.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1765584000123, Qt::UTC);
  // 9007199254740993 is 2^53 + 1, so it reloads exactly only if integers are stored as integers.
  const Value grades = Value::fromJson(QByteArray(
      R"([{"id":1,"name":"一年级","desc":""},{"id":2,"name":"二年级","desc":null,"big":9007199254740993}])"));
  store.setObject(Value("abc123"), "token");
  store.setObject(Value(12), "count");
  // LLONG_MIN is written as an expression because the literal 9223372036854775808 does not fit in
  // long long.
  store.setObject(Value(-9223372036854775807LL - 1), "smallest");
  store.setObject(Value(0.1), "rate");
  store.setFloat(0.733333f, "activityRate");
  store.setBool(true, "flag");
  store.setObject(Value(when), "when");
  store.setObject(grades, "grades");
  store.setObject(Value{{"a", Value{{"b", Value(Value::List{Value("x"), Value(2.5)})}}}}, "nested");
  store.setObject(Value(""), "empty");
  // Plain JSON numbers cannot express infinity, so this entry needs the store's own encoding.
  store.setObject(Value(-std::numeric_limits<double>::infinity()), "floor");
  ASSERT_TRUE(store.synchronize());

  relaunch();

  EXPECT_EQ(store.object("token"), Value("abc123"));
  EXPECT_TRUE(store.object("count").isIntegral());
  EXPECT_EQ(store.integer("count"), 12);
  EXPECT_EQ(store.string("count"), "12");
  EXPECT_EQ(store.integer("smallest"), -9223372036854775807LL - 1);
  EXPECT_EQ(store.doubleValue("rate"), 0.1);
  EXPECT_TRUE(store.object("flag").isBool());
  EXPECT_TRUE(store.boolean("flag"));
  EXPECT_EQ(store.object("when").date(), when);
  EXPECT_EQ(store.object("grades"), grades);
  EXPECT_EQ(store.object("grades").at(1)["big"].integerValue(), 9007199254740993LL);
  EXPECT_EQ(store.object("nested")["a"]["b"].at(1).doubleValue(), 2.5);
  EXPECT_TRUE(store.contains("empty"));
  EXPECT_EQ(store.string("empty"), "");
  EXPECT_EQ(store.doubleValue("floor"), -std::numeric_limits<double>::infinity());
}

TEST_F(UserDefaultsTest, AFloatReloadsWithSinglePrecision) {
  store.setFloat(static_cast<float>(0.733333), "accuracyRate");
  ASSERT_TRUE(store.synchronize());
  relaunch();
  EXPECT_TRUE(store.object("accuracyRate").isFloat());
  EXPECT_EQ(store.floatValue("accuracyRate"), 0.733333f);
  const double widened = store.floatValue("accuracyRate");
  EXPECT_EQ(widened, static_cast<double>(0.733333f));
  // 0.733333f widened to double is not the nearest double to 0.733333, so the store must reload
  // the value as a float.
  EXPECT_NE(widened, 0.733333);
}

TEST_F(UserDefaultsTest, MissingKeysReadAsNothing) {
  EXPECT_TRUE(store.object("nope").isAbsent());
  EXPECT_TRUE(store.string("nope").isNull());
  EXPECT_EQ(store.integer("nope"), 0);
  EXPECT_EQ(store.floatValue("nope"), 0.0f);
  EXPECT_FALSE(store.boolean("nope"));
}

TEST_F(UserDefaultsTest, AbsentOrNullRemovesTheKey) {
  store.setObject(Value("a"), "one");
  store.setObject(Value("b"), "two");
  store.setObject(Value("c"), "three");
  ASSERT_TRUE(store.synchronize());
  // Storing an absent value or null deletes the key, just as remove() does, rather than keeping a
  // null.
  store.setObject(Value(), "one");
  store.setObject(Value::null(), "two");
  store.remove("three");
  EXPECT_FALSE(store.contains("one"));
  EXPECT_FALSE(store.contains("two"));
  EXPECT_FALSE(store.contains("three"));
  ASSERT_TRUE(store.synchronize());
  relaunch();
  EXPECT_FALSE(store.contains("one"));
  EXPECT_FALSE(store.contains("two"));
  EXPECT_FALSE(store.contains("three"));
}

TEST_F(UserDefaultsTest, WritesStayInMemoryUntilSynchronized) {
  store.setObject(Value("kept"), "a");
  ASSERT_TRUE(store.synchronize());
  // This write is never synchronized, so relaunch() discards it.
  store.setObject(Value("lost"), "b");
  relaunch();
  EXPECT_EQ(store.string("a"), "kept");
  EXPECT_FALSE(store.contains("b"));
}

TEST_F(UserDefaultsTest, QuittingTheApplicationWritesTheStore) {
  store.setObject(Value("set without a synchronisation"), "guide");
  // Emitting aboutToQuit directly must flush the unsynchronized write before the relaunch reads
  // the file.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  relaunch();
  EXPECT_EQ(store.string("guide"), "set without a synchronisation");
}

TEST_F(UserDefaultsTest, TheFileIsOwnerOnly) {
  store.setObject(Value("secret-token"), "token");
  ASSERT_TRUE(store.synchronize());
  ASSERT_TRUE(QFile::exists(path));
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(path) & all, ownerOnly);
  // Rewrites keep it that way, even over a file someone opened up.
  QFile::setPermissions(path, ownerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  ASSERT_TRUE(store.synchronize());
  EXPECT_EQ(QFile::permissions(path) & all, ownerOnly);
}

TEST_F(UserDefaultsTest, ACorruptFileGivesAnEmptyStoreThatStillWorks) {
  // Five damaged contents: empty, binary junk, truncated JSON, a top-level array, and an object
  // with an unexpected format value.
  const QByteArray contents[] = {"", QByteArray("\x00\xff\xfe garbage", 12), R"({"format":)", "[1,2,3]",
                                 R"({"format":"other","values":{}})"};
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    relaunch();
    EXPECT_TRUE(store.object("token").isAbsent());
    store.setObject(Value("fresh"), "token");
    ASSERT_TRUE(store.synchronize());
    relaunch();
    EXPECT_EQ(store.string("token"), "fresh");
  }
}

TEST_F(UserDefaultsTest, UnreadableEntriesAreSkippedTheRestLoads) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each entry is a tagged pair. An unknown tag, an "i" entry whose text is not a whole number,
  // and an untagged entry are each dropped. A list loses only its unreadable element.
  f.write(R"({"format":"kemora-defaults","version":1,"values":{
      "good":["s","yes"], "badTag":["zz",1], "badInt":["i","12x"], "notTagged":5,
      "list":["l",[["i","1"],["?"],["s","two"]]]}})");
  f.close();
  relaunch();
  EXPECT_EQ(store.string("good"), "yes");
  EXPECT_FALSE(store.contains("badTag"));
  EXPECT_FALSE(store.contains("badInt"));
  EXPECT_FALSE(store.contains("notTagged"));
  EXPECT_EQ(store.object("list"), Value(Value::List{Value(1), Value("two")}));
}

TEST_F(UserDefaultsTest, NumberAndItsTextReadAlike) {
  store.setObject(Value(1), "gender");
  store.setObject(Value("1"), "astype");
  // The integer 1 and the text "1" read the same, although Value equality keeps them apart.
  EXPECT_EQ(store.integer("gender"), store.integer("astype"));
  EXPECT_EQ(store.string("gender"), store.string("astype"));
}

}  // namespace
