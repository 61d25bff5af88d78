#pragma once
// Accounts: SMS codes, registration, sign-in and out, the password (reset and
// change), the student's own profile record, the grade list, and the user
// agreement page that registration links to.
#include "Area.h"
#include "World.h"

#include <QHash>

namespace standin {

class AccountsArea : public Area {
 public:
  using Area::Area;
  void addRoutes(Routes& routes) override;

  // The SMS code last sent to `mobile` for the purpose `c` ("1", "2", "4"),
  // empty when none is pending.
  QString pendingSmsCode(const QString& mobile, const QString& c) const;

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
  QJsonObject signInReply(qint64 uid, const QString& token, const QString& msg) const;

  struct SmsCode {
    QString code;
    qint64 expiresMs = 0;
  };
  QHash<QString, SmsCode> smsCodes_;  // "mobile|c" -> code
};

}  // namespace standin
