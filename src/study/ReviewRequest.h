#pragma once
// What the result screen and the exercise history share about their
// requests: the GETs built by hand (the session token alone, JSON answered as
// "application/json", "text/json" or "text/javascript"), and the fetch of a
// finished session's segments that opens the answer review on them.
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <functional>
#include <memory>

class ReviewRequest {
 public:
  // API host + "/kemoraapi/v1" + path.
  static QString api(const QString& path);
  // A GET with only "Authorization" ("Token <token>") among its headers.
  static net::HttpRequest handBuiltGet(const QString& url);
  // Sends a hand-built GET; the handlers never run once `owner` is gone.
  static void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                   std::weak_ptr<const void> owner);
  // Logs a failure with the body's "detail" and "msg".
  static void logFailure(const net::HttpError& error, const net::HttpResponse& response);

  // GET "/users/dmes/<dmeid>/segments" for `screen`. A list goes to a new
  // answer review, pushed animated on the screen's stack; any other reply is
  // not pushed and its "msg" (or a plain message) shows as a hint. A failed
  // request is logged; with `reLoginOnForbidden` a refused session runs the
  // re-login. `finished` runs once the reply is handled, whatever it was
  // (never after the screen is gone).
  static void open(const std::shared_ptr<ui::ViewController>& screen, const QString& dmeid, bool reLoginOnForbidden,
                   std::function<void()> finished);
};
