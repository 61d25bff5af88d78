#pragma once
// The application API ("/kemoraapi/v1/...") and the web service ("/promos/...")
// as one table of routes over an in-memory world: accounts, session tokens,
// SMS codes, answering sessions and their answers, coins, cards and history.
// Seeded from the sample content, with one built-in demo student. Runs on the
// main thread; HTTP plumbing is StandinServer's business.
#include "Reply.h"
#include "Request.h"
#include "Content.h"
#include "RequestSignature.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace standin {

class StandinApi {
 public:
  // `nowMs` is the clock for signatures, SMS-code expiry and timestamps.
  StandinApi(Content content, QByteArray signingKey, std::function<qint64()> nowMs);

  // Routes and answers one request (the path carries its base, "/kemoraapi/v1"
  // or "/promos"). Never throws; unknown paths give 404.
  Reply handle(Request request);

  // Where SMS codes and other notable events go (the program's log).
  void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

  const Content& content() const { return content_; }
  // Tests driving the screens: the SMS code last sent to `mobile` for the
  // purpose `c` ("1", "2", "4"), empty when none is pending.
  QString pendingSmsCode(const QString& mobile, const QString& c) const;
  qint64 demoUid() const { return demoUid_; }

  // Method and path pattern of every route ("*" stands for one path segment).
  static QList<QPair<QString, QString>> routeTable();

  // The level a total of study points reaches, and the points a level needs.
  static int levelForExp(int exp);
  static int expForLevel(int level);

 private:
  struct Segment {
    qint64 id = 0;
    qint64 questionId = 0;
    bool answered = false;
    QString userAnswers;   // the option id as text; empty after a time-out
    bool correct = false;
    bool autoAnswered = false;  // the automatic-correct card was spent on it
    int exp = 0;
  };
  struct Session {
    qint64 id = 0;
    qint64 uid = 0;
    qint64 unitId = 0;  // 0 for the smart set
    QList<Segment> segments;
    QDateTime created;
    bool finished = false;
    QDateTime finishedAt;
    QJsonObject finishReply;
    int correct = 0;

    int nextIndex() const;  // the first unanswered segment, -1 when all are answered
  };
  struct Account {
    qint64 uid = 0;
    QString mobile;
    QString passwordMd5;
    QJsonObject profile;  // the profile fields as served (uid and level added on the way out)
    int exp = 0;
    int points = 0;
    int usercp = 0;
    int hp = 10;
    int hpMax = 10;
    QMap<qint64, int> cards;  // card id -> count
    QSet<QString> claims;     // task ids claimed ("id", or "id@day" for daily tasks)
    QList<QJsonObject> messages;
    QString acctoken;
    QMap<qint64, int> unitRounds;  // rotates the questions of a unit between sessions
    QList<qint64> history;         // finished session ids, oldest first
  };
  struct SmsCode {
    QString code;
    qint64 expiresMs = 0;
  };
  using Handler = Reply (StandinApi::*)(const Request&);
  struct Route {
    const char* method;
    const char* pattern;  // "*" matches one path segment
    bool needsToken;
    Handler handler;
  };
  static const QList<Route>& routes();

  // Accounts and sign-in
  Reply verifyMobile(const Request& r);
  Reply registerStudent(const Request& r);
  Reply login(const Request& r);
  Reply logout(const Request& r);
  Reply forgetPassword(const Request& r);
  Reply getProfile(const Request& r);
  Reply putProfile(const Request& r);
  Reply grades(const Request& r);
  Reply servers(const Request& r);
  Reply chooseServer(const Request& r);
  Reply remind(const Request& r);
  Reply active(const Request& r);
  Reply learning(const Request& r);
  // Study
  Reply entries(const Request& r);
  Reply startSession(const Request& r);
  Reply answer(const Request& r);
  Reply useCard(const Request& r);
  Reply finish(const Request& r);
  Reply review(const Request& r);
  Reply history(const Request& r);
  Reply historyMore(const Request& r);
  Reply bulletScreens(const Request& r);
  // Around the study tab
  Reply messages(const Request& r);
  Reply jobs(const Request& r);
  Reply claimJob(const Request& r);
  Reply rankBoard(const Request& r);
  Reply agreement(const Request& r);

  // Helpers
  qint64 nowMs() const { return nowMs_(); }
  QDateTime now() const;
  void log(const QString& line) const;
  Account& createAccount(const QString& mobile, const QString& passwordMd5, const QJsonObject& profile);
  Account* accountByUsername(const QString& username);
  QString newToken();
  QString newSessionToken(Account& a);
  void endSessionsOf(qint64 uid);
  QJsonObject signInReply(const Account& a, const QString& token, const QString& msg) const;
  QJsonObject profileOf(const Account& a) const;
  Session& newSession(Account& a, qint64 unitId, const QList<qint64>& questionIds);
  QList<qint64> pickUnitQuestions(Account& a, const Unit& unit);
  QList<qint64> pickSmartQuestions(const Account& a) const;
  QJsonObject exerciseJson(qint64 questionId) const;
  QJsonObject segmentJson(const Session& s, const Segment& seg) const;
  QJsonArray itemsJson(const Account& a) const;
  Session* ownSession(const Request& r, const QString& idText);
  void finishSession(Account& a, Session& s);
  int rankOf(qint64 uid) const;
  QList<QJsonObject> rankEntries() const;
  QJsonArray jobGroupsJson(const Account& a) const;
  int jobProgress(const Account& a, const JobDef& j) const;
  QString claimKey(const JobDef& j) const;
  QJsonObject historyRecord(const Session& s) const;
  int bestScoreToday(const Account& a) const;
  QPair<double, double> rates(const Account& a) const;
  void seedDemo();
  std::optional<Reply> checkBodySignature(const QJsonObject& body, const QString& tag);

  Content content_;
  SignatureVerifier verifier_;
  std::function<qint64()> nowMs_;
  std::function<void(const QString&)> log_;

  QMap<qint64, Account> accounts_;     // by uid
  QHash<QString, qint64> tokens_;      // session token -> uid
  QHash<QString, SmsCode> smsCodes_;   // "mobile|c" -> code
  QMap<qint64, Session> sessions_;     // by id
  qint64 nextUid_ = 10001;
  qint64 nextSessionId_ = 5001;
  qint64 nextSegmentId_ = 90001;
  qint64 nextMessageId_ = 301;
  qint64 demoUid_ = 0;
};

}  // namespace standin
