#pragma once
// What the result screen and the exercise history share about their
// requests beyond ServiceRequest (addresses, the GETs built by hand, sending):
// their failure log, and the fetch of a finished session's segments that
// opens the answer review on them.
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"
#include "session/ServiceRequest.h"

#include <QString>
#include <functional>
#include <memory>

class ReviewRequest : public ServiceRequest {
 public:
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
