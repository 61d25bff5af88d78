#include "AccountsArea.h"

#include "ImArea.h"
#include "UploadArea.h"
#include "platform/core/Characters.h"

#include <QNetworkCookie>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace standin {

using namespace util;

namespace {
constexpr qint64 kSmsValidMs = 10 * 60 * 1000;
constexpr int kSmsCountdownSeconds = 60;

QString bearerToken(const Request& r) {
  const QByteArray auth = r.header("authorization");
  return auth.startsWith("Token ") ? QString::fromUtf8(auth.mid(6)).trimmed() : QString();
}

constexpr qint64 kHourMs = 60 * 60 * 1000;

// What is noted of a mobile's SMS codes for the limits (accounts_sms_events.kind).
enum SmsEvent { kCodeSent = 0, kWrongTry = 1 };

QString accountsPendingCode(World& w, const QString& mobile, const QString& c) {
  return w.value("SELECT code FROM accounts_sms_codes WHERE mobile = ? AND c = ? AND expires_ms >= ?",
                 {mobile, c, w.nowMs()})
      .toString();
}

// How long until `mobile` has fewer than `cap` events of `kind` within the
// last hour; 0 when it has fewer now.
qint64 hourlyCapWait(World& w, const QString& mobile, SmsEvent kind, int cap) {
  const qint64 now = w.nowMs();
  const QVariant capth = w.value("SELECT at_ms FROM accounts_sms_events WHERE mobile = ? AND kind = ? AND at_ms > ? "
                                 "ORDER BY at_ms DESC LIMIT 1 OFFSET ?",
                                 {mobile, int(kind), now - kHourMs, cap - 1});
  return capth.isValid() ? std::max<qint64>(1, capth.toLongLong() + kHourMs - now) : 0;
}

void noteSmsEvent(World& w, const QString& mobile, const QString& c, SmsEvent kind) {
  const qint64 now = w.nowMs();
  w.exec("DELETE FROM accounts_sms_events WHERE at_ms <= ?", {now - kHourMs});
  w.exec("INSERT INTO accounts_sms_events (mobile, c, kind, at_ms) VALUES (?, ?, ?, ?)", {mobile, c, int(kind), now});
}

// An e-mail names its account at sign-in, so it must look like one (which no
// mobile number does) and be no other account's e-mail, mobile or user name.
std::optional<Reply> emailRefusal(World& w, const QString& email, qint64 uid) {
  static const QRegularExpression shape("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$");
  if (!shape.match(email).hasMatch()) return Reply::json(QJsonObject{{"code", 1}, {"msg", "邮箱格式不正确"}});
  if (w.otherStudentNamed(email, uid)) return Reply::json(QJsonObject{{"code", 1}, {"msg", "该邮箱已被其他账号使用"}});
  return std::nullopt;
}

// The device a signed body names: its device record's "deviceid" (unsigned,
// as the whole record is). Empty, an unknown device, for a body without one
// and for an id no device has alone: the zero id that a phone limiting ad
// tracking gives every application. An id is a UUID's text; a longer one, or
// one holding NUL, is not kept.
QString deviceOf(const QJsonObject& body) {
  const QJsonValue id = body.value("device").toObject().value("deviceid");
  const QString text = id.isString() ? id.toString().trimmed() : QString();
  static const QRegularExpression shared("^[0-]*$");
  if (text.size() > 100 || hasNul(text) || shared.match(text).hasMatch()) return {};
  return text;
}

// Whole minutes (or seconds, under one) to wait, as a student reads them.
QString waitText(qint64 ms) {
  if (ms < 60 * 1000) return QString("%1秒").arg((ms + 999) / 1000);
  return QString("%1分钟").arg((ms + 60 * 1000 - 1) / (60 * 1000));
}
}  // namespace

QStringList AccountsArea::tables() const {
  return {
      // The SMS code pending for a mobile and a purpose ("c": 1 registration,
      // 2 password reset, 4 other), with the wrong tries made against it.
      "CREATE TABLE IF NOT EXISTS accounts_sms_codes (mobile TEXT NOT NULL, c TEXT NOT NULL, code TEXT NOT NULL, "
      "expires_ms INTEGER NOT NULL, wrong_tries INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (mobile, c))",
      // The codes sent to each mobile and the wrong tries made against them
      // in the last hour (SmsEvent), for the limits on both.
      "CREATE TABLE IF NOT EXISTS accounts_sms_events (mobile TEXT NOT NULL, c TEXT NOT NULL, kind INTEGER NOT NULL, "
      "at_ms INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS accounts_sms_events_by_mobile ON accounts_sms_events (mobile, kind, at_ms)",
      "CREATE INDEX IF NOT EXISTS accounts_sms_events_by_age ON accounts_sms_events (at_ms)",
      // Wrong passwords for an account from one of its remembered devices, or
      // (device "") from every other device together: the count since
      // first_ms, the lock in force until locked_until_ms, and how many locks
      // came one after another.
      "CREATE TABLE IF NOT EXISTS accounts_signin_holds (uid INTEGER NOT NULL, device TEXT NOT NULL, "
      "failures INTEGER NOT NULL, first_ms INTEGER NOT NULL, locked_until_ms INTEGER NOT NULL, locks INTEGER NOT NULL, "
      "PRIMARY KEY (uid, device))",
      // A state from before devices were told apart kept one count per
      // account. It becomes the count of the devices the account has not used
      // (no device was remembered then), whole: the lock in force, the wrong
      // passwords counted so far and how many locks came one after another.
      // On a newer state the old table is made empty and goes at once.
      "CREATE TABLE IF NOT EXISTS accounts_signin_failures (uid INTEGER PRIMARY KEY, failures INTEGER NOT NULL, "
      "first_ms INTEGER NOT NULL, locked_until_ms INTEGER NOT NULL, locks INTEGER NOT NULL)",
      "INSERT OR IGNORE INTO accounts_signin_holds (uid, device, failures, first_ms, locked_until_ms, locks) "
      "SELECT uid, '', failures, first_ms, locked_until_ms, locks FROM accounts_signin_failures",
      "DROP TABLE IF EXISTS accounts_signin_failures",
      // The devices remembered for an account (kRememberedDevices at most),
      // in the order of their last sign-in, registration or reset (seq).
      "CREATE TABLE IF NOT EXISTS accounts_devices (uid INTEGER NOT NULL, device TEXT NOT NULL, seq INTEGER NOT NULL, "
      "PRIMARY KEY (uid, device))",
      "CREATE INDEX IF NOT EXISTS accounts_devices_by_age ON accounts_devices (uid, seq)",
  };
}

void AccountsArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (AccountsArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/auth/verifymobile", A::Open, bind(&AccountsArea::verifyMobile));
  routes.add("POST", kApiBase + "/auth/forgetpassword/mobile", A::Open, bind(&AccountsArea::forgetPassword));
  routes.add("POST", kApiBase + "/auth", A::Open, bind(&AccountsArea::login));
  routes.add("DELETE", kApiBase + "/auth", A::Open, bind(&AccountsArea::logout));
  routes.add("POST", kApiBase + "/users", A::Open, bind(&AccountsArea::registerStudent));
  routes.add("GET", kApiBase + "/grades", A::Student, bind(&AccountsArea::grades));
  routes.add("GET", kApiBase + "/users/*", A::Student, bind(&AccountsArea::getProfile));
  routes.add("PUT", kApiBase + "/users/*", A::Student, bind(&AccountsArea::putProfile));
  routes.add("GET", "/agreement.html", A::Open, bind(&AccountsArea::agreement));
}

QString AccountsArea::pendingSmsCode(const QString& mobile, const QString& c) {
  return accountsPendingCode(w, mobile, c);
}

std::optional<Reply> AccountsArea::spendSmsCode(World& w, const QString& mobile, const QString& c,
                                                const QString& given) {
  // Too many wrong tries for the mobile: no code of it is taken, the right one neither.
  if (const qint64 wait = hourlyCapWait(w, mobile, kWrongTry, kSmsWrongPerHour)) {
    w.exec("DELETE FROM accounts_sms_codes WHERE mobile = ?", {mobile});
    return Reply::error(400, 4, "验证码错误次数过多，请" + waitText(wait) + "后再获取验证码",
                        "too many wrong verification codes for this mobile");
  }
  const QString pending = accountsPendingCode(w, mobile, c);
  if (!pending.isEmpty() && pending == given) {
    w.exec("DELETE FROM accounts_sms_codes WHERE mobile = ? AND c = ?", {mobile, c});
    // The wrong tries before the right code were the student's own slips.
    w.exec("DELETE FROM accounts_sms_events WHERE mobile = ? AND kind = ?", {mobile, int(kWrongTry)});
    return std::nullopt;
  }
  if (pending.isEmpty()) return Reply::error(400, 4, "验证码错误", "verification code is wrong or expired");
  // Wrong tries count against the code and against the mobile, whatever code
  // is asked for next: four-digit codes must not be guessed.
  noteSmsEvent(w, mobile, c, kWrongTry);
  w.exec("UPDATE accounts_sms_codes SET wrong_tries = wrong_tries + 1 WHERE mobile = ? AND c = ?", {mobile, c});
  const int tries = w.value("SELECT wrong_tries FROM accounts_sms_codes WHERE mobile = ? AND c = ?", {mobile, c}).toInt();
  if (const qint64 wait = hourlyCapWait(w, mobile, kWrongTry, kSmsWrongPerHour)) {
    w.exec("DELETE FROM accounts_sms_codes WHERE mobile = ?", {mobile});
    w.log(QString("SMS codes for %1 void after too many wrong tries").arg(masked(mobile)));
    return Reply::error(400, 4, "验证码错误次数过多，请" + waitText(wait) + "后再获取验证码",
                        "too many wrong verification codes for this mobile");
  }
  if (tries < kSmsTries) return Reply::error(400, 4, "验证码错误", "verification code is wrong");
  w.exec("DELETE FROM accounts_sms_codes WHERE mobile = ? AND c = ?", {mobile, c});
  w.log(QString("SMS code for %1 (c=%2) void after %3 wrong tries").arg(masked(mobile), c).arg(tries));
  return Reply::error(400, 4, "验证码错误次数过多，请重新获取验证码", "verification code void after too many wrong tries");
}

QJsonObject AccountsArea::signInReply(qint64 uid, const QString& token, const QString& msg) {
  const QJsonObject user = w.profileOf(uid);
  return QJsonObject{{"code", 0},
                     {"msg", msg},
                     {"token", token},
                     {"realname", user.value("realname").toString()},
                     {"user", user},
                     {"im", QJsonObject{{"accid", "kmim" + QString::number(uid)}, {"acctoken", w.acctoken(uid)}}}};
}

Reply AccountsArea::verifyMobile(const Request& r) {
  const QString mobile = r.queryValue("mobile"), c = r.queryValue("c"), sig = r.queryValue("signature");
  if (mobile.isEmpty() || c.isEmpty() || sig.isEmpty()) return badRequest("mobile, c and signature are required");
  if (c != "1" && c != "2" && c != "4") return badRequest("c must be 1, 2 or 4");
  const SignatureCheck check = w.verifyQuery(sig, {{"mobile", mobile}, {"c", c}, {"b", "v"}});
  if (!check.ok) return badSignature(check.reason);
  if (!isMobile(mobile)) return Reply::json(QJsonObject{{"code", 3}, {"msg", "非法手机号码"}});
  const bool known = w.studentByMobile(mobile) != 0;
  if (c == "1" && known) return Reply::json(QJsonObject{{"code", 1}, {"msg", "该手机已被使用"}});
  if (c == "2" && !known) return Reply::json(QJsonObject{{"code", 3}, {"msg", "手机号码不存在"}});

  // The limits answer with code 2, which every SMS screen shows as a failure
  // to send ("获取验证码失败", "短信发送失败"); "msg" says how long to wait.
  // Each wait ends by itself within the hour, so that nobody can keep a
  // classmate from registering or recovering for longer.
  auto refuse = [](const QString& msg, const QString& detail) {
    return Reply::json(QJsonObject{{"code", 2}, {"msg", msg}, {"detail", detail}});
  };
  const qint64 now = w.nowMs();
  const QVariant last = w.value("SELECT at_ms FROM accounts_sms_events WHERE mobile = ? AND kind = ? AND c = ? "
                                "AND at_ms > ? ORDER BY at_ms DESC LIMIT 1",
                                {mobile, int(kCodeSent), c, now - kSmsIntervalSeconds * 1000});
  if (last.isValid()) {
    return refuse("获取验证码太频繁，请" + waitText(last.toLongLong() + kSmsIntervalSeconds * 1000 - now) + "后再试",
                  "one code per mobile and purpose a minute");
  }
  if (const qint64 wait = hourlyCapWait(w, mobile, kCodeSent, kSmsPerHour)) {
    return refuse("获取验证码次数过多，请" + waitText(wait) + "后再试", "too many codes for this mobile within an hour");
  }
  if (const qint64 wait = hourlyCapWait(w, mobile, kWrongTry, kSmsWrongPerHour)) {
    return refuse("验证码错误次数过多，请" + waitText(wait) + "后再试", "too many wrong codes for this mobile within an hour");
  }
  const QString code = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
  // A new request replaces the code sent before for the same purpose; its
  // wrong tries stay counted against the mobile (accounts_sms_events).
  w.exec("INSERT OR REPLACE INTO accounts_sms_codes (mobile, c, code, expires_ms, wrong_tries) VALUES (?, ?, ?, ?, 0)",
         {mobile, c, code, now + kSmsValidMs});
  noteSmsEvent(w, mobile, c, kCodeSent);
  // The log is where a student trying the stand-in reads the code.
  w.log(QString("SMS code for %1 (c=%2): %3").arg(masked(mobile), c, code));
  Reply reply = Reply::ok({{"valid_seconds", kSmsCountdownSeconds}}, "验证码已发送");
  if (w.revealsSmsCodes()) reply.headers.append({QByteArray("X-Debug-Code"), code.toLatin1()});
  return reply;
}

Reply AccountsArea::registerStudent(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (auto bad = w.checkBodySignature(body, "r")) return *bad;
  const QString mobile = body.value("username").toString();
  const QString password = body.value("password").toString();
  const QString code = body.value("verifycode").toString();
  if (!isMobile(mobile)) return badRequest("username must be an 11-digit mobile number", "手机号码格式不正确");
  if (!isMd5Hex(password)) return badRequest("password must be 32 lower-case hex digits", "密码格式不正确");
  if (w.studentByMobile(mobile)) return conflict(2, "用户已存在，请直接登录", "mobile already registered");
  if (auto bad = spendSmsCode(w, mobile, "1", code)) return *bad;
  const qint64 uid = w.createStudent(mobile, password, {});
  rememberDevice(uid, deviceOf(body));
  const QString token = w.newSessionToken(uid);
  w.log(QString("registered student %1 (%2)").arg(uid).arg(masked(mobile)));
  Reply reply = Reply::json(signInReply(uid, token, "注册成功"));
  reply.headers.append({QByteArray("Set-Cookie"), "sessionid=" + token.toLatin1() + "; Path=/; HttpOnly"});
  return reply;
}

Reply AccountsArea::login(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (auto bad = w.checkBodySignature(body, "l")) return *bad;
  const QString username = body.value("username").toString();
  const QString password = body.value("password").toString();
  if (username.isEmpty() || password.isEmpty()) return badRequest("username and password are required");
  const qint64 uid = w.studentByUsername(username);
  // A device the student has used here answers for its own wrong passwords
  // only; every other device shares one count for the account, so a
  // classmate's guesses hold back no device of the student's.
  const QString device = deviceOf(body);
  const QString holder = uid && isRemembered(uid, device) ? device : QString();
  if (uid) {
    if (auto locked = signInLocked(uid, holder)) return *locked;
  }
  if (!uid || w.passwordMd5(uid) != password) {
    if (uid) noteWrongPassword(uid, holder);
    return Reply::error(400, 1, "用户名或密码错误", "no account with that user name and password");
  }
  // The sign-in clears its own count only: a remembered device's success says
  // nothing of the guesses made elsewhere.
  w.exec("DELETE FROM accounts_signin_holds WHERE uid = ? AND device = ?", {uid, holder});
  rememberDevice(uid, device);
  // One device at a time: signing in ends the sessions of other devices, which
  // then meet "forbidden" and the signed-in-elsewhere notice, and their
  // messaging, which the new messaging token in the reply opens again here.
  w.endSessionsOf(uid);
  endMessaging(uid);
  const QString token = w.newSessionToken(uid);
  w.log(QString("student %1 signed in").arg(uid));
  Reply reply = Reply::json(signInReply(uid, token, "登录成功"));
  reply.headers.append({QByteArray("Set-Cookie"), "sessionid=" + token.toLatin1() + "; Path=/; HttpOnly"});
  return reply;
}

bool AccountsArea::isRemembered(qint64 uid, const QString& device) {
  return !device.isEmpty() && w.value("SELECT 1 FROM accounts_devices WHERE uid = ? AND device = ?", {uid, device}).isValid();
}

void AccountsArea::rememberDevice(qint64 uid, const QString& device) {
  if (device.isEmpty()) return;
  w.exec("INSERT OR REPLACE INTO accounts_devices (uid, device, seq) VALUES (?, ?, ?)",
         {uid, device, w.nextId("accounts_devices", 1)});
  const QVariant oldest = w.value("SELECT seq FROM accounts_devices WHERE uid = ? ORDER BY seq DESC LIMIT 1 OFFSET ?",
                                  {uid, kRememberedDevices - 1});
  if (oldest.isValid()) forgetDevicesBefore(uid, oldest.toLongLong());
}

void AccountsArea::forgetDevicesBefore(qint64 uid, qint64 seq) {
  // A forgotten device's own count goes with it: it is one of the others now.
  w.exec("DELETE FROM accounts_signin_holds WHERE uid = ? AND device IN "
         "(SELECT device FROM accounts_devices WHERE uid = ? AND seq < ?)",
         {uid, uid, seq});
  w.exec("DELETE FROM accounts_devices WHERE uid = ? AND seq < ?", {uid, seq});
}

std::optional<Reply> AccountsArea::signInLocked(qint64 uid, const QString& device) {
  const qint64 until =
      w.value("SELECT locked_until_ms FROM accounts_signin_holds WHERE uid = ? AND device = ?", {uid, device}, 0).toLongLong();
  const qint64 now = w.nowMs();
  if (until <= now) return std::nullopt;
  // Answered at once, the password unchecked: the stand-in serves one request
  // at a time and must not wait here for anyone.
  Reply reply = Reply::error(429, 429, "密码错误次数过多，请" + waitText(until - now) + "后再试",
                             "too many wrong passwords for this account");
  reply.headers.append({QByteArray("Retry-After"), QByteArray::number((until - now + 999) / 1000)});
  return reply;
}

void AccountsArea::noteWrongPassword(qint64 uid, const QString& device) {
  const qint64 now = w.nowMs();
  QSqlQuery q = w.exec("SELECT failures, first_ms, locked_until_ms, locks FROM accounts_signin_holds WHERE uid = ? AND device = ?",
                       {uid, device});
  int failures = 0, locks = 0;
  qint64 first = now, lockedUntil = 0;
  if (q.next()) {
    failures = q.value(0).toInt();
    first = q.value(1).toLongLong();
    lockedUntil = q.value(2).toLongLong();
    locks = q.value(3).toInt();
  }
  q.finish();
  // A count starts at its own first wrong password: one begun after a hold
  // (no failures yet) must not be timed from the hold, or the window would
  // already be spent when it begins and five quick guesses would count four.
  if (failures == 0 || now - first > kSignInCountMs) {
    failures = 0;
    first = now;
  }
  if (locks > 0 && now - lockedUntil > kHourMs) locks = 0;  // an hour without a lock forgets the earlier ones
  if (++failures >= kSignInTries) {
    lockedUntil = now + std::min(kSignInLockMaxMs, kSignInLockMs << std::min(locks, 10));
    ++locks;
    failures = 0;
    first = now;
    w.log(QString("student %1 may not sign in for a while from %2 after %3 wrong passwords")
              .arg(uid)
              .arg(device.isEmpty() ? QStringLiteral("devices it has not used") : QStringLiteral("one of its devices"))
              .arg(kSignInTries));
  }
  w.exec("INSERT OR REPLACE INTO accounts_signin_holds (uid, device, failures, first_ms, locked_until_ms, locks) "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {uid, device, failures, first, lockedUntil, locks});
}

void AccountsArea::endMessaging(qint64 uid) {
  ImArea::endSessionsOf(w, uid);
  w.renewAcctoken(uid);
}

Reply AccountsArea::logout(const Request& r) {
  // The application's logout sends no token header; the session cookie set at
  // sign-in names the session then.
  QString token = bearerToken(r);
  if (token.isEmpty() || !w.tokenOwner(token)) {
    for (const QNetworkCookie& c : QNetworkCookie::parseCookies(r.header("cookie").replace(";", "\n"))) {
      if (c.name() == "sessionid") token = QString::fromUtf8(c.value());
    }
  }
  // Only the owner of a live session ends the student's messaging: a device
  // signed out by a sign-in elsewhere leaves the new device's alone.
  if (const qint64 uid = w.tokenOwner(token)) {
    w.endToken(token);
    endMessaging(uid);
    w.log("a session ended by logout");
  }
  Reply reply = Reply::ok({}, "已退出登录");
  reply.headers.append({QByteArray("Set-Cookie"), QByteArray("sessionid=; Path=/; Max-Age=0")});
  return reply;
}

Reply AccountsArea::forgetPassword(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  const QJsonValue mobileV = body.value("mobile"), passwordV = body.value("password"), codeV = body.value("verifycode");
  if (!mobileV.isString() || !passwordV.isString() || !codeV.isString()) {
    return badRequest("mobile, password and verifycode are required texts");
  }
  if (!isMd5Hex(passwordV.toString())) return badRequest("password must be 32 lower-case hex digits", "密码格式不正确");
  // The mobile's own account only: the code went to that mobile.
  const qint64 uid = w.studentByMobile(mobileV.toString());
  if (!uid) return notFound("手机号码不存在", "no account with that mobile");
  if (auto bad = spendSmsCode(w, mobileV.toString(), "2", codeV.toString())) return *bad;
  w.setPasswordMd5(uid, passwordV.toString());
  // A reset password signs every device and messaging session out, and lifts
  // the locks that wrong passwords put on signing in. Of the devices it
  // remembers only the one that reset it stays (the application's reset
  // names none: then none stays).
  w.endSessionsOf(uid);
  endMessaging(uid);
  w.exec("DELETE FROM accounts_signin_holds WHERE uid = ?", {uid});
  w.exec("DELETE FROM accounts_devices WHERE uid = ?", {uid});
  rememberDevice(uid, deviceOf(body));
  w.log(QString("student %1 reset the password").arg(uid));
  return Reply::ok({}, "修改成功");
}

Reply AccountsArea::getProfile(const Request& r) {
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's record is served");
  return Reply::ok(w.profileOf(r.uid));
}

Reply AccountsArea::putProfile(const Request& r) {
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's record can change");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (body.isEmpty()) return badRequest("nothing to change");

  if (body.contains("password") || body.contains("oldpassword")) {
    const QJsonValue oldV = body.value("oldpassword"), newV = body.value("password");
    if (!oldV.isString() || !newV.isString() || !isMd5Hex(oldV.toString()) || !isMd5Hex(newV.toString()) ||
        body.size() != 2) {
      return badRequest("a password change carries oldpassword and password, each 32 lower-case hex digits");
    }
    // Shown to the student as a hint, so it is a reply and not a refusal.
    if (oldV.toString() != w.passwordMd5(r.uid)) return Reply::json(QJsonObject{{"code", 1}, {"msg", "旧密码不正确"}});
    w.setPasswordMd5(r.uid, newV.toString());
    w.log(QString("student %1 changed the password").arg(r.uid));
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
      {"mobilenumber", false, 1, 20, "手机号码格式不正确"},
  };
  // A bound QQ or mobile number cannot be changed afterwards.
  static const char* const kBoundOnce[] = {"qq", "mobilenumber"};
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
      const bool valid = it.key() == "grade" ? w.content().hasGrade(v) : (v >= rule->min && v <= rule->max);
      if (!valid) return Reply::json(QJsonObject{{"code", 1}, {"msg", rule->refusal}});
      changes.insert(it.key(), v);
    } else {
      if (!it.value().isString()) return badRequest("field \"" + it.key() + "\" must be a text");
      const QString text = it.value().toString().trimmed();
      if (hasNul(text)) return Reply::json(QJsonObject{{"code", 1}, {"msg", "内容含有无效字符"}});
      // An avatar is a picture the student uploaded (or the one it has already).
      if (it.key() == "avatar" && text != w.profileFields(r.uid).value("avatar").toString() &&
          !UploadArea::isOwnPicture(w, r.uid, text)) {
        return Reply::json(QJsonObject{{"code", 1}, {"msg", rule->refusal}});
      }
      // Lengths in characters as the application counts them: an emoji
      // sequence is one.
      const int length = platform::Characters::count(text);
      if (length < rule->min || length > rule->max) return Reply::json(QJsonObject{{"code", 1}, {"msg", rule->refusal}});
      if (it.key() == QLatin1String("email") && !text.isEmpty()) {
        if (auto refused = emailRefusal(w, text, r.uid)) return *refused;
      }
      for (const char* once : kBoundOnce) {
        if (it.key() != QLatin1String(once)) continue;
        const QString bound = w.profileFields(r.uid).value(once).toString();
        if (!bound.isEmpty() && bound != text)
          return Reply::json(QJsonObject{{"code", 1}, {"msg", "已经绑定过了，不能修改哦"}});
      }
      changes.insert(it.key(), text);
    }
  }
  changes.insert("modificationdate", timeText(w.now()));
  w.updateProfile(r.uid, changes);
  return Reply::ok({}, "保存成功");
}

Reply AccountsArea::grades(const Request&) { return Reply::ok({{"grades", w.content().grades}}); }

Reply AccountsArea::agreement(const Request&) {
  Reply r;
  r.contentType = "text/html; charset=utf-8";
  r.body = QByteArrayLiteral(
      "<!DOCTYPE html><html><head><meta charset='UTF-8'><title>知岛课堂用户协议</title></head><body>"
      "<h3>知岛课堂用户协议</h3>"
      "<p>欢迎使用知岛课堂。本页面由本地替身服务提供，仅用于在一台机器上试用应用。</p>"
      "<p>一、你在注册时填写的手机号码只保存在本机替身服务的数据文件夹中，不会发送到任何其他地方。</p>"
      "<p>二、练习记录、金币和道具卡均为示例数据，不具有任何实际价值。</p>"
      "<p>三、请爱护眼睛，每练习半小时休息一会儿。</p>"
      "</body></html>");
  return r;
}

}  // namespace standin
