#pragma once
// What the profile screens share: the addresses of the student's record, the
// one-field PUT of the profile, the profile reload that stores the record's
// fields in the session record, the common failure handling, and the texts
// the profile shows for its coded fields.
//
//   ProfileRequest::putField(*this, "gender", 1, [weakSelf](const Value&) { ... accepted ... },
//                            [weakSelf] { ... the request is over (accepted or not) ... });
//
// A profile change counts as accepted only when the reply is a JSON object
// whose "code" reads 0; a refusal shows the reply's "msg" as a hint.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"
#include "session/ServiceRequest.h"

#include <QString>
#include <functional>

// The service addresses (api(), web()), parsing (parse(), object()) and the
// "forbidden" test come from ServiceRequest.
class ProfileRequest : public ServiceRequest {
 public:
  using Reply = std::function<void(const platform::Value& reply)>;
  using Done = std::function<void()>;

  // The student's record: api() + "/users/" + the percent-encoded user id;
  // a null text when no user id is stored (nothing may be sent then).
  static QString userUrl();

  // The reply is a JSON object whose "code" is the number 0 or the text "0"
  // (ServiceReply::succeeded).
  static bool isAccepted(const platform::Value& reply);

  // PUT userUrl() with {key: value}. On an accepted reply `accepted` runs; a
  // refusal shows its "msg"; a failure runs the re-login on "forbidden" and is
  // logged. `finished` runs first after every outcome (the screen's busy flag
  // goes down there). Callbacks do nothing once the screen is gone.
  static void putField(ui::ViewController& screen, const QString& key, const platform::Value& value,
                       Reply accepted, Done finished = {});

  // The profile reload after an accepted change of `key` to `value`: GET
  // userUrl(). A profile (a JSON object that is no refusal and holds fields
  // of the record) is stored (storeProfile) and `done(true)` runs; any other
  // reply or a failure stores nothing of it and `done(false)` runs (after the
  // re-login on "forbidden"). Either way the accepted value stays in the
  // session record: a reload that fails, or a profile that lacks the key,
  // leaves `key` at `value` (no key: nothing is kept).
  static void reloadProfile(ui::ViewController& screen, const QString& key, const platform::Value& value,
                            std::function<void(bool stored)> done);
  // One field of the record by its reply key, in the form storeProfile uses.
  static void storeField(const QString& key, const platform::Value& value);
  // The 23 fields of a profile reply, each through its setter, then the store
  // is synchronised. Coded fields are stored as decimal text whatever type
  // the reply gives; a missing or null value is stored as nothing; a missing,
  // null or empty "realname" as "没有名字".
  static void storeProfile(const platform::Value& profile);

  // A failure of any profile request: "forbidden" runs the re-login; the
  // error and the body's "detail" and "msg" are logged.
  static void handleFailure(ui::ViewController& screen, const net::HttpError& error,
                            const net::HttpResponse& response);

  // Texts the personal centre shows for the coded fields (a null string when
  // the code has no text of its own).
  static QString genderText(const platform::Value& gender);
  static QString tendencyText(const platform::Value& tendency);
  static QString achievementText(const platform::Value& achievement);
  // The integer of a coded field stored as text or number; nothing, an empty
  // text or a text that is not a whole number gives `fallback`.
  static long long codeOf(const platform::Value& value, long long fallback = -1);
  // The server's nickname for a student without one.
  static QString noName() { return QStringLiteral("没有名字"); }
};
