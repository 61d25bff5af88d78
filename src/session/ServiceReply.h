#pragma once
// Reading whether a service reply succeeded, strictly. Every screen that
// decides success from a reply's "code" or accepts a sign-in goes through
// here, so that a reply of the wrong shape is never taken for a success:
//
//   const platform::Value reply = Alert::getDict(response.bodyText());
//   if (ServiceReply::succeeded(reply)) { ... }                    // "code" is 0
//   if (ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds)) { ... }
//   if (ServiceReply::isSignIn(reply)) SignInReply::store(reply);
#include "platform/core/Value.h"

class ServiceReply {
 public:
  // Whether a reply without "code" counts: where the services answer a
  // success without one, the caller says so.
  enum class MissingCode { Fails, Succeeds };

  // The number 0 or the text "0"; anything else (false, "", " 0", "00", 0.5,
  // a list, a map, null, absent) is not.
  static bool isZeroCode(const platform::Value& code);
  // A map whose "code" is 0; a map without "code" only when `missing` says
  // so. A "code" that is present but null is never a success.
  static bool succeeded(const platform::Value& reply, MissingCode missing = MissingCode::Fails);
  // A sign-in (login or registration): a map that succeeded (a missing "code"
  // counts), whose "token" is a non-empty text and whose "user" is a map.
  static bool isSignIn(const platform::Value& reply);
};
