/*
 * Keeps the signed-in student's record as one shared object whose fields live both in memory and
 * in the platform's user-defaults store, under the same names. shareUserInfo() creates the record
 * once and loads it from the store before handing it out. Each setter writes through to memory and
 * the store at once, while getters read memory only. The two rates are doubles kept apart from the
 * value map and are stored as floats. clearData() ends the session and saveData() synchronizes the
 * store; resetSharedForTesting() makes the next shareUserInfo() build a fresh record.
 */
#include "session/UserInfo.h"

#include "platform/core/UserDefaults.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// A fresh Shared brings a fresh once flag, which is what lets a reset create and load a new
// record.
struct Shared {
  std::once_flag once;
  std::unique_ptr<UserInfo> record;
};

// Replaced only by resetSharedForTesting(); records handed out before a reset
// are kept alive there so that a stale reference never dangles.
Shared* shared = new Shared;
// Allocated and never freed, so retired records stay alive to the end of the process, past static
// destruction.
std::vector<std::unique_ptr<UserInfo>>& retired() {
  static auto* list = new std::vector<std::unique_ptr<UserInfo>>;
  return *list;
}

// Every read and write of the record goes through the platform's standard defaults.
platform::UserDefaults& store() { return platform::UserDefaults::standard(); }

// The rates are stored with setFloat() under these names rather than as objects, so reloadData()
// skips them in its object loop.
const QString kActivityRate = QStringLiteral("activityRate");
const QString kAccuracyRate = QStringLiteral("accuracyRate");

}  // namespace

UserInfo& UserInfo::shareUserInfo() {
  // The slot is read once, so the call_once and the returned record belong to the same Shared.
  Shared* s = shared;
  std::call_once(s->once, [s] {
    s->record.reset(new UserInfo);
    // Loading runs inside call_once, so concurrent first callers wait and none of them receives an
    // unloaded record.
    s->record->reloadData();
  });
  return *s->record;
}

void UserInfo::resetSharedForTesting() {
  Shared* old = shared;
  // References handed out earlier keep pointing at the old record, which lives on in retired().
  shared = new Shared;
  // A slot whose record was never created has nothing to retire.
  if (old->record) retired().push_back(std::move(old->record));
  delete old;
}

// Every name the record knows, each doubling as its key in the store; reloadData() reads all but
// the two rates from this list.
const QStringList& UserInfo::fieldNames() {
  static const QStringList names = {
      QStringLiteral("token"),
      QStringLiteral("uid"),
      QStringLiteral("username"),
      QStringLiteral("realname"),
      QStringLiteral("email"),
      QStringLiteral("gender"),
      QStringLiteral("psign"),
      QStringLiteral("grade"),
      QStringLiteral("usertype"),
      QStringLiteral("avatar"),
      QStringLiteral("achievement"),
      QStringLiteral("astype"),
      QStringLiteral("birthdate"),
      QStringLiteral("city"),
      QStringLiteral("creationdate"),
      QStringLiteral("groupid"),
      QStringLiteral("mobilenumber"),
      QStringLiteral("modificationdate"),
      QStringLiteral("nceetime"),
      QStringLiteral("province"),
      QStringLiteral("qq"),
      QStringLiteral("school"),
      QStringLiteral("serverid"),
      QStringLiteral("signature"),
      QStringLiteral("teachmaterial"),
      QStringLiteral("tendency"),
      QStringLiteral("level"),
      QStringLiteral("itip"),
      QStringLiteral("grades"),
      QStringLiteral("activityRate"),
      QStringLiteral("accuracyRate"),
      QStringLiteral("accid"),
      QStringLiteral("acctoken"),
      QStringLiteral("qingqiuArray")};
  return names;
}

platform::Value UserInfo::get(const QString& name) const {
  auto it = values_.find(name);
  // An unknown or absent field reads as Value(), the same as a cleared one.
  return it == values_.end() ? platform::Value() : it->second;
}

void UserInfo::set(const QString& name, const platform::Value& value) {
  // A JSON null is kept as absent, in memory and in the store alike, so that a
  // field reads the same before and after a relaunch.
  if (value.isNothing()) {
    values_.erase(name);
    store().remove(name);
  } else {
    // Both branches touch the store at once; flushing it with synchronize() is left to saveData().
    values_[name] = value;
    store().setObject(value, name);
  }
}

// Memory only: the stored copy stays, so the next reloadData() brings the field back.
void UserInfo::forget(const QString& name) { values_.erase(name); }

// Each accessor pair reads and writes the field of the same name in fieldNames(); setting Value()
// clears it from memory and from the store.
platform::Value UserInfo::token() const { return get(QStringLiteral("token")); }
void UserInfo::setToken(const platform::Value& value) { set(QStringLiteral("token"), value); }
platform::Value UserInfo::uid() const { return get(QStringLiteral("uid")); }
void UserInfo::setUid(const platform::Value& value) { set(QStringLiteral("uid"), value); }
platform::Value UserInfo::username() const { return get(QStringLiteral("username")); }
void UserInfo::setUsername(const platform::Value& value) { set(QStringLiteral("username"), value); }
platform::Value UserInfo::realname() const { return get(QStringLiteral("realname")); }
void UserInfo::setRealname(const platform::Value& value) { set(QStringLiteral("realname"), value); }
platform::Value UserInfo::email() const { return get(QStringLiteral("email")); }
void UserInfo::setEmail(const platform::Value& value) { set(QStringLiteral("email"), value); }
platform::Value UserInfo::gender() const { return get(QStringLiteral("gender")); }
void UserInfo::setGender(const platform::Value& value) { set(QStringLiteral("gender"), value); }
platform::Value UserInfo::psign() const { return get(QStringLiteral("psign")); }
void UserInfo::setPsign(const platform::Value& value) { set(QStringLiteral("psign"), value); }
platform::Value UserInfo::grade() const { return get(QStringLiteral("grade")); }
void UserInfo::setGrade(const platform::Value& value) { set(QStringLiteral("grade"), value); }
platform::Value UserInfo::usertype() const { return get(QStringLiteral("usertype")); }
void UserInfo::setUsertype(const platform::Value& value) { set(QStringLiteral("usertype"), value); }
platform::Value UserInfo::avatar() const { return get(QStringLiteral("avatar")); }
void UserInfo::setAvatar(const platform::Value& value) { set(QStringLiteral("avatar"), value); }
platform::Value UserInfo::achievement() const { return get(QStringLiteral("achievement")); }
void UserInfo::setAchievement(const platform::Value& value) { set(QStringLiteral("achievement"), value); }
platform::Value UserInfo::astype() const { return get(QStringLiteral("astype")); }
void UserInfo::setAstype(const platform::Value& value) { set(QStringLiteral("astype"), value); }
platform::Value UserInfo::birthdate() const { return get(QStringLiteral("birthdate")); }
void UserInfo::setBirthdate(const platform::Value& value) { set(QStringLiteral("birthdate"), value); }
platform::Value UserInfo::city() const { return get(QStringLiteral("city")); }
void UserInfo::setCity(const platform::Value& value) { set(QStringLiteral("city"), value); }
platform::Value UserInfo::creationdate() const { return get(QStringLiteral("creationdate")); }
void UserInfo::setCreationdate(const platform::Value& value) { set(QStringLiteral("creationdate"), value); }
platform::Value UserInfo::groupid() const { return get(QStringLiteral("groupid")); }
void UserInfo::setGroupid(const platform::Value& value) { set(QStringLiteral("groupid"), value); }
platform::Value UserInfo::mobilenumber() const { return get(QStringLiteral("mobilenumber")); }
void UserInfo::setMobilenumber(const platform::Value& value) { set(QStringLiteral("mobilenumber"), value); }
platform::Value UserInfo::modificationdate() const { return get(QStringLiteral("modificationdate")); }
void UserInfo::setModificationdate(const platform::Value& value) { set(QStringLiteral("modificationdate"), value); }
platform::Value UserInfo::nceetime() const { return get(QStringLiteral("nceetime")); }
void UserInfo::setNceetime(const platform::Value& value) { set(QStringLiteral("nceetime"), value); }
platform::Value UserInfo::province() const { return get(QStringLiteral("province")); }
void UserInfo::setProvince(const platform::Value& value) { set(QStringLiteral("province"), value); }
platform::Value UserInfo::qq() const { return get(QStringLiteral("qq")); }
void UserInfo::setQq(const platform::Value& value) { set(QStringLiteral("qq"), value); }
platform::Value UserInfo::school() const { return get(QStringLiteral("school")); }
void UserInfo::setSchool(const platform::Value& value) { set(QStringLiteral("school"), value); }
platform::Value UserInfo::serverid() const { return get(QStringLiteral("serverid")); }
void UserInfo::setServerid(const platform::Value& value) { set(QStringLiteral("serverid"), value); }
platform::Value UserInfo::signature() const { return get(QStringLiteral("signature")); }
void UserInfo::setSignature(const platform::Value& value) { set(QStringLiteral("signature"), value); }
platform::Value UserInfo::teachmaterial() const { return get(QStringLiteral("teachmaterial")); }
void UserInfo::setTeachmaterial(const platform::Value& value) { set(QStringLiteral("teachmaterial"), value); }
platform::Value UserInfo::tendency() const { return get(QStringLiteral("tendency")); }
void UserInfo::setTendency(const platform::Value& value) { set(QStringLiteral("tendency"), value); }
platform::Value UserInfo::level() const { return get(QStringLiteral("level")); }
void UserInfo::setLevel(const platform::Value& value) { set(QStringLiteral("level"), value); }
platform::Value UserInfo::itip() const { return get(QStringLiteral("itip")); }
void UserInfo::setItip(const platform::Value& value) { set(QStringLiteral("itip"), value); }
platform::Value UserInfo::grades() const { return get(QStringLiteral("grades")); }
void UserInfo::setGrades(const platform::Value& value) { set(QStringLiteral("grades"), value); }
platform::Value UserInfo::accid() const { return get(QStringLiteral("accid")); }
void UserInfo::setAccid(const platform::Value& value) { set(QStringLiteral("accid"), value); }
platform::Value UserInfo::acctoken() const { return get(QStringLiteral("acctoken")); }
void UserInfo::setAcctoken(const platform::Value& value) { set(QStringLiteral("acctoken"), value); }
platform::Value UserInfo::qingqiuArray() const { return get(QStringLiteral("qingqiuArray")); }
void UserInfo::setQingqiuArray(const platform::Value& value) { set(QStringLiteral("qingqiuArray"), value); }

double UserInfo::activityRate() const { return activityRate_; }
void UserInfo::setActivityRate(double value) {
  // The double is kept in memory as given, but the store holds a float, so 0.1 comes back after a
  // reload as about 0.10000000149.
  activityRate_ = value;
  store().setFloat(float(value), kActivityRate);
}

double UserInfo::accuracyRate() const { return accuracyRate_; }
void UserInfo::setAccuracyRate(double value) {
  // Same float rounding as the activity rate.
  accuracyRate_ = value;
  store().setFloat(float(value), kAccuracyRate);
}

void UserInfo::reloadData() {
  // Clearing first makes memory mirror the store exactly, so a field the store lacks is left
  // absent.
  values_.clear();
  for (const QString& name : fieldNames()) {
    if (name == kActivityRate || name == kAccuracyRate) continue;
    const platform::Value stored = store().object(name);
    // A field with nothing stored stays out of the map, so get() reads it as Value().
    if (!stored.isNothing()) values_[name] = stored;
  }
  // Rates are read after the loop with floatValue(), since they were never written as objects.
  accuracyRate_ = store().floatValue(kAccuracyRate);
  activityRate_ = store().floatValue(kActivityRate);
  // Synchronizes the store after every load.
  saveData();
}

void UserInfo::saveData() { store().synchronize(); }

void UserInfo::clearData() {
  // Going through set(), the token leaves memory and the store together.
  setToken(platform::Value());
  // The instant-messaging account leaves the store too: left there, the next
  // launch would log a signed-out student in to the messaging service again.
  setAccid(platform::Value());
  setAcctoken(platform::Value());
  // These fields are removed from memory and from the store.
  for (const char* name : {"uid", "username", "realname", "email", "psign", "grade", "usertype", "avatar",
                           "achievement", "astype"})
    set(QString::fromLatin1(name), platform::Value());
  // These leave memory only; their stored values stay, and the next reloadData() loads them again.
  for (const char* name : {"birthdate", "city", "creationdate", "groupid", "mobilenumber", "modificationdate",
                           "nceetime", "province", "qq", "school", "serverid", "signature", "teachmaterial",
                           "tendency", "level", "gender", "itip", "grades", "qingqiuArray"})
    forget(QString::fromLatin1(name));
  // The rates are the figures the last student saw: left in the store, the
  // next student on the device would be shown a drop from them.
  activityRate_ = 0;
  accuracyRate_ = 0;
  store().remove(kActivityRate);
  store().remove(kAccuracyRate);
  // One synchronize() after all the removals.
  saveData();
}
