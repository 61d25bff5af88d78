#pragma once
// The user-defaults store: one file in the user's data folder (owner-only),
// holding texts, numbers, bools, dates, lists and maps under text keys, with
// their kinds kept (a number stays a number, a float stays single precision).
// Setting an absent or null value removes the key.
#include "platform/core/Value.h"
#include <QString>
#include <memory>

namespace platform {

class UserDefaults {
 public:
  static UserDefaults& standard();
  // Points the store at a file; the program does this once at start-up, tests
  // once per test with a fresh path. Loads whatever the file holds.
  void open(const QString& filePath);
  QString filePath() const;

  Value object(const QString& key) const;  // absent when missing
  void setObject(const Value& value, const QString& key);
  void remove(const QString& key);
  bool contains(const QString& key) const;

  QString string(const QString& key) const;  // text form, null when missing
  long long integer(const QString& key) const;
  bool boolean(const QString& key) const;
  void setBool(bool value, const QString& key);
  float floatValue(const QString& key) const;  // 0 when missing
  void setFloat(float value, const QString& key);
  double doubleValue(const QString& key) const;

  bool synchronize();  // writes to disk; true on success
  void clearAll();     // tests

 private:
  UserDefaults();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
