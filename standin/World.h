#pragma once
// What every area of the stand-in shares: the sample content, the clock, the
// log, the request signatures, the database, and the student record (account,
// profile, study points, coins, cards, session tokens).
#include "Content.h"
#include "Reply.h"
#include "Request.h"
#include "RequestSignature.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

namespace standin {

class Area;

// A statement that failed; the router rolls the request back and answers 500.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class World {
 public:
  World(Content content, QByteArray signingKey, std::function<qint64()> nowMs);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Content& content() const { return content_; }
  qint64 nowMs() const { return nowMs_(); }
  QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs_()); }
  void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }
  void log(const QString& line) const;

  // --- the database
  // Runs one statement with its positional ("?") arguments; throws SqlError.
  QSqlQuery exec(const QString& sql, const QVariantList& args = {});
  // The first column of the first row, or `fallback` when there is no row.
  QVariant value(const QString& sql, const QVariantList& args = {}, const QVariant& fallback = {});
  QSqlDatabase& db() { return db_; }

  // --- signatures
  SignatureCheck verifyQuery(const QString& signature, const SignedSet& fields) const {
    return verifier_.verifyQuery(signature, fields);
  }
  // Signed JSON bodies carry the whole signed set beside "signature" and an
  // unsigned "device" record; every signed value is a text.
  std::optional<Reply> checkBodySignature(const QJsonObject& body, const QString& tag) const;

  // --- the areas, for the student hooks
  void setAreas(QList<Area*> areas) { areas_ = std::move(areas); }

  // --- session tokens
  QString newSessionToken(qint64 uid);
  qint64 tokenOwner(const QString& token) const;  // 0 when the token is unknown or ended
  bool endToken(const QString& token);
  void endSessionsOf(qint64 uid);

  // --- the student record (in memory for now)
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
    QString acctoken;
  };
  bool hasStudent(qint64 uid) const { return accounts_.contains(uid); }
  Account& account(qint64 uid) { return accounts_[uid]; }
  const QMap<qint64, Account>& accounts() const { return accounts_; }
  qint64 studentByUsername(const QString& username) const;  // 0 when none
  qint64 createStudent(const QString& mobile, const QString& passwordMd5, const QJsonObject& profile);
  QJsonObject profileOf(qint64 uid) const;  // as served: the fields with uid and level
  int points(qint64 uid) const { return accounts_.value(uid).points; }
  void addPoints(qint64 uid, int delta) { accounts_[uid].points += delta; }
  int cards(qint64 uid, qint64 cardId) const { return accounts_.value(uid).cards.value(cardId); }
  void addCards(qint64 uid, qint64 cardId, int n) { accounts_[uid].cards[cardId] += n; }
  int level(qint64 uid) const { return levelForExp(accounts_.value(uid).exp); }

  // The level a total of study points reaches, and the points a level needs.
  static int levelForExp(int exp);
  static int expForLevel(int level);
  static QString newToken();

  // The study road's sessions, in memory for now.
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
  QMap<qint64, Session> sessions;                  // by id
  QMap<qint64, QList<qint64>> history;             // uid -> finished session ids, oldest first
  QMap<qint64, QMap<qint64, int>> unitRounds;      // uid -> unit -> rounds asked
  qint64 nextSessionId = 5001;
  qint64 nextSegmentId = 90001;

 private:
  Content content_;
  SignatureVerifier verifier_;
  std::function<qint64()> nowMs_;
  std::function<void(const QString&)> log_;
  QString connection_;
  QSqlDatabase db_;
  QList<Area*> areas_;

 private:
  QMap<qint64, Account> accounts_;  // by uid
  QHash<QString, qint64> tokens_;   // session token -> uid
  qint64 nextUid_ = 10001;
};

// Small helpers every area's handlers use.
namespace util {
Reply badRequest(const QString& detail, const QString& msg = QStringLiteral("请求参数有误"));
Reply notFound(const QString& msg, const QString& detail);
Reply conflict(int code, const QString& msg, const QString& detail);
Reply badSignature(const QString& detail);
// A body that is not a JSON object is refused; an empty body (or a bare
// "null", which a client may write for "no parameters") reads as {}.
std::optional<Reply> parseJsonBody(const Request& r, QJsonObject* out);
// The services take numbers and their text forms alike for scalar fields.
bool scalarText(const QJsonValue& v, QString* out);
bool parseId(const QString& text, qint64* out);
bool isMd5Hex(const QString& s);
bool isMobile(const QString& s);
QString md5Hex(const QString& s);
QString timeText(const QDateTime& t);
QString masked(const QString& mobile);
}  // namespace util

}  // namespace standin
