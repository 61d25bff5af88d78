#pragma once
// What the rewards screens share about their requests: the two services'
// addresses, ids made safe for a path or query, the request built by hand
// with the session token alone, how a reply is read and a failure logged,
// and the page that wraps HTML coming from the services.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "session/ServiceRequest.h"

#include <QString>
#include <memory>

namespace net {
class HttpManager;
}
namespace ui {
class ViewController;
}

// The addresses, sending, parsing and the "forbidden" test come from
// ServiceRequest; what differs here is the rewards' own.
class RewardRequest : public ServiceRequest {
 public:
  // An id or any value taken from a reply, percent-encoded for a URL.
  static QString encoded(const QString& value);

  // A GET built by hand (ServiceRequest::handBuiltGet); signed out, nothing
  // follows "Token ".
  static net::HttpRequest handBuiltGet(const QString& url);
  // The request factory's client with "Authorization" as handBuiltGet
  // writes it (nothing after "Token " when signed out).
  static std::shared_ptr<net::HttpManager> manager();

  // "Error: ..." and, when the failed reply carries one, "报错数据:..." with
  // its body (the services put no personal data in an error body).
  static void logFailure(const net::HttpError& error, const net::HttpResponse& response);
  // A screen's request failed: logFailure, then the re-login when the
  // services refused the session. Call it within the failure handler itself
  // (the re-login reads the failing request, known there only).
  static void failed(ui::ViewController& screen, const net::HttpError& error, const net::HttpResponse& response);
  // The failure handler of a request whose failure the screen shows nothing
  // of: failed() with the screen, while it lives.
  static net::FailureHandler failureFor(std::weak_ptr<ui::ViewController> screen);

  // An HTML page around `content` (HTML the services sent): the body's style
  // as given, and a policy that lets no script of the content run, load
  // nothing from outside and submit nothing. The application's own scripts
  // (the size measurement) still run.
  static QString inertPage(const QString& bodyStyle, const QString& content);
  // The policy alone (a meta element for a page's head), and a head holding it.
  static QString scriptPolicyMeta();
  static QString inertHead();
};
