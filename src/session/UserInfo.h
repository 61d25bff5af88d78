#pragma once
// The session and user record: one shared instance for the process. Every
// field is written to the user-defaults store under its own name the moment it
// is set, and the first use loads them all back, so a student stays signed in
// across launches. The two rates go to the store as single-precision floats.
//
// Fields are declared as text (or list), but some writers hand over the
// server's JSON value unconverted, so a field may hold a number where text is
// meant: read them with text() / integerValue().
#include "platform/core/Value.h"

#include <QString>
#include <QStringList>
#include <map>

class UserInfo {
 public:
  // The shared record, created (and loaded from the store) on first use. It is
  // never released.
  static UserInfo& shareUserInfo();
  // Tests: forget the shared record so that the next shareUserInfo() loads a
  // new one from the store, as a new launch would. A record handed out before
  // stays valid but is no longer the shared one.
  static void resetSharedForTesting();

  // The 34 field names, in declaration order (they are also the store keys).
  static const QStringList& fieldNames();

  // Loads every field from the store, then saveData().
  void reloadData();
  // Writes the store to disk.
  void saveData();
  // Sign-out: removes the session keys from the store (token, accid, acctoken,
  // uid, username, realname, email, psign, grade, usertype, avatar,
  // achievement, astype) and the two rates, and empties every other field in
  // memory only; those return from the store at the next launch.
  void clearData();

  // Setting an absent or null value removes the field's key from the store.
  platform::Value token() const;
  void setToken(const platform::Value& value);
  platform::Value uid() const;
  void setUid(const platform::Value& value);
  platform::Value username() const;
  void setUsername(const platform::Value& value);
  platform::Value realname() const;
  void setRealname(const platform::Value& value);
  platform::Value email() const;
  void setEmail(const platform::Value& value);
  platform::Value gender() const;
  void setGender(const platform::Value& value);
  platform::Value psign() const;
  void setPsign(const platform::Value& value);
  platform::Value grade() const;
  void setGrade(const platform::Value& value);
  platform::Value usertype() const;
  void setUsertype(const platform::Value& value);
  platform::Value avatar() const;
  void setAvatar(const platform::Value& value);
  platform::Value achievement() const;
  void setAchievement(const platform::Value& value);
  platform::Value astype() const;
  void setAstype(const platform::Value& value);
  platform::Value birthdate() const;
  void setBirthdate(const platform::Value& value);
  platform::Value city() const;
  void setCity(const platform::Value& value);
  platform::Value creationdate() const;
  void setCreationdate(const platform::Value& value);
  platform::Value groupid() const;
  void setGroupid(const platform::Value& value);
  platform::Value mobilenumber() const;
  void setMobilenumber(const platform::Value& value);
  platform::Value modificationdate() const;
  void setModificationdate(const platform::Value& value);
  platform::Value nceetime() const;
  void setNceetime(const platform::Value& value);
  platform::Value province() const;
  void setProvince(const platform::Value& value);
  platform::Value qq() const;
  void setQq(const platform::Value& value);
  platform::Value school() const;
  void setSchool(const platform::Value& value);
  platform::Value serverid() const;
  void setServerid(const platform::Value& value);
  platform::Value signature() const;
  void setSignature(const platform::Value& value);
  platform::Value teachmaterial() const;
  void setTeachmaterial(const platform::Value& value);
  platform::Value tendency() const;
  void setTendency(const platform::Value& value);
  platform::Value level() const;
  void setLevel(const platform::Value& value);
  platform::Value itip() const;
  void setItip(const platform::Value& value);
  platform::Value grades() const;
  void setGrades(const platform::Value& value);
  double activityRate() const;
  void setActivityRate(double value);
  double accuracyRate() const;
  void setAccuracyRate(double value);
  platform::Value accid() const;
  void setAccid(const platform::Value& value);
  platform::Value acctoken() const;
  void setAcctoken(const platform::Value& value);
  platform::Value qingqiuArray() const;
  void setQingqiuArray(const platform::Value& value);

 private:
  UserInfo() = default;
  platform::Value get(const QString& name) const;
  void set(const QString& name, const platform::Value& value);
  void forget(const QString& name);  // in memory only

  std::map<QString, platform::Value> values_;
  double activityRate_ = 0;
  double accuracyRate_ = 0;
};
