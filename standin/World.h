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
  // `databasePath`: the SQLite file of the state; empty keeps it in memory.
  // Throws SqlError when it cannot be opened.
  World(Content content, QByteArray signingKey, std::function<qint64()> nowMs, const QString& databasePath = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Content& content() const { return content_; }
  // The clock: while a step of a sample history plays, the moment of that step.
  qint64 nowMs() const { return playedMs_ ? *playedMs_ : nowMs_(); }
  QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
  void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }
  void log(const QString& line) const;

  // --- the database
  // Runs one statement with its positional ("?") arguments; throws SqlError.
  QSqlQuery exec(const QString& sql, const QVariantList& args = {});
  // The first column of the first row, or `fallback` when there is no row.
  QVariant value(const QString& sql, const QVariantList& args = {}, const QVariant& fallback = {});
  // Whether `table` has `column`: an upgrade that adds one finds it done.
  bool hasColumn(const QString& table, const QString& column);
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

  // --- sample histories
  // A step of a sample history, played by playHistory() with the clock at
  // `at`, so that it goes through the routes' own rules at that moment.
  void playAt(const QDateTime& at, std::function<void()> step);
  // Plays the steps queued so far, in the order of their moments (those of
  // one moment in the order queued), then puts the clock back.
  void playHistory();

  // --- session tokens
  QString newSessionToken(qint64 uid);
  qint64 tokenOwner(const QString& token);  // 0 when the token is unknown or ended
  bool endToken(const QString& token);
  void endSessionsOf(qint64 uid);

  // --- ids: the next of a named series (kept in the state), `first` for a new one
  qint64 nextId(const QString& series, qint64 first);

  // --- the student record
  // What a student has gathered: study points, coins, right answers, stamina.
  // Stamina is read as it stands now (what has come back counted in), and its
  // maximum follows the level (Stamina.h): an hpMax given to a write is not
  // used.
  struct Figures {
    int exp = 0;
    int points = 0;
    int usercp = 0;
    int hp = 0;
    int hpMax = 0;
  };
  bool hasStudent(qint64 uid);
  // The one account a sign-in name names: a mobile-shaped name (11 digits)
  // that mobile's account only; any other name the account whose e-mail
  // (in any case) or user name it is, when exactly one account has it. 0 when none.
  qint64 studentByUsername(const QString& username);
  qint64 studentByMobile(const QString& mobile);  // 0 when none
  // Another account than `uid` whose mobile, user name or e-mail (in any case)
  // is `text`; 0 when none.
  qint64 otherStudentNamed(const QString& text, qint64 uid);
  // Makes a student with the profile fields given over the defaults, and the
  // cards a new student holds; every area's studentCreated() follows. `uid`
  // 0 takes the next of the series (a sample student may bring its own).
  qint64 createStudent(const QString& mobile, const QString& passwordMd5, const QJsonObject& profile, qint64 uid = 0);
  QJsonObject profileFields(qint64 uid);  // as stored
  QJsonObject profileOf(qint64 uid);      // as served: the fields with uid and level
  QDateTime createdAt(qint64 uid);        // when the account was made (its profile's "creationdate")
  void updateProfile(qint64 uid, const QJsonObject& changes);
  QString mobile(qint64 uid);
  QString passwordMd5(qint64 uid);
  void setPasswordMd5(qint64 uid, const QString& md5);
  QString acctoken(qint64 uid);  // the instant-messaging token
  void renewAcctoken(qint64 uid);  // a new one: the old one opens no messaging session again
  Figures figures(qint64 uid);
  // Stamina added is paid whole, past the maximum (the study header shows a
  // figure above it in a colour of its own); taken away, it stops at 0.
  // Study points that reach a higher level pay that level's stamina
  // (Stamina.h) with them, once for each level crossed, whatever brought
  // them (a set, its chest, a task's reward): gives the stamina so paid.
  int addFigures(qint64 uid, const Figures& delta);
  // The figures as given, a level they reach paying nothing: a record stated
  // whole (a sample student's), not one earned.
  void setFigures(qint64 uid, const Figures& figures);
  int points(qint64 uid) { return figures(uid).points; }
  void addPoints(qint64 uid, int delta) { addFigures(uid, Figures{0, delta, 0, 0, 0}); }
  int level(qint64 uid) { return levelForExp(figures(uid).exp); }
  int cards(qint64 uid, qint64 cardId);
  void addCards(qint64 uid, qint64 cardId, int n);

  // The level a total of study points reaches, and the points a level needs.
  static int levelForExp(int exp);
  static int expForLevel(int level);
  static QString newToken();

  // The tables World keeps (students, cards, tokens, series).
  static QStringList tables();

  // Pictures of the content's images folder as absolute addresses on the
  // picture host: "http://<the host the request reached>:<picture port>/images/<file>".
  void setImagePort(quint16 port) { imagePort_ = port; }
  quint16 imagePort() const { return imagePort_; }
  QString pictureAddress(const Request& r, const QString& file) const;

  // Whether SMS codes also travel in a reply header (a debug option for tests).
  bool revealsSmsCodes() const { return revealSmsCodes_; }
  void setRevealsSmsCodes(bool on) { revealSmsCodes_ = on; }

 private:
  Content content_;
  SignatureVerifier verifier_;
  std::function<qint64()> nowMs_;
  std::function<void(const QString&)> log_;
  QString connection_;
  QSqlDatabase db_;
  QList<Area*> areas_;
  struct Step {
    qint64 atMs;
    std::function<void()> play;
  };
  QList<Step> history_;
  std::optional<qint64> playedMs_;

  // Reads a student's figures, lets `change` change them and stores them,
  // with the stamina's maximum and recovery moment that follow.
  void changeFigures(qint64 uid, const std::function<void(Figures&)>& change);
  // A state from before stamina came back with time: adds the moment it counts from.
  void addStaminaMoment();

  bool revealSmsCodes_ = false;
  quint16 imagePort_ = 8000;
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
// The page size "n" of a "more" request: `fallback` without one, 100 at
// most; anything but a positive integer is refused.
std::optional<Reply> parsePageSize(const Request& r, int fallback, int* out);
// The services take numbers and their text forms alike for scalar fields.
bool scalarText(const QJsonValue& v, QString* out);
bool parseId(const QString& text, qint64* out);
bool isMd5Hex(const QString& s);
bool isMobile(const QString& s);
// A NUL character: refused in every text the stand-in stores.
inline bool hasNul(const QString& s) { return s.contains(QChar(u'\0')); }
QString md5Hex(const QString& s);
QString timeText(const QDateTime& t);
QString masked(const QString& mobile);
}  // namespace util

}  // namespace standin
