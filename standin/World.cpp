#include "World.h"

#include "Area.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <atomic>

namespace standin {

// ---------------------------------------------------------------- helpers

namespace util {

Reply badRequest(const QString& detail, const QString& msg) { return Reply::error(400, 400, msg, detail); }
Reply notFound(const QString& msg, const QString& detail) { return Reply::error(404, 404, msg, detail); }
Reply conflict(int code, const QString& msg, const QString& detail) { return Reply::error(409, code, msg, detail); }
Reply badSignature(const QString& detail) { return Reply::error(400, 400, "请求签名无效，请检查设备时间后重试", detail); }

std::optional<Reply> parseJsonBody(const Request& r, QJsonObject* out) {
  *out = {};
  const QByteArray trimmed = r.body.trimmed();
  if (trimmed.isEmpty() || trimmed == "null") return std::nullopt;
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(r.body, &pe);
  if (pe.error != QJsonParseError::NoError) return badRequest("malformed JSON body: " + pe.errorString());
  if (!doc.isObject()) return badRequest("the body must be a JSON object");
  *out = doc.object();
  return std::nullopt;
}

bool scalarText(const QJsonValue& v, QString* out) {
  if (v.isString()) {
    *out = v.toString();
    return true;
  }
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<qint64>(d))) return false;
    *out = QString::number(static_cast<qint64>(d));
    return true;
  }
  return false;
}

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
  return mobile.size() == 11 ? mobile.left(3) + "****" + mobile.right(4) : QString("(invalid)");
}

}  // namespace util

// ---------------------------------------------------------------- the world

int World::Session::nextIndex() const {
  for (int i = 0; i < segments.size(); ++i) {
    if (!segments[i].answered) return i;
  }
  return -1;
}

// Level L needs 5 (L - 1)(L + 2) study points: 20 for level 2, 50 for 3, 540 for 10.
int World::expForLevel(int level) { return level <= 1 ? 0 : 5 * (level - 1) * (level + 2); }

int World::levelForExp(int exp) {
  int level = 1;
  while (level < 99 && expForLevel(level + 1) <= exp) ++level;
  return level;
}

World::World(Content content, QByteArray signingKey, std::function<qint64()> nowMs)
    : content_(std::move(content)), verifier_(std::move(signingKey), nowMs), nowMs_(std::move(nowMs)) {
  // Several stand-ins may live in one process (tests): one connection each.
  static std::atomic<int> serial{0};
  connection_ = QString("standin-%1").arg(++serial);
  db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
  db_.setDatabaseName(":memory:");
  if (!db_.open()) throw SqlError("cannot open the state: " + db_.lastError().text().toStdString());
}

World::~World() {
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

void World::log(const QString& line) const {
  if (log_) log_(line);
}

QSqlQuery World::exec(const QString& sql, const QVariantList& args) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw SqlError((sql + ": " + q.lastError().text()).toStdString());
  for (const QVariant& a : args) q.addBindValue(a);
  if (!q.exec()) throw SqlError((sql + ": " + q.lastError().text()).toStdString());
  return q;
}

QVariant World::value(const QString& sql, const QVariantList& args, const QVariant& fallback) {
  QSqlQuery q = exec(sql, args);
  return q.next() ? q.value(0) : fallback;
}

std::optional<Reply> World::checkBodySignature(const QJsonObject& body, const QString& tag) const {
  const QJsonValue sig = body.value("signature");
  if (!sig.isString()) return util::badRequest("signature is missing");
  SignedSet set;
  for (auto it = body.begin(); it != body.end(); ++it) {
    if (it.key() == "signature" || it.key() == "device") continue;
    if (!it.value().isString()) return util::badRequest("signed field \"" + it.key() + "\" must be a text");
    set.insert(it.key(), it.value().toString());
  }
  if (set.value("a") != tag) return util::badSignature("operation tag \"a\" must be \"" + tag + "\"");
  const SignatureCheck check = verifier_.verifyBody(sig.toString(), set);
  if (!check.ok) return util::badSignature(check.reason);
  return std::nullopt;
}

// ---------------------------------------------------------------- tokens

QString World::newToken() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString World::newSessionToken(qint64 uid) {
  const QString token = newToken();
  tokens_.insert(token, uid);
  return token;
}

qint64 World::tokenOwner(const QString& token) const { return tokens_.value(token, 0); }

bool World::endToken(const QString& token) { return tokens_.remove(token) > 0; }

void World::endSessionsOf(qint64 uid) {
  for (auto it = tokens_.begin(); it != tokens_.end();) {
    it = it.value() == uid ? tokens_.erase(it) : std::next(it);
  }
}

// ---------------------------------------------------------------- students

qint64 World::studentByUsername(const QString& username) const {
  for (const Account& a : accounts_) {
    if (a.mobile == username || a.profile.value("username").toString() == username ||
        (!username.isEmpty() && a.profile.value("email").toString() == username)) {
      return a.uid;
    }
  }
  return 0;
}

qint64 World::createStudent(const QString& mobile, const QString& passwordMd5, const QJsonObject& profile) {
  Account a;
  a.uid = nextUid_++;
  a.mobile = mobile;
  a.passwordMd5 = passwordMd5;
  const QString stamp = util::timeText(now());
  a.profile = QJsonObject{{"username", mobile},     {"mobilenumber", mobile}, {"realname", ""},
                          {"avatar", ""},           {"gender", 2},            {"grade", 0},
                          {"usertype", 0},          {"achievement", 0},       {"astype", 0},
                          {"birthdate", ""},        {"city", ""},             {"province", ""},
                          {"school", ""},           {"qq", ""},               {"email", ""},
                          {"signature", ""},        {"nceetime", ""},         {"groupid", 0},
                          {"serverid", content_.suggestedZone}, {"teachmaterial", 1},
                          {"tendency", 2},          {"creationdate", stamp},  {"modificationdate", stamp}};
  for (auto it = profile.begin(); it != profile.end(); ++it) a.profile.insert(it.key(), it.value());
  for (const CardDef& c : content_.cards) a.cards.insert(c.id, c.icount);
  a.acctoken = newToken();
  const qint64 uid = a.uid;
  accounts_.insert(uid, a);
  for (Area* area : areas_) area->studentCreated(uid);
  return uid;
}

QJsonObject World::profileOf(qint64 uid) const {
  const Account a = accounts_.value(uid);
  QJsonObject p = a.profile;
  p.insert("uid", a.uid);
  p.insert("level", levelForExp(a.exp));
  return p;
}

}  // namespace standin
