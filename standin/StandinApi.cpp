#include "StandinApi.h"

#include <QCryptographicHash>
#include <QNetworkCookie>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace standin {

namespace {

const QString kApi = "/kemoraapi/v1";

// Features that a level opens, announced in the finish reply's "bonus".
struct Feature {
  int level;
  const char* name;
};
constexpr Feature kFeatures[] = {{10, "排行榜"}};
// The rank board opens with the rank-board feature.
constexpr int kRankBoardLevel = 10;

// Study points per question: a right answer, a wrong one, none (time-out).
constexpr int kExpRight = 10;
constexpr int kExpWrong = 2;
constexpr int kQuestionsPerSession = 3;
constexpr int kExtendSeconds = 30;
constexpr int kLevelUpHp = 5;
constexpr int kHistoryPage = 20;
constexpr int kMessagesPage = 30;
constexpr qint64 kSmsValidMs = 10 * 60 * 1000;
constexpr int kSmsCountdownSeconds = 60;

Reply badRequest(const QString& detail, const QString& msg = "请求参数有误") {
  return Reply::error(400, 400, msg, detail);
}
Reply notFound(const QString& msg, const QString& detail) { return Reply::error(404, 404, msg, detail); }
Reply conflict(int code, const QString& msg, const QString& detail) { return Reply::error(409, code, msg, detail); }
Reply badSignature(const QString& detail) { return Reply::error(400, 400, "请求签名无效，请检查设备时间后重试", detail); }

// A body that is not a JSON object is refused; an empty body (or a bare
// "null", which a client may write for "no parameters") reads as {}.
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

// The services take numbers and their text forms alike for scalar fields.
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

QStringList segmentsOf(const QString& path) { return path.split('/', Qt::SkipEmptyParts); }

}  // namespace

int StandinApi::Session::nextIndex() const {
  for (int i = 0; i < segments.size(); ++i) {
    if (!segments[i].answered) return i;
  }
  return -1;
}

// Level L needs 5 (L - 1)(L + 2) study points: 20 for level 2, 50 for 3, 540 for 10.
int StandinApi::expForLevel(int level) { return level <= 1 ? 0 : 5 * (level - 1) * (level + 2); }

int StandinApi::levelForExp(int exp) {
  int level = 1;
  while (level < 99 && expForLevel(level + 1) <= exp) ++level;
  return level;
}

StandinApi::StandinApi(Content content, QByteArray signingKey, std::function<qint64()> nowMs)
    : content_(std::move(content)), verifier_(std::move(signingKey), nowMs), nowMs_(std::move(nowMs)) {
  seedDemo();
}

const QList<StandinApi::Route>& StandinApi::routes() {
  // First match wins, so literal paths come before the "*" ones they overlap.
  static const QList<Route> table = {
      {"GET", "/kemoraapi/v1/auth/verifymobile", false, &StandinApi::verifyMobile},
      {"POST", "/kemoraapi/v1/auth/forgetpassword/mobile", false, &StandinApi::forgetPassword},
      {"POST", "/kemoraapi/v1/auth", false, &StandinApi::login},
      {"DELETE", "/kemoraapi/v1/auth", false, &StandinApi::logout},
      {"POST", "/kemoraapi/v1/users", false, &StandinApi::registerStudent},
      {"GET", "/kemoraapi/v1/grades", true, &StandinApi::grades},
      {"GET", "/kemoraapi/v1/users/remind", true, &StandinApi::remind},
      {"GET", "/kemoraapi/v1/users/servers", true, &StandinApi::servers},
      {"POST", "/kemoraapi/v1/users/servers/*", true, &StandinApi::chooseServer},
      {"GET", "/kemoraapi/v1/users/bulletscreens", true, &StandinApi::bulletScreens},
      {"GET", "/kemoraapi/v1/users/messages", true, &StandinApi::messages},
      {"GET", "/kemoraapi/v1/users/jobs/v2", true, &StandinApi::jobs},
      {"GET", "/kemoraapi/v1/users/jobs/*/rewards", true, &StandinApi::claimJob},
      {"GET", "/kemoraapi/v1/users/ranks/board", true, &StandinApi::rankBoard},
      {"GET", "/kemoraapi/v1/users/dmes/entries", true, &StandinApi::entries},
      {"GET", "/kemoraapi/v1/users/dmes/history", true, &StandinApi::history},
      {"GET", "/kemoraapi/v1/users/dmes/history/more", true, &StandinApi::historyMore},
      {"POST", "/kemoraapi/v1/users/dmes", true, &StandinApi::startSession},
      {"PUT", "/kemoraapi/v1/users/dmes/*/segments/*", true, &StandinApi::answer},
      {"GET", "/kemoraapi/v1/users/dmes/*/segments", true, &StandinApi::review},
      {"POST", "/kemoraapi/v1/users/dmes/*/items/*", true, &StandinApi::useCard},
      {"PUT", "/kemoraapi/v1/users/dmes/*/v2", true, &StandinApi::finish},
      {"GET", "/kemoraapi/v1/users/*/learning", true, &StandinApi::learning},
      {"GET", "/kemoraapi/v1/users/*", true, &StandinApi::getProfile},
      {"PUT", "/kemoraapi/v1/users/*", true, &StandinApi::putProfile},
      {"GET", "/promos/active", true, &StandinApi::active},
      {"GET", "/agreement.html", false, &StandinApi::agreement},
  };
  return table;
}

QList<QPair<QString, QString>> StandinApi::routeTable() {
  QList<QPair<QString, QString>> out;
  for (const Route& r : routes()) out.append({QString::fromLatin1(r.method), QString::fromLatin1(r.pattern)});
  return out;
}

Reply StandinApi::handle(Request r) {
  while (r.path.size() > 1 && r.path.endsWith('/')) r.path.chop(1);
  const QStringList parts = segmentsOf(r.path);
  bool pathKnown = false;
  for (const Route& route : routes()) {
    const QStringList pattern = segmentsOf(QString::fromLatin1(route.pattern));
    if (pattern.size() != parts.size()) continue;
    QStringList args;
    bool match = true;
    for (int i = 0; i < pattern.size() && match; ++i) {
      if (pattern[i] == "*") {
        args << parts[i];
      } else if (pattern[i] != parts[i]) {
        match = false;
      }
    }
    if (!match) continue;
    pathKnown = true;
    if (r.method != QLatin1String(route.method)) continue;
    r.args = args;
    if (route.needsToken) {
      const QByteArray auth = r.header("authorization");
      const QString token = auth.startsWith("Token ") ? QString::fromUtf8(auth.mid(6)).trimmed() : QString();
      if (token.isEmpty() || !tokens_.contains(token)) {
        return Reply::error(403, 403, "登录已失效，请重新登录",
                            token.isEmpty() ? "no session token" : "unknown or ended session token");
      }
      r.token = token;
      r.uid = tokens_.value(token);
      if (!accounts_.contains(r.uid)) return Reply::error(403, 403, "登录已失效，请重新登录", "account is gone");
    }
    return (this->*route.handler)(r);
  }
  if (pathKnown) return notFound("没有这个接口", r.method + " is not served on " + r.path);
  return notFound("没有这个接口", "no resource at " + r.path);
}

QString StandinApi::pendingSmsCode(const QString& mobile, const QString& c) const {
  const SmsCode code = smsCodes_.value(mobile + "|" + c);
  return code.expiresMs >= nowMs() ? code.code : QString();
}

QDateTime StandinApi::now() const { return QDateTime::fromMSecsSinceEpoch(nowMs_()); }

void StandinApi::log(const QString& line) const {
  if (log_) log_(line);
}

// ---------------------------------------------------------------- accounts

StandinApi::Account& StandinApi::createAccount(const QString& mobile, const QString& passwordMd5,
                                              const QJsonObject& profile) {
  Account a;
  a.uid = nextUid_++;
  a.mobile = mobile;
  a.passwordMd5 = passwordMd5;
  const QString stamp = timeText(now());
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
  const QDateTime created = now();
  for (const QJsonValue& v : content_.messages) {
    QJsonObject m = v.toObject();
    const int minutesAgo = m.take("minutesAgo").toInt();
    m.insert("id", nextMessageId_++);
    m.insert("status", 0);
    m.insert("mtime", timeText(created.addSecs(-60LL * minutesAgo)));
    if (!m.contains("etime")) m.insert("etime", "");
    a.messages.prepend(m);  // newest first
  }
  std::sort(a.messages.begin(), a.messages.end(), [](const QJsonObject& x, const QJsonObject& y) {
    return x.value("mtime").toString() > y.value("mtime").toString();
  });
  const qint64 uid = a.uid;
  accounts_.insert(uid, a);
  return accounts_[uid];
}

StandinApi::Account* StandinApi::accountByUsername(const QString& username) {
  for (Account& a : accounts_) {
    if (a.mobile == username || a.profile.value("username").toString() == username ||
        (!username.isEmpty() && a.profile.value("email").toString() == username)) {
      return &a;
    }
  }
  return nullptr;
}

QString StandinApi::newToken() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString StandinApi::newSessionToken(Account& a) {
  const QString token = newToken();
  tokens_.insert(token, a.uid);
  return token;
}

void StandinApi::endSessionsOf(qint64 uid) {
  for (auto it = tokens_.begin(); it != tokens_.end();) {
    it = it.value() == uid ? tokens_.erase(it) : std::next(it);
  }
}

QJsonObject StandinApi::profileOf(const Account& a) const {
  QJsonObject p = a.profile;
  p.insert("uid", a.uid);
  p.insert("level", levelForExp(a.exp));
  return p;
}

QJsonObject StandinApi::signInReply(const Account& a, const QString& token, const QString& msg) const {
  return QJsonObject{{"code", 0},
                     {"msg", msg},
                     {"token", token},
                     {"realname", a.profile.value("realname").toString()},
                     {"user", profileOf(a)},
                     {"im", QJsonObject{{"accid", "kmim" + QString::number(a.uid)}, {"acctoken", a.acctoken}}}};
}

// Signed JSON bodies carry the whole signed set beside "signature" and an
// unsigned "device" record; every signed value is a text.
std::optional<Reply> StandinApi::checkBodySignature(const QJsonObject& body, const QString& tag) {
  const QJsonValue sig = body.value("signature");
  if (!sig.isString()) return badRequest("signature is missing");
  SignedSet set;
  for (auto it = body.begin(); it != body.end(); ++it) {
    if (it.key() == "signature" || it.key() == "device") continue;
    if (!it.value().isString()) return badRequest("signed field \"" + it.key() + "\" must be a text");
    set.insert(it.key(), it.value().toString());
  }
  if (set.value("a") != tag) return badSignature("operation tag \"a\" must be \"" + tag + "\"");
  const SignatureCheck check = verifier_.verifyBody(sig.toString(), set);
  if (!check.ok) return badSignature(check.reason);
  return std::nullopt;
}

Reply StandinApi::verifyMobile(const Request& r) {
  const QString mobile = r.queryValue("mobile"), c = r.queryValue("c"), sig = r.queryValue("signature");
  if (mobile.isEmpty() || c.isEmpty() || sig.isEmpty()) return badRequest("mobile, c and signature are required");
  if (c != "1" && c != "2" && c != "4") return badRequest("c must be 1, 2 or 4");
  const SignatureCheck check = verifier_.verifyQuery(sig, {{"mobile", mobile}, {"c", c}, {"b", "v"}});
  if (!check.ok) return badSignature(check.reason);
  if (!isMobile(mobile)) return Reply::json(QJsonObject{{"code", 3}, {"msg", "非法手机号码"}});
  const bool known = accountByUsername(mobile) != nullptr;
  if (c == "1" && known) return Reply::json(QJsonObject{{"code", 1}, {"msg", "该手机已被使用"}});
  if (c == "2" && !known) return Reply::json(QJsonObject{{"code", 3}, {"msg", "手机号码不存在"}});
  const QString code = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
  // A new request replaces the code sent before for the same purpose.
  smsCodes_.insert(mobile + "|" + c, SmsCode{code, nowMs() + kSmsValidMs});
  log(QString("SMS code for %1 (c=%2): %3").arg(masked(mobile), c, code));
  Reply reply = Reply::ok({{"valid_seconds", kSmsCountdownSeconds}}, "验证码已发送");
  reply.headers.append({QByteArray("X-Debug-Code"), code.toLatin1()});
  return reply;
}

Reply StandinApi::registerStudent(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (auto bad = checkBodySignature(body, "r")) return *bad;
  const QString mobile = body.value("username").toString();
  const QString password = body.value("password").toString();
  const QString code = body.value("verifycode").toString();
  if (!isMobile(mobile)) return badRequest("username must be an 11-digit mobile number", "手机号码格式不正确");
  if (!isMd5Hex(password)) return badRequest("password must be 32 lower-case hex digits", "密码格式不正确");
  if (accountByUsername(mobile)) return conflict(2, "用户已存在，请直接登录", "mobile already registered");
  const QString key = mobile + "|1";
  const SmsCode sent = smsCodes_.value(key);
  if (sent.code.isEmpty() || sent.expiresMs < nowMs() || sent.code != code) {
    return Reply::error(400, 4, "验证码错误", "verification code is wrong or expired");
  }
  smsCodes_.remove(key);
  Account& a = createAccount(mobile, password, {});
  const QString token = newSessionToken(a);
  log(QString("registered student %1 (%2)").arg(a.uid).arg(masked(mobile)));
  Reply reply = Reply::json(signInReply(a, token, "注册成功"));
  reply.headers.append({QByteArray("Set-Cookie"), "sessionid=" + token.toLatin1() + "; Path=/; HttpOnly"});
  return reply;
}

Reply StandinApi::login(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (auto bad = checkBodySignature(body, "l")) return *bad;
  const QString username = body.value("username").toString();
  const QString password = body.value("password").toString();
  if (username.isEmpty() || password.isEmpty()) return badRequest("username and password are required");
  Account* a = accountByUsername(username);
  if (!a || a->passwordMd5 != password) {
    return Reply::error(400, 1, "用户名或密码错误", "no account with that user name and password");
  }
  // One device at a time: signing in ends the sessions of other devices, which
  // then meet "forbidden" and the signed-in-elsewhere notice.
  endSessionsOf(a->uid);
  const QString token = newSessionToken(*a);
  log(QString("student %1 signed in").arg(a->uid));
  Reply reply = Reply::json(signInReply(*a, token, "登录成功"));
  reply.headers.append({QByteArray("Set-Cookie"), "sessionid=" + token.toLatin1() + "; Path=/; HttpOnly"});
  return reply;
}

Reply StandinApi::logout(const Request& r) {
  // The application's logout sends no token header; the session cookie set at
  // sign-in names the session then.
  QString token;
  const QByteArray auth = r.header("authorization");
  if (auth.startsWith("Token ")) token = QString::fromUtf8(auth.mid(6)).trimmed();
  if (token.isEmpty() || !tokens_.contains(token)) {
    for (const QNetworkCookie& c : QNetworkCookie::parseCookies(r.header("cookie").replace(";", "\n"))) {
      if (c.name() == "sessionid") token = QString::fromUtf8(c.value());
    }
  }
  if (tokens_.remove(token) > 0) log("a session ended by logout");
  Reply reply = Reply::ok({}, "已退出登录");
  reply.headers.append({QByteArray("Set-Cookie"), QByteArray("sessionid=; Path=/; Max-Age=0")});
  return reply;
}

Reply StandinApi::forgetPassword(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  const QJsonValue mobileV = body.value("mobile"), passwordV = body.value("password"), codeV = body.value("verifycode");
  if (!mobileV.isString() || !passwordV.isString() || !codeV.isString()) {
    return badRequest("mobile, password and verifycode are required texts");
  }
  if (!isMd5Hex(passwordV.toString())) return badRequest("password must be 32 lower-case hex digits", "密码格式不正确");
  Account* a = accountByUsername(mobileV.toString());
  if (!a) return notFound("手机号码不存在", "no account with that mobile");
  const QString key = mobileV.toString() + "|2";
  const SmsCode sent = smsCodes_.value(key);
  if (sent.code.isEmpty() || sent.expiresMs < nowMs() || sent.code != codeV.toString()) {
    return Reply::error(400, 4, "验证码错误", "verification code is wrong or expired");
  }
  smsCodes_.remove(key);
  a->passwordMd5 = passwordV.toString();
  endSessionsOf(a->uid);  // a reset password signs every device out
  log(QString("student %1 reset the password").arg(a->uid));
  return Reply::ok({}, "修改成功");
}

Reply StandinApi::getProfile(const Request& r) {
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's record is served");
  return Reply::ok(profileOf(accounts_[r.uid]));
}

Reply StandinApi::putProfile(const Request& r) {
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's record can change");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (body.isEmpty()) return badRequest("nothing to change");
  Account& a = accounts_[r.uid];

  if (body.contains("password") || body.contains("oldpassword")) {
    const QJsonValue oldV = body.value("oldpassword"), newV = body.value("password");
    if (!oldV.isString() || !newV.isString() || !isMd5Hex(oldV.toString()) || !isMd5Hex(newV.toString()) ||
        body.size() != 2) {
      return badRequest("a password change carries oldpassword and password, each 32 lower-case hex digits");
    }
    // Shown to the student as a hint, so it is a reply and not a refusal.
    if (oldV.toString() != a.passwordMd5) return Reply::json(QJsonObject{{"code", 1}, {"msg", "旧密码不正确"}});
    a.passwordMd5 = newV.toString();
    log(QString("student %1 changed the password").arg(a.uid));
    return Reply::ok({}, "密码修改成功");
  }

  // One rule per field the profile screens save; integer fields take a number
  // or its text, text fields a text up to the given length.
  struct FieldRule {
    const char* key;
    bool integer;
    int min;
    int max;  // for texts: the longest text
    const char* refusal;
  };
  static const FieldRule kRules[] = {
      {"grade", true, 1, 1 << 30, "没有这个年级"},    {"astype", true, 0, 2, "文理科选择无效"},
      {"achievement", true, 1, 5, "自我评价选择无效"}, {"gender", true, 0, 1, "性别选择无效"},
      {"tendency", true, 0, 2, "交友意向选择无效"},   {"teachmaterial", true, 0, 99, "教材选择无效"},
      {"realname", false, 1, 16, "昵称应为1-16个字"}, {"signature", false, 0, 60, "签名不能超过60个字"},
      {"avatar", false, 0, 200, "头像地址无效"},      {"birthdate", false, 0, 20, "生日格式不正确"},
      {"province", false, 0, 40, "省份名称太长"},     {"city", false, 0, 40, "城市名称太长"},
      {"school", false, 0, 60, "学校名称太长"},       {"qq", false, 0, 12, "QQ号码格式不正确"},
      {"email", false, 0, 60, "邮箱格式不正确"},      {"nceetime", false, 0, 20, "时间格式不正确"},
  };
  QJsonObject changes;
  for (auto it = body.begin(); it != body.end(); ++it) {
    const FieldRule* rule = nullptr;
    for (const FieldRule& fr : kRules) {
      if (it.key() == QLatin1String(fr.key)) rule = &fr;
    }
    if (!rule) return badRequest("field \"" + it.key() + "\" cannot be changed here");
    if (rule->integer) {
      QString text;
      qint64 v = 0;
      if (!scalarText(it.value(), &text) || !parseId(text, &v)) return badRequest("field \"" + it.key() + "\" must be an integer");
      const bool valid = it.key() == "grade" ? content_.hasGrade(v) : (v >= rule->min && v <= rule->max);
      if (!valid) return Reply::json(QJsonObject{{"code", 1}, {"msg", rule->refusal}});
      changes.insert(it.key(), v);
    } else {
      if (!it.value().isString()) return badRequest("field \"" + it.key() + "\" must be a text");
      const QString text = it.value().toString().trimmed();
      if (text.size() < rule->min || text.size() > rule->max) return Reply::json(QJsonObject{{"code", 1}, {"msg", rule->refusal}});
      changes.insert(it.key(), text);
    }
  }
  for (auto it = changes.begin(); it != changes.end(); ++it) a.profile.insert(it.key(), it.value());
  a.profile.insert("modificationdate", timeText(now()));
  return Reply::ok({}, "保存成功");
}

Reply StandinApi::grades(const Request&) { return Reply::ok({{"grades", content_.grades}}); }

Reply StandinApi::servers(const Request&) {
  return Reply::ok({{"suggestServer", content_.suggestedZone}, {"servers", content_.zones}, {"choiceService", "0"}});
}

Reply StandinApi::chooseServer(const Request& r) {
  qint64 id = 0;
  if (!parseId(r.args.value(0), &id) || !content_.hasZone(id)) return notFound("没有这个服务器", "unknown zone id");
  accounts_[r.uid].profile.insert("serverid", id);
  return Reply::ok({}, "换区成功");
}

Reply StandinApi::remind(const Request& r) {
  const Account& a = accounts_[r.uid];
  int unread = 0;
  for (const QJsonObject& m : a.messages) unread += m.value("status").toInt() == 0 ? 1 : 0;
  int waiting = 0;
  for (const JobGroup& g : content_.jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (!a.claims.contains(claimKey(j)) && jobProgress(a, j) >= j.total) ++waiting;
    }
  }
  return Reply::ok({{"itip", 0}, {"messages", unread}, {"jobRewards", waiting}, {"messageBonus", 0}, {"gradeInfo", 0}});
}

Reply StandinApi::active(const Request& r) {
  return Reply::ok({{"points", accounts_[r.uid].points}, {"sign_enabled", 1}, {"itip_enabled", 1}, {"apps_enabled", 0}});
}

QPair<double, double> StandinApi::rates(const Account& a) const {
  const QDateTime since = now().addDays(-7);
  int sessions = 0, asked = 0, right = 0;
  for (qint64 id : a.history) {
    const Session& s = sessions_[id];
    if (s.finishedAt < since) continue;
    ++sessions;
    asked += s.segments.size();
    right += s.correct;
  }
  // Ten sessions a week count as fully active.
  const double activity = std::min(1.0, sessions / 10.0);
  const double accuracy = asked > 0 ? static_cast<double>(right) / asked : 0.0;
  return {activity, accuracy};
}

Reply StandinApi::learning(const Request& r) {
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's figures are served");
  const Account& a = accounts_[r.uid];
  const auto [activity, accuracy] = rates(a);
  return Reply::ok({{"level", levelForExp(a.exp)},
                    {"exp", a.exp},
                    {"usercp", a.usercp},
                    {"hp", a.hp},
                    {"hpMax", a.hpMax},
                    {"activityRate", activity},
                    {"accuracyRate", accuracy}});
}

// ---------------------------------------------------------------- study

int StandinApi::bestScoreToday(const Account& a) const {
  const QDate today = now().date();
  int best = 0;
  for (qint64 id : a.history) {
    const Session& s = sessions_[id];
    if (s.finishedAt.date() == today) best = std::max(best, std::min(s.correct, 3));
  }
  return best;
}

Reply StandinApi::entries(const Request& r) {
  const Account& a = accounts_[r.uid];
  QMap<qint64, int> unitBest;
  for (qint64 id : a.history) {
    const Session& s = sessions_[id];
    if (s.unitId > 0) unitBest[s.unitId] = std::max(unitBest.value(s.unitId), std::min(s.correct, 3));
  }
  QJsonArray books;
  for (const Book& b : content_.books) {
    QJsonArray units;
    for (const Unit& u : b.units) {
      units.append(QJsonObject{{"id", u.id}, {"name", u.name}, {"bestScore", unitBest.value(u.id)}});
    }
    books.append(QJsonObject{{"name", b.name}, {"units", units}});
  }
  return Reply::ok({{"bestScore", bestScoreToday(a)}, {"welcome", content_.welcome}, {"books", books}});
}

QJsonObject StandinApi::exerciseJson(qint64 questionId) const {
  const Question& q = content_.questions[questionId];
  QJsonArray options, answers;
  for (int k = 0; k < q.options.size(); ++k) {
    options.append(QJsonObject{{"id", q.optionId(k)}, {"content", q.options[k]}});
    answers.append(QJsonObject{{"id", q.optionId(k)}, {"correctAnswer", k == q.answer ? 1 : 0}});
  }
  return QJsonObject{{"id", q.id}, {"content", q.content}, {"options", options}, {"answers", answers}, {"analysis", q.analysis}};
}

QJsonObject StandinApi::segmentJson(const Session& s, const Segment& seg) const {
  return QJsonObject{{"id", seg.id},
                     {"dmeid", s.id},
                     {"limitSecs", content_.questions[seg.questionId].limitSecs},
                     {"exercise", exerciseJson(seg.questionId)}};
}

// The answering screen reads the first two entries for its two card buttons
// and sends the third entry's id for the extend-time card, so the cards go out
// in id order 1, 2, 3, 4 with the first two sharing their "status".
QJsonArray StandinApi::itemsJson(const Account& a) const {
  QJsonArray items;
  for (const CardDef& c : content_.cards) {
    items.append(QJsonObject{{"id", c.id}, {"name", c.name}, {"status", c.status}, {"icount", a.cards.value(c.id)}});
  }
  return items;
}

QList<qint64> StandinApi::pickUnitQuestions(Account& a, const Unit& unit) {
  // Successive sessions of a unit walk through its questions.
  const int round = a.unitRounds.value(unit.id);
  a.unitRounds[unit.id] = round + 1;
  QList<qint64> out;
  const int n = unit.questionIds.size();
  for (int i = 0; i < kQuestionsPerSession; ++i) out << unit.questionIds[(round * kQuestionsPerSession + i) % n];
  return out;
}

QList<qint64> StandinApi::pickSmartQuestions(const Account& a) const {
  // The smart set: questions last answered wrong (latest first), then
  // questions never asked, then the ones asked longest ago.
  QMap<qint64, int> lastAsked;  // question -> order of its latest attempt
  QMap<qint64, bool> lastRight;
  int order = 0;
  for (qint64 id : a.history) {
    for (const Segment& seg : sessions_[id].segments) {
      lastAsked[seg.questionId] = order++;
      lastRight[seg.questionId] = seg.correct;
    }
  }
  QList<qint64> wrong, fresh, rest;
  for (qint64 q : content_.allQuestionIds()) {
    if (!lastAsked.contains(q)) fresh << q;
    else if (!lastRight.value(q)) wrong << q;
    else rest << q;
  }
  std::sort(wrong.begin(), wrong.end(), [&](qint64 x, qint64 y) { return lastAsked[x] > lastAsked[y]; });
  std::sort(rest.begin(), rest.end(), [&](qint64 x, qint64 y) { return lastAsked[x] < lastAsked[y]; });
  QList<qint64> all = wrong + fresh + rest;
  return all.mid(0, kQuestionsPerSession);
}

StandinApi::Session& StandinApi::newSession(Account& a, qint64 unitId, const QList<qint64>& questionIds) {
  Session s;
  s.id = nextSessionId_++;
  s.uid = a.uid;
  s.unitId = unitId;
  s.created = now();
  for (qint64 q : questionIds) {
    Segment seg;
    seg.id = nextSegmentId_++;
    seg.questionId = q;
    s.segments << seg;
  }
  const qint64 id = s.id;
  sessions_.insert(id, s);
  return sessions_[id];
}

Reply StandinApi::startSession(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  // The study tab sends the unit in the query and no body; the result screen's
  // study again repeats the signature in a body, with "unitid" "-1" for the smart set.
  QString unitText = r.hasQuery("unitid") ? r.queryValue("unitid") : QString();
  if (body.contains("unitid")) {
    QString bodyUnit;
    if (!scalarText(body.value("unitid"), &bodyUnit)) return badRequest("unitid must be a text");
    if (!unitText.isNull() && unitText != bodyUnit) return badRequest("unitid of the query and of the body differ");
    unitText = bodyUnit;
  }
  if (unitText.isNull()) unitText = "-1";
  QString sig = r.queryValue("signature");
  if (sig.isEmpty() && body.value("signature").isString()) sig = body.value("signature").toString();
  if (sig.isEmpty()) return badRequest("signature is missing");
  const SignatureCheck check = verifier_.verifyQuery(sig, {{"id", unitText}, {"a", "dmes"}});
  if (!check.ok) return badSignature(check.reason);

  Account& a = accounts_[r.uid];
  qint64 unitId = 0;
  QList<qint64> questions;
  if (unitText == "-1") {
    questions = pickSmartQuestions(a);
  } else {
    const Unit* unit = parseId(unitText, &unitId) ? content_.unit(unitId) : nullptr;
    if (!unit) return notFound("没有这个单元", "unknown unit id");
    questions = pickUnitQuestions(a, *unit);
  }
  if (questions.isEmpty()) return notFound("暂时没有题目", "no questions to ask");
  const Session& s = newSession(a, unitId, questions);
  return Reply::ok({{"id", s.id},
                    {"ecount", s.segments.size()},
                    {"unitid", unitId},
                    {"items", itemsJson(a)},
                    {"segments", QJsonArray{segmentJson(s, s.segments.first())}}});
}

StandinApi::Session* StandinApi::ownSession(const Request& r, const QString& idText) {
  qint64 id = 0;
  if (!parseId(idText, &id)) return nullptr;
  auto it = sessions_.find(id);
  if (it == sessions_.end() || it->uid != r.uid) return nullptr;
  return &*it;
}

Reply StandinApi::answer(const Request& r) {
  Session* s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  qint64 segId = 0;
  int index = -1;
  if (parseId(r.args.value(1), &segId)) {
    for (int i = 0; i < s->segments.size(); ++i) {
      if (s->segments[i].id == segId) index = i;
    }
  }
  if (index < 0) return notFound("没有这道题", "unknown segment of this session");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  for (const char* key : {"finish", "userAnswers", "learningTime", "reqNextSegment"}) {
    QString ignored;
    if (body.contains(key) && !scalarText(body.value(key), &ignored)) return badRequest(QString("%1 must be a text").arg(key));
  }
  if (s->finished) return conflict(409, "这次练习已经结束了", "session already finished");
  Segment& seg = s->segments[index];
  if (seg.answered) return conflict(409, "这道题已经回答过了", "segment already answered");
  if (index != s->nextIndex()) return conflict(409, "请按顺序作答", "an earlier segment is still open");

  const Question& q = content_.questions[seg.questionId];
  if (!body.contains("userAnswers")) {
    seg.userAnswers.clear();  // the time ran out
    seg.correct = false;
  } else {
    QString given;
    scalarText(body.value("userAnswers"), &given);
    qint64 optionId = 0;
    if (given == "-1") {
      // "-1" follows the automatic-correct card: the card answered for the student.
      seg.correct = seg.autoAnswered;
      seg.userAnswers = seg.autoAnswered ? QString::number(q.rightOptionId()) : given;
    } else if (parseId(given, &optionId) && q.optionIndex(optionId) >= 0) {
      seg.correct = optionId == q.rightOptionId();
      seg.userAnswers = QString::number(optionId);
    } else {
      return badRequest("userAnswers is not an option of this question");
    }
  }
  seg.answered = true;
  seg.exp = seg.correct ? kExpRight : (seg.userAnswers.isEmpty() ? 0 : kExpWrong);
  const int next = s->nextIndex();
  QJsonObject reply;
  if (next >= 0) reply.insert("nextSegment", segmentJson(*s, s->segments[next]));
  return Reply::ok(reply);
}

Reply StandinApi::useCard(const Request& r) {
  Session* s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  qint64 cardId = 0;
  const CardDef* card = parseId(r.args.value(1), &cardId) ? content_.card(cardId) : nullptr;
  if (!card) return notFound("没有这种道具卡", "unknown card id");
  if (cardId != 1 && cardId != 3) return badRequest("only cards 1 and 3 are spent while answering", "这张道具卡不能在答题时使用");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  QString objid;
  if (!scalarText(body.value("objid"), &objid)) return badRequest("objid (the segment id) is required");
  const int index = s->nextIndex();
  if (s->finished || index < 0) return conflict(409, "这次练习已经结束了", "no open question");
  Segment& seg = s->segments[index];
  if (objid != QString::number(seg.id)) return conflict(409, "只能对当前题目使用道具卡", "objid is not the open segment");
  Account& a = accounts_[r.uid];
  const QString name = cardId == 1 ? "自动答对卡" : "延长时间卡";
  if (a.cards.value(cardId) <= 0) return conflict(409, "你现在没有【" + name + "】", "no card of this kind left");
  if (cardId == 1 && seg.autoAnswered) return conflict(409, "这道题已经用过【自动答对卡】", "card already spent on this segment");
  a.cards[cardId] -= 1;
  QJsonObject reply{{"item", QJsonObject{{"id", cardId}, {"icount", a.cards.value(cardId)}}}};
  if (cardId == 3) {
    reply.insert("delay", QJsonObject{{"seconds", kExtendSeconds}});
  } else {
    seg.autoAnswered = true;
    reply.insert("autoAnswer", QJsonObject{{"correctAnswer", content_.questions[seg.questionId].rightOptionId()}});
  }
  return Reply::ok(reply);
}

int StandinApi::rankOf(qint64 uid) const {
  const QList<QJsonObject> entries = rankEntries();
  for (const QJsonObject& e : entries) {
    if (e.value("uid").toInteger() == uid) return e.value("curRank").toInt();
  }
  return 0;
}

QList<QJsonObject> StandinApi::rankEntries() const {
  QList<QJsonObject> all;
  for (const QJsonValue& v : content_.rankStudents) all << v.toObject();
  for (const Account& a : accounts_) {
    const QString name = a.profile.value("realname").toString();
    all << QJsonObject{{"uid", a.uid},
                       {"avatar", a.profile.value("avatar")},
                       {"gender", a.profile.value("gender")},
                       {"level", levelForExp(a.exp)},
                       {"nickName", name.isEmpty() ? "同学" + a.mobile.right(4) : name},
                       {"score", a.exp},
                       {"achievement", a.profile.value("achievement")},
                       {"province", a.profile.value("province")},
                       {"city", a.profile.value("city")},
                       {"school", a.profile.value("school")},
                       {"grade", a.profile.value("grade")},
                       {"psign", a.profile.value("signature")}};
  }
  std::stable_sort(all.begin(), all.end(), [](const QJsonObject& x, const QJsonObject& y) {
    const qint64 sx = x.value("score").toInteger(), sy = y.value("score").toInteger();
    if (sx != sy) return sx > sy;
    return x.value("uid").toInteger() < y.value("uid").toInteger();
  });
  for (int i = 0; i < all.size(); ++i) {
    all[i].insert("curRank", i + 1);
    all[i].insert("id", all[i].value("uid"));
    all[i].insert("masterid", all[i].value("uid"));
  }
  return all;
}

void StandinApi::finishSession(Account& a, Session& s) {
  const int rankBefore = rankOf(a.uid);
  const int lastLevel = levelForExp(a.exp);
  int correct = 0, exp = 0;
  QJsonArray segments;
  for (const Segment& seg : s.segments) {
    correct += seg.correct ? 1 : 0;
    exp += seg.exp;
    segments.append(QJsonObject{{"id", seg.id}, {"userCorrect", seg.correct ? 1 : 0}, {"exp", seg.exp},
                                {"userAnswers", seg.userAnswers}});
  }
  s.correct = correct;
  a.exp += exp;
  a.usercp += correct;

  // The chest of the session: none without a right answer; a big one every
  // fifth finished session; otherwise by the number of right answers.
  QJsonObject chest;
  const int finishedCount = a.history.size() + 1;
  auto cardItem = [&](qint64 id) {
    const CardDef* c = content_.card(id);
    return QJsonArray{QJsonObject{{"id", id}, {"name", c ? c->name : QString()}, {"n", 1}}};
  };
  if (correct > 0 && finishedCount % 5 == 0) {
    chest = {{"t", 1}, {"points", 50}, {"exp", 0}, {"hp", 0}, {"items", cardItem(1)}};
  } else if (correct >= 3) {
    chest = {{"t", 2}, {"points", 20}, {"exp", 0}, {"hp", 0}, {"items", QJsonArray{}}};
  } else if (correct == 2) {
    chest = {{"t", 3}, {"points", 0}, {"exp", 10}, {"hp", 0}, {"items", QJsonArray{}}};
  } else if (correct == 1) {
    chest = {{"t", 4}, {"points", 0}, {"exp", 0}, {"hp", 0}, {"items", cardItem(3)}};
  }
  if (!chest.isEmpty()) {
    a.points += chest.value("points").toInt();
    a.exp += chest.value("exp").toInt();
    a.hp += chest.value("hp").toInt();
    for (const QJsonValue& it : chest.value("items").toArray()) {
      a.cards[it.toObject().value("id").toInteger()] += it.toObject().value("n").toInt();
    }
  }

  const int level = levelForExp(a.exp);
  QJsonObject bonus{{"level", level}, {"lastLevel", lastLevel}};
  QJsonArray features;
  if (level > lastLevel) {
    a.hp += kLevelUpHp;
    bonus.insert("hp", kLevelUpHp);
    for (const Feature& f : kFeatures) {
      if (f.level > lastLevel && f.level <= level) features.append(QJsonObject{{"fname", f.name}});
    }
  }
  bonus.insert("features", features);

  const int rankAfter = rankOf(a.uid);
  QJsonObject reply{{"segments", segments},
                    {"ranks", QJsonObject{{"curRank", rankAfter}, {"upRank", std::max(0, rankBefore - rankAfter)}}},
                    {"bonus", bonus},
                    {"stars", std::min(correct, 3)}};
  if (!chest.isEmpty()) reply.insert("chests", chest);
  s.finished = true;
  s.finishedAt = now();
  s.finishReply = reply;
  a.history << s.id;
}

Reply StandinApi::finish(const Request& r) {
  Session* s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  // Finishing again gives the same outcome; nothing is counted twice.
  if (s->finished) return Reply::ok(s->finishReply);
  if (s->nextIndex() >= 0) return conflict(409, "还有题目没有回答", "unanswered segments remain");
  finishSession(accounts_[r.uid], *s);
  return Reply::ok(s->finishReply);
}

Reply StandinApi::review(const Request& r) {
  Session* s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  if (!s->finished) return conflict(409, "这次练习还没有结束", "the review opens once the session is finished");
  QJsonArray out;
  for (const Segment& seg : s->segments) {
    QJsonObject entry = segmentJson(*s, seg);
    entry.insert("results", QJsonObject{{"userAnswers", seg.userAnswers}, {"userCorrect", seg.correct ? 1 : 0}});
    out.append(entry);
  }
  return Reply::json(out);
}

QJsonObject StandinApi::historyRecord(const Session& s) const {
  return QJsonObject{{"id", s.id}, {"unitid", s.unitId}, {"createTime", timeText(s.finishedAt)}, {"achv", std::min(s.correct, 3)}};
}

Reply StandinApi::history(const Request& r) {
  const Account& a = accounts_[r.uid];
  QJsonArray out;
  for (auto it = a.history.crbegin(); it != a.history.crend() && out.size() < kHistoryPage; ++it) {
    out.append(historyRecord(sessions_[*it]));
  }
  return Reply::json(out);
}

Reply StandinApi::historyMore(const Request& r) {
  int n = kHistoryPage;
  if (r.hasQuery("n")) {
    bool ok = false;
    n = r.queryValue("n").toInt(&ok);
    if (!ok || n <= 0) return badRequest("n must be a positive integer");
    n = std::min(n, 100);
  }
  const QString last = r.queryValue("lastid");
  // No record shown yet: there is nothing after it.
  if (last.isEmpty()) return Reply::json(QJsonArray{});
  qint64 lastId = 0;
  if (!parseId(last, &lastId)) return badRequest("lastid must be a session id");
  const Account& a = accounts_[r.uid];
  const qsizetype pos = a.history.indexOf(lastId);
  if (pos < 0) return notFound("没有这条记录", "lastid is not in this student's history");
  QJsonArray out;
  for (qsizetype i = pos - 1; i >= 0 && out.size() < n; --i) out.append(historyRecord(sessions_[a.history[i]]));
  return Reply::json(out);
}

Reply StandinApi::bulletScreens(const Request&) {
  QJsonArray out;
  int id = 1;
  for (const QJsonValue& v : content_.bullets) {
    QJsonObject b = v.toObject();
    b.insert("id", id++);
    out.append(b);
  }
  return Reply::json(out);
}

// ---------------------------------------------------------------- around the study tab

Reply StandinApi::messages(const Request& r) {
  QJsonArray out;
  for (const QJsonObject& m : accounts_[r.uid].messages) {
    if (out.size() >= kMessagesPage) break;
    out.append(m);
  }
  return Reply::json(out);
}

QString StandinApi::claimKey(const JobDef& j) const {
  return j.daily ? QString("%1@%2").arg(j.id).arg(now().date().toString(Qt::ISODate)) : QString::number(j.id);
}

int StandinApi::jobProgress(const Account& a, const JobDef& j) const {
  if (j.kind == "register") return 1;
  const QDate today = now().date();
  int count = 0;
  for (qint64 id : a.history) {
    const Session& s = sessions_[id];
    if (j.daily && s.finishedAt.date() != today) continue;
    if (j.kind == "sessions") count += 1;
    else if (j.kind == "correct") count += s.correct;
    else if (j.kind == "perfect") count += s.correct >= kQuestionsPerSession ? 1 : 0;
  }
  return count;
}

QJsonArray StandinApi::jobGroupsJson(const Account& a) const {
  QJsonArray groups;
  for (const JobGroup& g : content_.jobGroups) {
    QJsonArray jobs;
    for (const JobDef& j : g.jobs) {
      const int progress = std::min(jobProgress(a, j), j.total);
      const int status = a.claims.contains(claimKey(j)) ? 2 : (progress >= j.total ? 1 : 0);
      jobs.append(QJsonObject{{"id", j.id}, {"name", j.name}, {"btype", j.btype}, {"bnum", j.bnum},
                              {"status", status}, {"jtype", j.jtype}, {"atype", j.atype},
                              {"cur_num", progress}, {"total_num", j.total}});
    }
    groups.append(QJsonObject{{"name", g.name}, {"jobs", jobs}});
  }
  return groups;
}

Reply StandinApi::jobs(const Request& r) { return Reply::ok({{"jobgroups", jobGroupsJson(accounts_[r.uid])}}); }

Reply StandinApi::claimJob(const Request& r) {
  qint64 id = 0;
  const JobDef* j = parseId(r.args.value(0), &id) ? content_.job(id) : nullptr;
  if (!j) return notFound("没有这个任务", "unknown task id");
  Account& a = accounts_[r.uid];
  if (a.claims.contains(claimKey(*j))) return conflict(2, "奖励已经领取过了", "task reward already claimed");
  if (jobProgress(a, *j) < j->total) return conflict(1, "任务还没有完成", "task not done yet");
  a.claims.insert(claimKey(*j));
  switch (j->btype) {
    case 1: a.exp += j->bnum; break;
    case 2: a.hp += j->bnum; break;
    case 21: a.cards[1] += j->bnum; break;
    case 23: a.cards[3] += j->bnum; break;
    default: a.points += j->bnum; break;
  }
  return Reply::ok({{"btype", j->btype}, {"bnum", j->bnum}, {"points", a.points}}, "领取成功");
}

Reply StandinApi::rankBoard(const Request& r) {
  const Account& a = accounts_[r.uid];
  if (levelForExp(a.exp) < kRankBoardLevel) {
    return conflict(1, QString("排行榜将在%1级开通").arg(kRankBoardLevel), "rank board opens at level 10");
  }
  const QList<QJsonObject> all = rankEntries();
  int mine = 0;
  for (const QJsonObject& e : all) {
    if (e.value("uid").toInteger() == a.uid) mine = e.value("curRank").toInt();
  }
  constexpr int kTop = 10;
  QJsonArray top, around;
  for (int i = 0; i < all.size() && i < kTop; ++i) top.append(all[i]);
  // Below the top list the board shows two students above and two below.
  if (mine > kTop) {
    for (int rank = mine - 2; rank <= mine + 2; ++rank) {
      if (rank >= 1 && rank <= all.size()) around.append(all[rank - 1]);
    }
  }
  const int bouns = mine <= 3 ? 100 : mine <= 10 ? 50 : mine <= 50 ? 20 : 5;
  QJsonObject reply = content_.rankRules;
  reply.insert("rankid", a.uid);
  reply.insert("bounsPoints", bouns);
  reply.insert("top", top);
  reply.insert("user", around);
  return Reply::ok(reply);
}

Reply StandinApi::agreement(const Request&) {
  Reply r;
  r.contentType = "text/html; charset=utf-8";
  r.body = QByteArrayLiteral(
      "<!DOCTYPE html><html><head><meta charset='UTF-8'><title>知岛课堂用户协议</title></head><body>"
      "<h3>知岛课堂用户协议</h3>"
      "<p>欢迎使用知岛课堂。本页面由本地替身服务提供，仅用于在一台机器上试用应用。</p>"
      "<p>一、你在注册时填写的手机号码只保存在本机替身服务的内存中，服务停止后即被清除。</p>"
      "<p>二、练习记录、金币和道具卡均为示例数据，不具有任何实际价值。</p>"
      "<p>三、请爱护眼睛，每练习半小时休息一会儿。</p>"
      "</body></html>");
  return r;
}

// ---------------------------------------------------------------- the demo student

void StandinApi::seedDemo() {
  const DemoStudent& d = content_.demo;
  Account& a = createAccount(d.mobile, md5Hex(d.password), d.profile);
  a.exp = d.exp;
  a.points = d.points;
  a.usercp = d.usercp;
  demoUid_ = a.uid;
  // The demo student has passed the first run: the first task is claimed.
  for (const JobGroup& g : content_.jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (j.kind == "register") a.claims.insert(claimKey(j));
    }
  }
  // A history to browse: past sessions over the units, one every 26 hours,
  // mostly right, with a time-out now and then.
  QList<const Unit*> units;
  for (const Book& b : content_.books) {
    for (const Unit& u : b.units) units << &u;
  }
  const QDateTime start = now();
  for (int k = 0; k < d.pastSessions && !units.isEmpty(); ++k) {
    const Unit& unit = *units[k % units.size()];
    Session& s = newSession(a, k % 4 == 3 ? 0 : unit.id, pickUnitQuestions(a, unit));
    for (int i = 0; i < s.segments.size(); ++i) {
      Segment& seg = s.segments[i];
      const Question& q = content_.questions[seg.questionId];
      seg.answered = true;
      if ((k + i) % 7 == 0) {
        seg.userAnswers.clear();
      } else if ((k + i) % 4 == 0) {
        seg.userAnswers = QString::number(q.optionId((q.answer + 1) % 4));
      } else {
        seg.userAnswers = QString::number(q.rightOptionId());
        seg.correct = true;
      }
      seg.exp = seg.correct ? kExpRight : (seg.userAnswers.isEmpty() ? 0 : kExpWrong);
      s.correct += seg.correct ? 1 : 0;
    }
    s.created = start.addSecs(-26LL * 3600 * (d.pastSessions - k));
    s.finishedAt = s.created.addSecs(120);
    s.finished = true;
    QJsonArray segments;
    for (const Segment& seg : s.segments) {
      segments.append(QJsonObject{{"id", seg.id}, {"userCorrect", seg.correct ? 1 : 0}, {"exp", seg.exp},
                                  {"userAnswers", seg.userAnswers}});
    }
    s.finishReply = QJsonObject{{"segments", segments},
                                {"bonus", QJsonObject{{"level", levelForExp(a.exp)}, {"lastLevel", levelForExp(a.exp)},
                                                      {"features", QJsonArray{}}}}};
    a.history << s.id;
  }
  a.unitRounds.clear();
}

}  // namespace standin
