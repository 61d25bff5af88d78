// The session record: write-through to the store, reload at the next launch,
// sign-out clearing.
#include "SessionFixture.h"

#include <QSet>
#include <functional>

namespace {

using platform::Value;

// Each test takes the shared record from UserInfo::shareUserInfo() and checks it against store()
// and against the record that relaunch() returns.
class UserInfoTest : public SessionFixture {};

// Compared with == against UserInfo::fieldNames(), so both the order and the count matter: 34
// names, which are the 32 object fields in objectAccessors() plus the two rates activityRate and
// accuracyRate.
const QStringList kAllFields = {
    "token",         "uid",    "username",   "realname",     "email",        "gender",       "psign",
    "grade",         "usertype", "avatar",   "achievement",  "astype",       "birthdate",    "city",
    "creationdate",  "groupid", "mobilenumber", "modificationdate", "nceetime", "province",   "qq",
    "school",        "serverid", "signature", "teachmaterial", "tendency",   "level",        "itip",
    "grades",        "activityRate", "accuracyRate", "accid", "acctoken",   "qingqiuArray"};

// The keys sign-out removes from the store.
const QStringList kClearedKeys = {"token", "uid",    "username", "realname",    "email",  "psign", "grade",
                                  "usertype", "avatar", "achievement", "astype", "accid", "acctoken",
                                  "activityRate", "accuracyRate"};

// Reads and writes every object field by name, through the record's own
// accessors.
struct Accessor {
  // Returns the field's Value as the record's getter gives it, so the result can be compared with
  // sampleFor() and with the store.
  std::function<Value(const UserInfo&)> get;
  std::function<void(UserInfo&, const Value&)> set;
};

// A fresh map is built on each call. Because std::map sorts by key, the loops over it visit fields
// in name order, not in kAllFields order.
std::map<QString, Accessor> objectAccessors() {
// The first macro argument is both the store key (#name) and the getter, and the second is pasted
// after "set" for the setter. For example, FIELD(qq, Qq) yields the key "qq", u.qq() and
// u.setQq(v), so the key must match the name the store uses.
#define FIELD(name, Name) \
  {QStringLiteral(#name), {[](const UserInfo& u) { return u.name(); }, [](UserInfo& u, const Value& v) { u.set##Name(v); }}}
  // There are 32 entries and the two rates are not among them, because they go through their own
  // double setters and getters; that is the +2 in the size check of the first test.
  return {
      FIELD(token, Token),           FIELD(uid, Uid),
      FIELD(username, Username),     FIELD(realname, Realname),
      FIELD(email, Email),           FIELD(gender, Gender),
      FIELD(psign, Psign),           FIELD(grade, Grade),
      FIELD(usertype, Usertype),     FIELD(avatar, Avatar),
      FIELD(achievement, Achievement), FIELD(astype, Astype),
      FIELD(birthdate, Birthdate),   FIELD(city, City),
      FIELD(creationdate, Creationdate), FIELD(groupid, Groupid),
      FIELD(mobilenumber, Mobilenumber), FIELD(modificationdate, Modificationdate),
      FIELD(nceetime, Nceetime),     FIELD(province, Province),
      FIELD(qq, Qq),                 FIELD(school, School),
      FIELD(serverid, Serverid),     FIELD(signature, Signature),
      FIELD(teachmaterial, Teachmaterial), FIELD(tendency, Tendency),
      FIELD(level, Level),           FIELD(itip, Itip),
      FIELD(grades, Grades),         FIELD(accid, Accid),
      FIELD(acctoken, Acctoken),     FIELD(qingqiuArray, QingqiuArray),
  };
#undef FIELD
}

// A distinct value per field: texts mostly, a number where servers send one,
// lists for the two list fields.
Value sampleFor(const QString& name) {
  // The two maps have different key sets, since the second has no "desc", so equality after a
  // reload also checks that each map keeps exactly its own keys.
  if (name == "grades")
    return Value::List{Value{{"id", 3}, {"name", "三年级"}, {"desc", "小学"}}, Value{{"id", 7}, {"name", "初一"}}};
  if (name == "qingqiuArray") return Value::List{Value("x"), Value(2)};
  if (name == "gender" || name == "grade") return Value(1);  // the server's number, unconverted
  // Each text contains the field's name, for example "value of city", so a value written under the
  // wrong key fails the per-field comparison.
  return Value(QStringLiteral("value of ") + name);
}

// The setters write through to the store, so after this call the store already holds every field
// even though saveData() has not been called.
void fillEverything(UserInfo& info) {
  for (const auto& [name, accessor] : objectAccessors()) accessor.set(info, sampleFor(name));
  info.setActivityRate(0.5);
  info.setAccuracyRate(0.25);
}

// No saveData() is called here: each setter alone must put its value into the store under the
// field's own name.
TEST_F(UserInfoTest, ThirtyFourFieldsEachStoredUnderItsName) {
  EXPECT_EQ(UserInfo::fieldNames(), kAllFields);
  EXPECT_EQ(objectAccessors().size() + 2, size_t(kAllFields.size()));

  UserInfo& info = UserInfo::shareUserInfo();
  fillEverything(info);
  for (const auto& [name, accessor] : objectAccessors()) {
    EXPECT_EQ(accessor.get(info), sampleFor(name)) << name.toStdString();
    EXPECT_EQ(store().object(name), sampleFor(name)) << name.toStdString();
  }
  // The rates are read back with floatValue and compared with EXPECT_FLOAT_EQ because the store
  // keeps them in single precision.
  EXPECT_FLOAT_EQ(store().floatValue("activityRate"), 0.5f);
  EXPECT_FLOAT_EQ(store().floatValue("accuracyRate"), 0.25f);
}

// The record is built from a store with no keys, so every object field reads as absent and both
// rates read as 0.
TEST_F(UserInfoTest, FirstUseOnAnEmptyStoreIsSignedOut) {
  UserInfo& info = UserInfo::shareUserInfo();
  for (const auto& [name, accessor] : objectAccessors()) EXPECT_TRUE(accessor.get(info).isAbsent()) << name.toStdString();
  EXPECT_EQ(info.activityRate(), 0.0);
  EXPECT_EQ(info.accuracyRate(), 0.0);
  EXPECT_EQ(&UserInfo::shareUserInfo(), &info);  // one record per process
}

// saveData() runs before relaunch(), and relaunch() hands back a different record object that can
// only get its values by reading the store.
TEST_F(UserInfoTest, EveryFieldSurvivesARelaunch) {
  UserInfo& before = UserInfo::shareUserInfo();
  fillEverything(before);
  before.saveData();

  UserInfo& after = relaunch();
  EXPECT_NE(&after, &before);
  for (const auto& [name, accessor] : objectAccessors())
    EXPECT_EQ(accessor.get(after), sampleFor(name)) << name.toStdString();
  // The typed reads show that creationdate comes back as text and gender as the integer 1, not
  // converted into a string.
  EXPECT_EQ(after.creationdate().text(), QStringLiteral("value of creationdate"));
  EXPECT_EQ(after.gender().integerValue(), 1);
  // 0.5 and 0.25 are exact in a float, so the single-precision round trip loses nothing here,
  // unlike the 0.733333 case in the next test.
  EXPECT_EQ(after.activityRate(), 0.5);
  EXPECT_EQ(after.accuracyRate(), 0.25);
}

// Setting either an absent Value or Value::null() deletes the key rather than storing an empty
// entry, so after a relaunch both fields read as absent.
TEST_F(UserInfoTest, AbsentOrNullRemovesTheKey) {
  UserInfo& info = UserInfo::shareUserInfo();
  info.setToken("abc");
  info.setRealname("小明");
  ASSERT_TRUE(store().contains("token"));
  info.setToken(Value());
  info.setRealname(Value::null());
  EXPECT_FALSE(store().contains("token"));
  EXPECT_FALSE(store().contains("realname"));
  EXPECT_TRUE(info.token().isAbsent());
  // In memory the null set on realname is checked with isNothing, while token, set to an absent
  // Value, is checked with isAbsent.
  EXPECT_TRUE(info.realname().isNothing());

  UserInfo& after = relaunch();
  EXPECT_TRUE(after.token().isAbsent());
  EXPECT_TRUE(after.realname().isAbsent());
}

// The setter keeps the full double in memory but writes a float to the store. After a relaunch the
// rate is double(0.733333f), which differs from 0.733333, and 0.1 likewise comes back as
// double(0.1f).
TEST_F(UserInfoTest, RatesReloadWithSinglePrecision) {
  UserInfo& info = UserInfo::shareUserInfo();
  info.setAccuracyRate(0.733333);
  info.setActivityRate(0.1);
  EXPECT_EQ(info.accuracyRate(), 0.733333);  // in memory the double stays
  EXPECT_EQ(store().doubleValue("accuracyRate"), double(0.733333f));  // the store holds a float
  info.saveData();

  UserInfo& after = relaunch();
  EXPECT_EQ(after.accuracyRate(), double(0.733333f));
  EXPECT_NE(after.accuracyRate(), 0.733333);
  EXPECT_EQ(after.activityRate(), double(0.1f));
}

TEST_F(UserInfoTest, SignOutRemovesTheSessionKeysAndKeepsTheRestForTheNextLaunch) {
  UserInfo& info = UserInfo::shareUserInfo();
  fillEverything(info);
  info.saveData();

  // saveData() runs first, so the store holds all 34 keys before sign-out removes some of them.
  info.clearData();

  // At once, in memory: everything is empty.
  for (const auto& [name, accessor] : objectAccessors()) EXPECT_TRUE(accessor.get(info).isAbsent()) << name.toStdString();
  EXPECT_EQ(info.activityRate(), 0.0);
  EXPECT_EQ(info.accuracyRate(), 0.0);

  // In the store: exactly the session keys are gone, the messaging account
  // included, so the next launch does not log the student in again.
  for (const QString& name : kAllFields)
    EXPECT_EQ(store().contains(name), !kClearedKeys.contains(name)) << name.toStdString();

  // Fields left out of kClearedKeys, such as gender, city and mobilenumber, reload with their
  // sample values, while the cleared ones read as absent.
  UserInfo& after = relaunch();
  for (const auto& [name, accessor] : objectAccessors()) {
    if (kClearedKeys.contains(name))
      EXPECT_TRUE(accessor.get(after).isAbsent()) << name.toStdString();
    else
      EXPECT_EQ(accessor.get(after), sampleFor(name)) << name.toStdString();
  }
  EXPECT_EQ(after.mobilenumber().text(), QStringLiteral("value of mobilenumber"));
  // The rates belonged to the student who signed out.
  EXPECT_EQ(after.activityRate(), 0.0);
  EXPECT_EQ(after.accuracyRate(), 0.0);
}

// Setters reach the store at once, but only saveData() writes it to its file. Here the token is
// saved and the uid written after the save is not.
TEST_F(UserInfoTest, WritesReachTheDiskOnlyOnSave) {
  UserInfo& info = UserInfo::shareUserInfo();
  info.setToken("abc");
  info.saveData();
  info.setUid("7");  // not saved

  // Reopening the defaults from their own file drops entries that reached the store but not the
  // file. Resetting the shared record then makes the next shareUserInfo() rebuild it from that
  // reopened store.
  platform::UserDefaults::standard().open(platform::UserDefaults::standard().filePath());
  UserInfo::resetSharedForTesting();
  UserInfo& after = UserInfo::shareUserInfo();
  EXPECT_EQ(after.token().text(), QStringLiteral("abc"));
  EXPECT_TRUE(after.uid().isAbsent());
}

}  // namespace
