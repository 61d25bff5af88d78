/*
 * Turns a sign-in reply into session state. accept checks the reply and either shows a refusal or
 * calls store. store copies the user fields through kUserFields and sets the token. It then logs
 * in to the instant-messaging service when the reply carries an account, and saves the record. The
 * field table pairs each key with a UserInfo setter and says whether the value goes in as received
 * or as its text.
 */
#include "account/SignInReply.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/IMClient.h"
#include "session/ServiceReply.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <functional>

using platform::Value;

namespace {

using Setter = void (UserInfo::*)(const Value&);

// Text passes the value's text() to the setter; Unchanged passes the Value as received.
enum class Form { Unchanged, Text };

struct FieldRule {
  const char* key;
  Setter setter;
  Form form;
};

// The reply's "user" keys and how each reaches the session record.
const FieldRule kUserFields[] = {
    {"avatar", &UserInfo::setAvatar, Form::Unchanged},
    {"gender", &UserInfo::setGender, Form::Text},
    {"grade", &UserInfo::setGrade, Form::Text},
    {"username", &UserInfo::setUsername, Form::Unchanged},
    {"achievement", &UserInfo::setAchievement, Form::Text},
    {"astype", &UserInfo::setAstype, Form::Text},
    {"birthdate", &UserInfo::setBirthdate, Form::Unchanged},
    {"city", &UserInfo::setCity, Form::Unchanged},
    {"creationdate", &UserInfo::setCreationdate, Form::Unchanged},
    {"email", &UserInfo::setEmail, Form::Unchanged},
    {"groupid", &UserInfo::setGroupid, Form::Text},
    {"mobilenumber", &UserInfo::setMobilenumber, Form::Unchanged},
    {"modificationdate", &UserInfo::setModificationdate, Form::Unchanged},
    {"nceetime", &UserInfo::setNceetime, Form::Unchanged},
    {"province", &UserInfo::setProvince, Form::Unchanged},
    {"qq", &UserInfo::setQq, Form::Unchanged},
    {"school", &UserInfo::setSchool, Form::Unchanged},
    {"serverid", &UserInfo::setServerid, Form::Text},
    {"signature", &UserInfo::setSignature, Form::Unchanged},
    {"teachmaterial", &UserInfo::setTeachmaterial, Form::Text},
    {"tendency", &UserInfo::setTendency, Form::Text},
    {"level", &UserInfo::setLevel, Form::Text},
};

}  // namespace

bool SignInReply::isSignIn(const Value& reply) { return ServiceReply::isSignIn(reply); }

QString SignInReply::usertypeName(const QString& code) {
  if (code == QLatin1String("0")) return QStringLiteral("普通用户");
  if (code == QLatin1String("1")) return QStringLiteral("会员");
  if (code == QLatin1String("2")) return QStringLiteral("VIP");
  if (code == QLatin1String("3")) return QStringLiteral("内部员工");
  return QString();
}

void SignInReply::applyUserFields(const Value& reply) {
  UserInfo& info = UserInfo::shareUserInfo();
  const Value& user = reply["user"];
  for (const FieldRule& rule : kUserFields) {
    const Value& v = user[rule.key];
    // Each key has three outcomes: null keeps the old value, absent clears it with an empty Value,
    // and anything else is written. Example: a "user" map without "qq" clears the stored qq.
    if (v.isNull()) continue;  // null leaves the field as it was
    if (v.isAbsent()) {
      (info.*rule.setter)(Value());
      continue;
    }
    if (rule.form == Form::Text)
      (info.*rule.setter)(Value(v.text()));
    else
      (info.*rule.setter)(v);
  }

  const Value& usertype = user["usertype"];
  const QString name = usertypeName(usertype.text());
  // An unknown or missing usertype code leaves the stored name untouched.
  if (!name.isNull()) info.setUsertype(name);

  const Value& uid = user["uid"];
  if (!uid.isNothing()) info.setUid(uid.text());

  const Value& realname = reply["realname"];
  if (!realname.isNull()) {
    const QString text = realname.text();
    // An empty realname is replaced by a fixed placeholder; only a null one leaves the stored name
    // as it was.
    info.setRealname(text.isEmpty() ? QStringLiteral("没有名字") : text);
  }
}

void SignInReply::store(const Value& reply) {
  UserInfo& info = UserInfo::shareUserInfo();
  applyUserFields(reply);
  // The token is set after the user fields and before saveData, so one save holds both.
  info.setToken(reply["token"].text());

  const Value& im = reply["im"];
  const QString accid = im["accid"].text();
  const QString acctoken = im["acctoken"].text();
  // Both credentials must be non-empty; one alone counts as no account.
  if (!accid.isEmpty() && !acctoken.isEmpty()) {
    info.setAccid(accid);
    info.setAcctoken(acctoken);
    auto& client = services::IMClient::shared();
    // The login's result arrives through this callback; an error is only logged and does not undo
    // the sign-in.
    client.login(accid, acctoken, [](const QString& error) {
      if (!error.isEmpty()) platform::log(QStringLiteral("IM 登录error : %1").arg(error));
    });
    platform::log(QStringLiteral("userID:%1").arg(client.currentAccount()));
  } else {
    // Without an instant-messaging account in the reply, none of an earlier
    // student may stay behind; the study tab then only skips that login.
    info.setAccid(Value());
    info.setAcctoken(Value());
  }
  // Saved last, so the record holds the fields, token and instant-messaging account together.
  info.saveData();
}

QString SignInReply::refusalMessage(const Value& reply, const QString& fallback) {
  // Only a refusal's own words are shown: a reply that says it succeeded (or
  // says nothing readable) yet signs nobody in would announce a success that
  // did not happen.
  const Value& code = reply["code"];
  // Example: a code of 0, "0", "" or a missing code is no refusal and gives the fallback; 3 or "3"
  // gives "msg" when it is non-empty.
  const bool refusal = (code.isNumber() && code.doubleValue() != 0) ||
                       (code.isText() && !code.text().isEmpty() && code.text() != QLatin1String("0"));
  if (!refusal) return fallback;
  const QString msg = reply["msg"].text();
  return msg.isEmpty() ? fallback : msg;
}

bool SignInReply::accept(ui::ViewController& screen, const Value& reply, const QString& fallback, const QString& show) {
  if (!isSignIn(reply)) {
    Alert::showHintMessageView(screen, refusalMessage(reply, fallback));
    return false;
  }
  store(reply);
  auto& defaults = platform::UserDefaults::standard();
  // The value is `show`, stored under the key "show" and then flushed.
  defaults.setObject(show, QStringLiteral("show"));
  defaults.synchronize();
  return true;
}
