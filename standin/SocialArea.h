#pragma once
// Social: the student's mailbox (system messages, their pages, read marks and
// the coins some of them carry), another student's card, and the friendship
// gold mine's invitation details and daily claim.
//
// Mailbox: a message that carries coins has a claim address of its own
// ("aurl", absolute, on the API host the request came to); it pays once,
// before its "etime", and then shows "status" 2.
//
// Gold mine: a student's own invitees only (a new student has none; the demo
// student has two of the sample); a day's claim is a tenth of their income
// of the day (whatever the client says it claims), once a day.
#include "Area.h"
#include "World.h"

namespace standin {

class SocialArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;
  void seed() override;
  void studentCreated(qint64 uid) override;

  static constexpr int kMessagesPage = 30;
  static constexpr int kUpperLimitInvitees = 20;

  // Messages not read yet (the tab's badge).
  static int unreadMessages(World& w, qint64 uid);
  // The gold mine as "/points/" hands it out ("invitations"): the invitees
  // with their income of the day, what was claimed today and in all, what
  // may be claimed now, how many friends of how many.
  static QJsonObject goldMine(World& w, qint64 uid);
  // Makes `name` an invitee of student `uid` with that income of the day.
  static void addInvitee(World& w, qint64 uid, const QString& name, int gender, int points);

 private:
  Reply messages(const Request& r);
  Reply messagesMore(const Request& r);
  Reply markRead(const Request& r);
  Reply claimMessage(const Request& r);
  Reply friendCard(const Request& r);
  Reply inviteInfo(const Request& r);
  Reply inviteRewards(const Request& r);
  Reply invitePage(const Request& r);

  qint64 addMessage(qint64 uid, QJsonObject m, const QDateTime& at);  // its id
  QJsonArray messagesOf(const Request& r, QSqlQuery q);
};

}  // namespace standin
