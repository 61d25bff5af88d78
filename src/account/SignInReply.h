#pragma once
// The reply of a sign-in (the login's POST "/auth" and the registration's
// POST "/users") and what it writes into the session record.
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"
#include <QString>

class SignInReply {
 public:
  // A sign-in (ServiceReply::isSignIn): a map whose "code" is 0 or missing,
  // whose "token" is a non-empty text and whose "user" is a map. Anything
  // else leaves the session record as it was.
  static bool isSignIn(const platform::Value& reply);
  // The "user" fields and the top-level "realname" into UserInfo: a missing key
  // clears its field, a null value leaves it, "usertype" becomes its name.
  static void applyUserFields(const platform::Value& reply);
  // The whole sign-in, before the screen closes: the user fields, the token,
  // the instant-messaging account (and its login), then saveData. A reply
  // without "im" leaves no instant-messaging account behind.
  static void store(const platform::Value& reply);
  // The end of a sign-in on `screen`: a sign-in is stored whole and "show"
  // set to `show` in the defaults; anything else shows its refusal (else
  // `fallback`) and stores nothing. True for a sign-in.
  static bool accept(ui::ViewController& screen, const platform::Value& reply, const QString& fallback,
                     const QString& show);
  // What a reply that is no sign-in shows: the "msg" of a refusal (a "code"
  // other than 0), else the fallback.
  static QString refusalMessage(const platform::Value& reply, const QString& fallback);
  // "0" -> "普通用户", "1" -> "会员", "2" -> "VIP", "3" -> "内部员工"; null otherwise.
  static QString usertypeName(const QString& code);
};
