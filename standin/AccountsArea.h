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

  // The SMS code last sent to `mobile` for the purpose `c` ("1", "2", "4"),
  // empty when none is pending.
  QString pendingSmsCode(const QString& mobile, const QString& c);

  // Spends the pending code of `mobile` for `c` when `given` is it; otherwise
  // the refusal to send (a wrong try counts, the fifth voids the code). Other
  // areas that ask for an SMS check (the mall's top-ups) spend codes here too.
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
};

}  // namespace standin
