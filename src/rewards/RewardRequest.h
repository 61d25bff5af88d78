#pragma once
// What the rewards screens share about their requests: the two services'
// addresses, ids made safe for a path or query, the request built by hand
// with the session token alone, how a reply is read and a failure logged,
// and the page that wraps HTML coming from the services.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"

#include <QString>
#include <memory>

class RewardRequest {
 public:
  // API host + "/kemoraapi/v1" + path; web host + "/promos" + path.
  static QString api(const QString& path);
  static QString web(const QString& path);
  // An id or any value taken from a reply, percent-encoded for a URL.
  static QString encoded(const QString& value);

  // A GET built by hand: only "Authorization" ("Token <token>"), JSON
  // answers as "application/json", "text/json" or "text/javascript".
  static net::HttpRequest handBuiltGet(const QString& url);
  static void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                   std::weak_ptr<const void> owner);

  // The parsed body (a map or a list), or absent.
  static platform::Value parse(const net::HttpResponse& response);
  // The parsed body when it is a map; an empty map otherwise.
  static platform::Value object(const net::HttpResponse& response);
  static bool isForbidden(const net::HttpError& error);
  // "Error: ..." and, when the failed reply carries one, "报错数据:..." with
  // its body (the services put no personal data in an error body).
  static void logFailure(const net::HttpError& error, const net::HttpResponse& response);

  // An HTML page around `content` (HTML the services sent): the body's style
  // as given, and a policy that lets no script of the content run, load
  // nothing from outside and submit nothing. The application's own scripts
  // (the size measurement) still run.
  static QString inertPage(const QString& bodyStyle, const QString& content);
  // The policy alone (a meta element for a page's head), and a head holding it.
  static QString scriptPolicyMeta();
  static QString inertHead();
};
