#pragma once
// Accounts: SMS codes, registration, sign-in and out, the password (reset and
// change), the student's own profile record, the grade list, and the user
// agreement page that registration links to.
#include "Area.h"
#include "World.h"

#include <optional>

namespace standin {

class AccountsArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;

  // Wrong tries after which an SMS code is void.
  static constexpr int kSmsTries = 5;
  // One code per mobile and purpose in this many seconds (the screens count
  // the same down before they offer another).
  static constexpr int kSmsIntervalSeconds = 60;
  // Within any hour, per mobile: the codes sent, and the wrong tries (over
  // all its codes) after which its codes are void and no new one is sent
  // until the oldest of them is an hour old.
  static constexpr int kSmsPerHour = 6;
  static constexpr int kSmsWrongPerHour = 10;
  // Wrong passwords for an account after which sign-ins to it are refused at
  // once for a while: one minute at first, doubling with each lock up to
  // kSignInLockMaxMs; an hour without a lock, a sign-in or a reset starts over.
  // Counted apart for each remembered device, and for all others together.
  static constexpr int kSignInTries = 5;
  static constexpr qint64 kSignInLockMs = 60 * 1000;
  static constexpr qint64 kSignInLockMaxMs = 15 * 60 * 1000;
  // A count of wrong passwords lasts this long from its first one: a wrong
  // password after that starts a new count (however close to the last).
  static constexpr qint64 kSignInCountMs = 15 * 60 * 1000;
  // Devices remembered per account: the last ones to sign in, register or
  // reset the password with it (a reset keeps only its own). While wrong
  // passwords from other devices hold the account back, these sign in as
  // usual, each held back by its own wrong passwords only.
  static constexpr int kRememberedDevices = 5;

  // The SMS code last sent to `mobile` for the purpose `c` ("1", "2", "4"),
  // empty when none is pending.
  QString pendingSmsCode(const QString& mobile, const QString& c);

  // Spends the pending code of `mobile` for `c` when `given` is it; otherwise
  // the refusal to send (a wrong try counts against the code and the mobile,
  // see kSmsTries and kSmsWrongPerHour). Other areas that ask for an SMS check
  // (the mall's top-ups) spend codes here too.
  static std::optional<Reply> spendSmsCode(World& w, const QString& mobile, const QString& c, const QString& given);

 private:
  Reply verifyMobile(const Request& r);
  Reply registerStudent(const Request& r);
  Reply login(const Request& r);
  Reply logout(const Request& r);
  Reply forgetPassword(const Request& r);
  Reply getProfile(const Request& r);
  Reply putProfile(const Request& r);
  Reply grades(const Request& r);
  Reply agreement(const Request& r);
  QJsonObject signInReply(qint64 uid, const QString& token, const QString& msg);
  // `device`: a remembered device's id for its own lock, empty for the lock
  // of every other device.
  std::optional<Reply> signInLocked(qint64 uid, const QString& device);
  void noteWrongPassword(qint64 uid, const QString& device);
  bool isRemembered(qint64 uid, const QString& device);
  // Remembers `device` (empty: none) as the account's latest, forgetting the
  // oldest beyond kRememberedDevices.
  void rememberDevice(qint64 uid, const QString& device);
  void forgetDevicesBefore(qint64 uid, qint64 seq);
  // Ends the student's messaging sessions and renews the messaging token, so
  // that no client holding the old one opens another (sign-in, password
  // reset, sign-out).
  void endMessaging(qint64 uid);
};

}  // namespace standin
