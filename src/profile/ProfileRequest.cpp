/*
 * Reads and writes the signed-in student's record on the service and mirrors it into the shared
 * UserInfo session record. A table of 23 reply keys, each paired with a UserInfo setter and a
 * storage form, drives both the whole-profile store and the one-field store. putField sends a PUT
 * with one key; reloadProfile GETs the record back and stores it, and keeps the accepted value
 * when the reload fails or lacks the key. Both requests hold the screen only weakly and send
 * network errors through handleFailure.
 */
#include "profile/ProfileRequest.h"

#include "platform/core/Log.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <array>

using platform::Value;

namespace {

// How a reply value is stored: Code fields become trimmed decimal text, Value fields keep a text
// or number as given.
enum class Form { Code, Value };

// One row of kFields: the reply key, the UserInfo setter called through a pointer to member, and
// the storage form.
struct Field {
  const char* key;
  void (UserInfo::*setter)(const Value&);
  Form form;
};

// The fields a profile reply fills, in the order they are stored.
const std::array<Field, 23> kFields = {{
    {"achievement", &UserInfo::setAchievement, Form::Code},
    {"astype", &UserInfo::setAstype, Form::Code},
    {"avatar", &UserInfo::setAvatar, Form::Value},
    {"birthdate", &UserInfo::setBirthdate, Form::Value},
    {"city", &UserInfo::setCity, Form::Value},
    {"creationdate", &UserInfo::setCreationdate, Form::Value},
    {"email", &UserInfo::setEmail, Form::Value},
    {"gender", &UserInfo::setGender, Form::Code},
    {"grade", &UserInfo::setGrade, Form::Code},
    {"groupid", &UserInfo::setGroupid, Form::Code},
    {"mobilenumber", &UserInfo::setMobilenumber, Form::Value},
    {"modificationdate", &UserInfo::setModificationdate, Form::Value},
    {"nceetime", &UserInfo::setNceetime, Form::Value},
    {"province", &UserInfo::setProvince, Form::Value},
    {"qq", &UserInfo::setQq, Form::Value},
    {"realname", &UserInfo::setRealname, Form::Value},
    {"school", &UserInfo::setSchool, Form::Value},
    {"serverid", &UserInfo::setServerid, Form::Code},
    {"signature", &UserInfo::setSignature, Form::Value},
    {"teachmaterial", &UserInfo::setTeachmaterial, Form::Code},
    {"tendency", &UserInfo::setTendency, Form::Code},
    {"username", &UserInfo::setUsername, Form::Value},
    {"usertype", &UserInfo::setUsertype, Form::Code},
}};

// A linear search over the 23 rows. An unknown key gives nullptr, and storeField then stores
// nothing.
const Field* fieldNamed(const QString& key) {
  for (const Field& f : kFields)
    if (key == QLatin1String(f.key)) return &f;
  return nullptr;
}

// What goes into the session record for one reply value. A coded field is
// kept as its decimal text (a number 7 or 7.0 and a text "7" alike); text
// fields keep a text or a number; anything else (null, a list, a map) is
// stored as nothing.
Value storedForm(const Value& v, Form form) {
  if (form == Form::Code) {
    if (v.isNumber()) return Value(v.text());
    // A text is trimmed, so " 7 " is stored as "7". A text of only blanks counts as missing and is
    // stored as nothing.
    if (v.isText() && !v.text().trimmed().isEmpty()) return Value(v.text().trimmed());
    return Value();
  }
  if (v.isText() || v.isNumber()) return v;
  return Value();
}

// A reply that is a profile: a JSON object that is no refusal (no "code"
// other than 0) and holds at least one field of the record.
bool isProfile(const Value& reply) {
  if (!reply.isMap()) return false;
  // A reply with no "code" key passes this test. A reply that has one is a profile only when
  // isAccepted accepts it.
  if (reply.contains(QStringLiteral("code")) && !ProfileRequest::isAccepted(reply)) return false;
  // One known key is enough. Keys outside kFields are ignored.
  for (const Field& f : kFields)
    if (reply.contains(QLatin1String(f.key))) return true;
  return false;
}

}  // namespace

// RequestSession::userPath() gives a null text when no user id is stored. The null is passed on
// unchanged, so callers can test isNull before sending.
QString ProfileRequest::userUrl() {
  const QString path = RequestSession::userPath();
  return path.isNull() ? QString() : api(path);
}

bool ProfileRequest::isAccepted(const Value& reply) { return ServiceReply::succeeded(reply); }

void ProfileRequest::handleFailure(ui::ViewController& screen, const net::HttpError& error,
                                   const net::HttpResponse& response) {
  // The body is parsed only for logging. "detail" and "msg" log as empty text when they are absent
  // or are not text.
  const Value body = parse(response);
  platform::log(QStringLiteral("报错数据:%1 %2 (%3)")
                    .arg(body["detail"].textOr(QString()), body["msg"].textOr(QString()), error.text));
  // Only a forbidden error prompts a re-login. Every other failure is only logged.
  if (isForbidden(error)) Alert::reLogin(screen);
}

void ProfileRequest::putField(ui::ViewController& screen, const QString& key, const Value& value, Reply accepted,
                              Done finished) {
  // Without a signed-in student there is no record to change.
  const QString url = userUrl();
  if (url.isNull()) {
    platform::log(QStringLiteral("修改资料: 未登录"));
    if (finished) finished();
    return;
  }
  // The body holds exactly the one key being changed.
  Value body = Value::Map{};
  body.set(key, value);
  // The screen is captured weakly, so a reply that arrives after the screen is gone runs nothing,
  // not even finished.
  std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
  ServerClient::manager()->put(
      url, body,
      [weakScreen, accepted, finished](const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        // finished runs before accepted or the hint, so the caller's busy state is already cleared
        // when accepted runs.
        if (finished) finished();
        const Value reply = object(response);
        if (isAccepted(reply)) {
          if (accepted) accepted(reply);
          return;
        }
        platform::log(QStringLiteral("修改资料:%1").arg(QString::fromUtf8(reply.toJson())));
        // A refusal with no text "msg" shows an empty hint.
        Alert::showHintMessageView(*self, reply["msg"].isText() ? reply["msg"].text() : QString());
      },
      [weakScreen, finished](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        if (finished) finished();
        handleFailure(*self, error, response);
      },
      screen.lifetime());
}

void ProfileRequest::reloadProfile(ui::ViewController& screen, const QString& key, const Value& value,
                                   std::function<void(bool)> done) {
  std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
  // The change was accepted: whatever the reload brings, the student's
  // choice is not lost from the session record.
  auto keep = [key, value] {
    if (!key.isEmpty()) storeField(key, value);
  };
  const QString url = userUrl();
  if (url.isNull()) {  // signed out meanwhile: no record to read back
    keep();
    if (done) done(false);
    return;
  }
  ServerClient::manager()->get(
      url,
      [weakScreen, done, keep, key](const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        const Value reply = parse(response);
        // Non-object replies, refusals and objects with no record field all end here. The record
        // stays as it was, apart from the kept value, which is then saved.
        if (!isProfile(reply)) {
          platform::log(QStringLiteral("报错数据:%1").arg(response.bodyText().left(200)));
          keep();
          UserInfo::shareUserInfo().saveData();
          if (done) done(false);
          return;
        }
        // storeProfile overwrites all 23 fields, sets absent ones to nothing, and saves.
        storeProfile(reply);
        // If the reloaded profile lacks the key, or gives it as null, a list or a map, the
        // accepted value is written back over the nothing that storeProfile just stored.
        if (!key.isEmpty() && storedForm(reply[key], Form::Value).isNothing()) {
          keep();
          UserInfo::shareUserInfo().saveData();
        }
        if (done) done(true);
      },
      [weakScreen, done, keep](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        // A forbidden error keeps nothing. Any other failure keeps the value and saves it.
        if (!isForbidden(error)) {
          keep();
          UserInfo::shareUserInfo().saveData();
        }
        handleFailure(*self, error, response);
        // done(false) runs after handleFailure, so on "forbidden" the re-login has already been
        // started.
        if (done) done(false);
      },
      screen.lifetime());
}

void ProfileRequest::storeField(const QString& key, const Value& value) {
  // Calls the setter through the member pointer. The store is not saved here.
  if (const Field* f = fieldNamed(key)) (UserInfo::shareUserInfo().*(f->setter))(storedForm(value, f->form));
}

void ProfileRequest::storeProfile(const Value& profile) {
  UserInfo& user = UserInfo::shareUserInfo();
  for (const Field& f : kFields) {
    Value v = storedForm(profile[QLatin1String(f.key)], f.form);
    // A missing or empty realname becomes noName(), so the record always holds a display name
    // after a full store.
    if (QLatin1String(f.key) == QLatin1String("realname") && v.textOr(QString()).isEmpty()) v = Value(noName());
    (user.*f.setter)(v);
  }
  // The store is saved once, after all fields are set, not once per field.
  user.saveData();
}

long long ProfileRequest::codeOf(const Value& value, long long fallback) {
  // A number goes through integerValue. A text must parse, after trimming, wholly as a base-10
  // integer: " 3 " gives 3, while "3a" gives the fallback.
  if (value.isNumber()) return value.integerValue();
  if (!value.isText()) return fallback;
  bool ok = false;
  const long long n = value.text().trimmed().toLongLong(&ok);
  return ok ? n : fallback;
}

QString ProfileRequest::genderText(const Value& gender) {
  // A missing or unreadable code gives -1 and falls to the default branch.
  switch (codeOf(gender)) {
    case 0: return QStringLiteral("帅锅");
    case 1: return QStringLiteral("妹纸");
    default: return QString();
  }
}

QString ProfileRequest::tendencyText(const Value& tendency) {
  // Any code other than 0 or 1, including a missing one, gives the third text rather than a null
  // string.
  switch (codeOf(tendency)) {
    case 0: return QStringLiteral("帅锅");
    case 1: return QStringLiteral("妹纸");
    default: return QStringLiteral("我都要");
  }
}

QString ProfileRequest::achievementText(const Value& achievement) {
  static const char* const titles[] = {"酷酷の学神", "帅帅の学星", "乖乖の学民", "羞羞の学渣", "萌萌の学沫"};
  const long long code = codeOf(achievement);
  // Codes 1 to 5 index titles 0 to 4, so a code of 3 gives titles[2]. Anything outside that range,
  // including the fallback -1, gives a null string.
  if (code < 1 || code > 5) return QString();
  return QString::fromUtf8(titles[code - 1]);
}
