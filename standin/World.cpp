#include "World.h"

#include "Area.h"
#include "Stamina.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace standin {

// ---------------------------------------------------------------- helpers

namespace util {

// Note the argument order: detail first, then the message shown, unlike notFound().
Reply badRequest(const QString& detail, const QString& msg) { return Reply::error(400, 400, msg, detail); }
Reply notFound(const QString& msg, const QString& detail) { return Reply::error(404, 404, msg, detail); }
Reply conflict(int code, const QString& msg, const QString& detail) { return Reply::error(409, code, msg, detail); }
Reply badSignature(const QString& detail) { return Reply::error(400, 400, "请求签名无效，请检查设备时间后重试", detail); }

std::optional<Reply> parseJsonBody(const Request& r, QJsonObject* out) {
  *out = {};
  const QByteArray trimmed = r.body.trimmed();
  // An empty or "null" body is no error; it reads as an empty object.
  if (trimmed.isEmpty() || trimmed == "null") return std::nullopt;
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(r.body, &pe);
  if (pe.error != QJsonParseError::NoError) return badRequest("malformed JSON body: " + pe.errorString());
  if (!doc.isObject()) return badRequest("the body must be a JSON object");
  *out = doc.object();
  return std::nullopt;
}

// Without "n" the fallback holds; a positive n is capped at 100 (n=250 gives 100); zero, a
// negative or a non-number is a 400.
std::optional<Reply> parsePageSize(const Request& r, int fallback, int* out) {
  *out = fallback;
  if (!r.hasQuery("n")) return std::nullopt;
  bool ok = false;
  const int n = r.queryValue("n").toInt(&ok);
  if (!ok || n <= 0) return badRequest("n must be a positive integer");
  *out = std::min(n, 100);
  return std::nullopt;
}

bool scalarText(const QJsonValue& v, QString* out) {
  if (v.isString()) {
    *out = v.toString();
    return true;
  }
  // Numbers pass only when whole: 12.0 gives "12", 12.5 is refused.
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<qint64>(d))) return false;
    *out = QString::number(static_cast<qint64>(d));
    return true;
  }
  return false;
}

// On failure `out` is left untouched; zero and negative values are accepted.
bool parseId(const QString& text, qint64* out) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (!ok) return false;
  *out = v;
  return true;
}

bool isMd5Hex(const QString& s) {
  static const QRegularExpression re("^[0-9a-f]{32}$");
  return re.match(s).hasMatch();
}

bool isMobile(const QString& s) {
  static const QRegularExpression re("^\\d{11}$");
  return re.match(s).hasMatch();
}

QString md5Hex(const QString& s) {
  return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString timeText(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss"); }

QString masked(const QString& mobile) {
  // An 11-character number keeps its first three and last four: "12345678901" gives "123****8901".
  return mobile.size() == 11 ? mobile.left(3) + "****" + mobile.right(4) : QString("(invalid)");
}

}  // namespace util

// ---------------------------------------------------------------- the world

// Level L needs 5 (L - 1)(L + 2) study points: 20 for level 2, 50 for 3, 540 for 10.
int World::expForLevel(int level) { return level <= 1 ? 0 : 5 * (level - 1) * (level + 2); }

// Steps up while the next level's threshold is reached, stopping at 99: 49 points give level 2,
// since level 3 needs 50.
int World::levelForExp(int exp) {
  int level = 1;
  while (level < 99 && expForLevel(level + 1) <= exp) ++level;
  return level;
}

World::World(Content content, QByteArray signingKey, std::function<qint64()> nowMs, const QString& databasePath)
    : content_(std::move(content)), verifier_(std::move(signingKey), nowMs), nowMs_(std::move(nowMs)) {
  // Several stand-ins may live in one process (tests): one connection each.
  static std::atomic<int> serial{0};
  // The process-wide counter keeps connection names unique, as Qt requires for each connection
  // added.
  connection_ = QString("standin-%1").arg(++serial);
  db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
  // With no path the state lives in memory and ends with the World.
  db_.setDatabaseName(databasePath.isEmpty() ? QString(":memory:") : databasePath);
  // Another stand-in over the same folder waits a little rather than failing at once.
  db_.setConnectOptions("QSQLITE_BUSY_TIMEOUT=3000");
  if (!db_.open()) throw SqlError("cannot open the state: " + db_.lastError().text().toStdString());
  if (!databasePath.isEmpty()) {
    // The write-ahead log keeps every commit whole across a kill; syncing at
    // checkpoints only is enough for a process that dies (not for a machine).
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
  }
  // The tables come first, since the stamina step reads and alters the students table.
  for (const QString& statement : tables()) exec(statement);
  addStaminaMoment();
}

bool World::hasColumn(const QString& table, const QString& column) {
  return value("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", {table, column}).isValid();
}

void World::addStaminaMoment() {
  // The column's presence is the only mark that this step was done, which makes reruns harmless.
  if (hasColumn("students", "hp_since_ms")) return;
  // All or nothing: a state left half-way would never be mended, since the
  // column is what says it was done.
  if (!db_.transaction()) throw SqlError("cannot add the stamina moment: " + db_.lastError().text().toStdString());
  try {
    exec("ALTER TABLE students ADD COLUMN hp_since_ms INTEGER");
    // The maximum now follows the level; a student below it starts coming
    // back from now, the moment their fall below it is not known.
    QList<std::pair<qint64, int>> maximums;
    {
      QSqlQuery q = exec("SELECT uid, exp FROM students");
      while (q.next()) maximums.append({q.value(0).toLongLong(), stamina::maximumFor(levelForExp(q.value(1).toInt()))});
    }
    for (const auto& [uid, maximum] : maximums) {
      // With no ELSE, the CASE stores NULL when stamina is already at or above the maximum,
      // matching the column's rule.
      exec("UPDATE students SET hp_max = ?, hp_since_ms = CASE WHEN hp < ? THEN ? END WHERE uid = ?",
           {maximum, maximum, nowMs(), uid});
    }
    if (!db_.commit()) throw SqlError("commit: " + db_.lastError().text().toStdString());
  } catch (const SqlError&) {
    db_.rollback();
    throw;
  }
}

World::~World() {
  // The handle is dropped before removeDatabase(), which Qt expects to find no live copy of the
  // connection.
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

void World::playAt(const QDateTime& at, std::function<void()> step) {
  history_.append(Step{at.toMSecsSinceEpoch(), std::move(step)});
}

void World::playHistory() {
  // Taking the list out empties history_, so steps added while playing wait for a later call; the
  // stable sort keeps steps of the same moment in the order they were added.
  QList<Step> steps = std::exchange(history_, {});
  std::ranges::stable_sort(steps, {}, &Step::atMs);
  try {
    for (const Step& s : steps) {
      playedMs_ = s.atMs;
      s.play();
    }
  } catch (...) {
    // Cleared on failure as on success, so no step's moment outlives the run.
    playedMs_.reset();
    throw;
  }
  playedMs_.reset();
}

void World::log(const QString& line) const {
  if (log_) log_(line);
}

QSqlQuery World::exec(const QString& sql, const QVariantList& args) {
  QSqlQuery q(db_);
  // Forward-only, as every caller reads its rows once from front to back.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw SqlError((sql + ": " + q.lastError().text()).toStdString());
  for (const QVariant& a : args) {
    // A null text (an empty QString that was never set) is stored as "", not NULL.
    if (a.typeId() == QMetaType::QString && a.toString().isNull()) q.addBindValue(QString(""));
    else q.addBindValue(a);
  }
  if (!q.exec()) throw SqlError((sql + ": " + q.lastError().text()).toStdString());
  return q;
}

QVariant World::value(const QString& sql, const QVariantList& args, const QVariant& fallback) {
  QSqlQuery q = exec(sql, args);
  // The first column of the first row, or `fallback` when there is no row; callers test isValid()
  // to ask whether a row exists.
  return q.next() ? q.value(0) : fallback;
}

std::optional<Reply> World::checkBodySignature(const QJsonObject& body, const QString& tag) const {
  const QJsonValue sig = body.value("signature");
  if (!sig.isString()) return util::badRequest("signature is missing");
  SignedSet set;
  for (auto it = body.begin(); it != body.end(); ++it) {
    // Every field but "signature" and "device" is signed and must be text; "a" must equal `tag`
    // before the signature itself is checked.
    if (it.key() == "signature" || it.key() == "device") continue;
    if (!it.value().isString()) return util::badRequest("signed field \"" + it.key() + "\" must be a text");
    set.insert(it.key(), it.value().toString());
  }
  if (set.value("a") != tag) return util::badSignature("operation tag \"a\" must be \"" + tag + "\"");
  const SignatureCheck check = verifier_.verifyBody(sig.toString(), set);
  if (!check.ok) return util::badSignature(check.reason);
  return std::nullopt;
}

// ---------------------------------------------------------------- tables

QStringList World::tables() {
  return {
      // Facts about the state itself ("seeded": the sample content is in).
      "CREATE TABLE IF NOT EXISTS world_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      // Named series of ids (uids, session ids, ...): the last one given.
      "CREATE TABLE IF NOT EXISTS world_series (name TEXT PRIMARY KEY, last INTEGER NOT NULL)",
      // The student record. "profile" holds the profile fields as served (a
      // JSON object); user name and e-mail are copied out of it to be looked up.
      "CREATE TABLE IF NOT EXISTS students (uid INTEGER PRIMARY KEY, mobile TEXT NOT NULL UNIQUE, "
      "username TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', password_md5 TEXT NOT NULL, profile TEXT NOT NULL, "
      "exp INTEGER NOT NULL DEFAULT 0, points INTEGER NOT NULL DEFAULT 0, usercp INTEGER NOT NULL DEFAULT 0, "
      "hp INTEGER NOT NULL DEFAULT 10, hp_max INTEGER NOT NULL DEFAULT 10, acctoken TEXT NOT NULL, "
      // Stamina below its maximum: the moment from which its next point is
      // counted (Stamina.h); empty at or above the maximum.
      "hp_since_ms INTEGER)",
      "CREATE INDEX IF NOT EXISTS students_by_username ON students (username)",
      "CREATE INDEX IF NOT EXISTS students_by_email ON students (email)",
      // E-mails name an account in any case ("Li@x.cn" is "li@x.cn").
      "CREATE INDEX IF NOT EXISTS students_by_email_nocase ON students (email COLLATE NOCASE)",
      // The rank board's order: study points, then who came first.
      "CREATE INDEX IF NOT EXISTS students_by_exp ON students (exp DESC, uid)",
      "CREATE TABLE IF NOT EXISTS student_cards (uid INTEGER NOT NULL, card_id INTEGER NOT NULL, "
      "count INTEGER NOT NULL, PRIMARY KEY (uid, card_id))",
      // Session tokens of signed-in devices.
      "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, uid INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS tokens_by_student ON tokens (uid)",
  };
}

qint64 World::nextId(const QString& series, qint64 first) {
  // One upsert both starts and advances the series: the first call stores and returns `first`,
  // each later call returns one more (10001, 10002, ...).
  exec("INSERT INTO world_series (name, last) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET last = last + 1",
       {series, first});
  return value("SELECT last FROM world_series WHERE name = ?", {series}).toLongLong();
}

// ---------------------------------------------------------------- tokens

QString World::newToken() {
  quint32 words[4];
  // 128 bits from the system generator, written as 32 hex characters.
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString World::newSessionToken(qint64 uid) {
  const QString token = newToken();
  exec("INSERT INTO tokens (token, uid) VALUES (?, ?)", {token, uid});
  return token;
}

qint64 World::tokenOwner(const QString& token) {
  // 0 stands for no owner, both for an empty token and for an unknown one.
  if (token.isEmpty()) return 0;
  return value("SELECT uid FROM tokens WHERE token = ?", {token}, 0).toLongLong();
}

bool World::endToken(const QString& token) {
  // True only when the token existed and was removed.
  return exec("DELETE FROM tokens WHERE token = ?", {token}).numRowsAffected() > 0;
}

void World::endSessionsOf(qint64 uid) { exec("DELETE FROM tokens WHERE uid = ?", {uid}); }

// ---------------------------------------------------------------- students

QString World::pictureAddress(const Request& r, const QString& file) const {
  // The host name the client used (without its port); anything odd in the
  // header gives the loopback address.
  QString host = QString::fromLatin1(r.header("host")).trimmed();
  static const QRegularExpression hostPort("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?$");
  const auto m = hostPort.match(host);
  host = m.hasMatch() ? m.captured(1) : QStringLiteral("127.0.0.1");
  return QStringLiteral("http://%1:%2/images/%3").arg(host).arg(imagePort_).arg(file);
}

bool World::hasStudent(qint64 uid) { return value("SELECT 1 FROM students WHERE uid = ?", {uid}).isValid(); }

qint64 World::studentByUsername(const QString& username) {
  if (username.isEmpty()) return 0;
  // A mobile number is never read as another account's e-mail or user name,
  // so that nobody takes over a classmate's sign-in by choosing it as theirs.
  if (util::isMobile(username)) return studentByMobile(username);
  // UNION drops a uid matched both by e-mail and by user name, so one student counts once; two
  // rows are enough to tell one match from several.
  QSqlQuery q = exec("SELECT uid FROM students WHERE email = ? COLLATE NOCASE UNION "
                     "SELECT uid FROM students WHERE username = ? LIMIT 2",
                     {username, username});
  qint64 uid = 0;
  int found = 0;
  while (q.next()) {
    uid = q.value(0).toLongLong();
    ++found;
  }
  // Two accounts with the name (a state from before e-mails had to be
  // unique): neither is signed into by it.
  return found == 1 ? uid : 0;
}

qint64 World::studentByMobile(const QString& mobile) {
  if (mobile.isEmpty()) return 0;
  return value("SELECT uid FROM students WHERE mobile = ?", {mobile}, 0).toLongLong();
}

qint64 World::otherStudentNamed(const QString& text, qint64 uid) {
  if (text.isEmpty()) return 0;
  // Any student other than `uid` whose mobile, user name or e-mail (in any case) equals `text`; 0
  // when none.
  return value("SELECT uid FROM (SELECT uid FROM students WHERE mobile = ? UNION "
               "SELECT uid FROM students WHERE username = ? UNION "
               "SELECT uid FROM students WHERE email = ? COLLATE NOCASE) WHERE uid <> ? LIMIT 1",
               {text, text, text, uid}, 0)
      .toLongLong();
}

qint64 World::createStudent(const QString& mobile, const QString& passwordMd5, const QJsonObject& fields, qint64 uid) {
  const QString stamp = util::timeText(now());
  QJsonObject profile{{"username", mobile},     {"mobilenumber", mobile}, {"realname", ""},
                      {"avatar", ""},           {"gender", 2},            {"grade", 0},
                      {"usertype", 0},          {"achievement", 0},       {"astype", 0},
                      {"birthdate", ""},        {"city", ""},             {"province", ""},
                      {"school", ""},           {"qq", ""},               {"email", ""},
                      {"signature", ""},        {"nceetime", ""},         {"groupid", 0},
                      {"serverid", content_.suggestedZone}, {"teachmaterial", 1},
                      {"tendency", 2},          {"creationdate", stamp},  {"modificationdate", stamp}};
  // The given fields override the defaults, the user name included, which is the mobile number
  // unless given.
  for (auto it = fields.begin(); it != fields.end(); ++it) profile.insert(it.key(), it.value());
  // An explicit uid is taken as it is and does not advance the series.
  if (uid <= 0) uid = nextId("students", 10001);
  exec("INSERT INTO students (uid, mobile, username, email, password_md5, profile, acctoken) VALUES (?, ?, ?, ?, ?, ?, ?)",
       {uid, mobile, profile.value("username").toString(), profile.value("email").toString(), passwordMd5,
        QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact)), newToken()});
  // Each card the content defines starts at its initial count; the areas are told of the student
  // only after the record and cards exist.
  for (const CardDef& c : content_.cards) {
    exec("INSERT INTO student_cards (uid, card_id, count) VALUES (?, ?, ?)", {uid, c.id, c.icount});
  }
  for (Area* area : areas_) area->studentCreated(uid);
  return uid;
}

QJsonObject World::profileFields(qint64 uid) {
  // A missing student gives an empty object.
  return QJsonDocument::fromJson(value("SELECT profile FROM students WHERE uid = ?", {uid}).toString().toUtf8()).object();
}

QJsonObject World::profileOf(qint64 uid) {
  QJsonObject p = profileFields(uid);
  p.insert("uid", uid);
  p.insert("level", level(uid));
  return p;
}

QDateTime World::createdAt(qint64 uid) {
  // An invalid QDateTime when the field is missing or in another format.
  return QDateTime::fromString(profileFields(uid).value("creationdate").toString(), "yyyy-MM-dd HH:mm:ss");
}

void World::updateProfile(qint64 uid, const QJsonObject& changes) {
  QJsonObject p = profileFields(uid);
  for (auto it = changes.begin(); it != changes.end(); ++it) p.insert(it.key(), it.value());
  // The user name and e-mail columns are copied again from the merged profile, so lookups follow
  // the change.
  exec("UPDATE students SET profile = ?, username = ?, email = ? WHERE uid = ?",
       {QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact)), p.value("username").toString(),
        p.value("email").toString(), uid});
}

QString World::mobile(qint64 uid) { return value("SELECT mobile FROM students WHERE uid = ?", {uid}).toString(); }

QString World::passwordMd5(qint64 uid) {
  return value("SELECT password_md5 FROM students WHERE uid = ?", {uid}).toString();
}

void World::setPasswordMd5(qint64 uid, const QString& md5) {
  exec("UPDATE students SET password_md5 = ? WHERE uid = ?", {md5, uid});
}

QString World::acctoken(qint64 uid) { return value("SELECT acctoken FROM students WHERE uid = ?", {uid}).toString(); }

void World::renewAcctoken(qint64 uid) { exec("UPDATE students SET acctoken = ? WHERE uid = ?", {newToken(), uid}); }

namespace {

stamina::Stored storedStamina(const QSqlQuery& q, int hpColumn, int sinceColumn) {
  // A NULL moment means stamina is at or above its maximum, with nothing counting up.
  stamina::Stored s{q.value(hpColumn).toInt(), std::nullopt};
  if (!q.value(sinceColumn).isNull()) s.sinceMs = q.value(sinceColumn).toLongLong();
  return s;
}

}  // namespace

World::Figures World::figures(qint64 uid) {
  QSqlQuery q = exec("SELECT exp, points, usercp, hp, hp_since_ms FROM students WHERE uid = ?", {uid});
  if (!q.next()) return {};
  Figures f{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), 0, 0};
  // Whatever the state holds, the maximum is the level's.
  f.hpMax = stamina::maximumFor(levelForExp(f.exp));
  // The recovered value is only reported; nothing is written back here.
  f.hp = stamina::recovered(storedStamina(q, 3, 4), f.hpMax, nowMs()).hp;
  return f;
}

void World::changeFigures(qint64 uid, const std::function<void(Figures&)>& change) {
  // Stamina is brought up to now under the old level's maximum before `change` sees it;
  // stamina::changed() then turns the change in hp and any change of maximum into the stored value
  // and moment. A missing student is left alone.
  QSqlQuery q = exec("SELECT exp, points, usercp, hp, hp_since_ms FROM students WHERE uid = ?", {uid});
  if (!q.next()) return;
  const stamina::Stored stored = storedStamina(q, 3, 4);
  Figures f{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), 0, 0};
  const int oldMaximum = stamina::maximumFor(levelForExp(f.exp));
  const int hpBefore = stamina::recovered(stored, oldMaximum, nowMs()).hp;
  f.hp = hpBefore;
  f.hpMax = oldMaximum;
  change(f);
  const int newMaximum = stamina::maximumFor(levelForExp(f.exp));
  const stamina::Stored hp = stamina::changed(stored, oldMaximum, newMaximum, f.hp - hpBefore, nowMs());
  exec("UPDATE students SET exp = ?, points = ?, usercp = ?, hp = ?, hp_max = ?, hp_since_ms = ? WHERE uid = ?",
       {f.exp, f.points, f.usercp, hp.hp, newMaximum,
        hp.sinceMs ? QVariant(*hp.sinceMs) : QVariant(QMetaType::fromType<qint64>()), uid});
}

// Returns the stamina paid for levels gained: 45 points (level 2) plus 10 make 55 (level 3),
// paying stamina::kPerLevelGained once.
int World::addFigures(qint64 uid, const Figures& d) {
  int paid = 0;
  changeFigures(uid, [&d, &paid](Figures& f) {
    const int levelBefore = levelForExp(f.exp);
    f.exp += d.exp;
    f.points += d.points;
    f.usercp += d.usercp;
    // The levels are paid here, where the points that reach them are added,
    // so that no road to a level goes without its stamina and no level of
    // one change is paid twice.
    paid = stamina::kPerLevelGained * std::max(0, levelForExp(f.exp) - levelBefore);
    f.hp += d.hp + paid;
  });
  return paid;
}

// Overwrites the figures as given, with no payment for levels; the maximum still follows the new
// level through changeFigures().
void World::setFigures(qint64 uid, const Figures& figures) {
  changeFigures(uid, [&figures](Figures& f) {
    f.exp = figures.exp;
    f.points = figures.points;
    f.usercp = figures.usercp;
    f.hp = figures.hp;
  });
}

int World::cards(qint64 uid, qint64 cardId) {
  // 0 when the student has no row for the card.
  return value("SELECT count FROM student_cards WHERE uid = ? AND card_id = ?", {uid, cardId}, 0).toInt();
}

void World::addCards(qint64 uid, qint64 cardId, int n) {
  // Adds `n` to an existing count, or starts the row at `n`.
  exec("INSERT INTO student_cards (uid, card_id, count) VALUES (?, ?, ?) "
       "ON CONFLICT (uid, card_id) DO UPDATE SET count = count + excluded.count",
       {uid, cardId, n});
}

}  // namespace standin
