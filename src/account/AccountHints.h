#pragma once
// What the account screens make of a reply: the text form of its "code", the
// failures that never reached the service, and the message shown for them.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"
#include <QString>

class AccountHints {
 public:
  // Shown when a request got no reply at all (no network, refused, timed out).
  static QString networkFailure();
  // No HTTP reply arrived.
  static bool isTransport(const net::HttpError& error);
  // The session was refused: the shared re-login runs.
  static bool isForbidden(const net::HttpError& error);
  // The text form of the reply's "code" (null when there is none).
  static QString codeText(const platform::Value& reply);
  // The failure every account request treats alike, on `screen`: the error is
  // logged, a refused session runs the shared re-login and a request without
  // a reply shows networkFailure(). True when it showed something.
  static bool showCommonFailure(ui::ViewController& screen, const net::HttpError& error);
  // The parsed body of a reply, or absent when it is empty or not JSON.
  static platform::Value parse(const net::HttpResponse& response);
};
