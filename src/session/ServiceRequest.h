#pragma once
// What every area's requests share: the two services' addresses, the GET
// built by hand with the session token alone, sending for an owner, reading
// a reply, the "forbidden" test and the failure log. An area keeps only what
// is its own (its record store, its pages, its share details).
//
//   ServiceRequest::send(ServiceRequest::handBuiltGet(ServiceRequest::web("/points/point")),
//       [weakSelf](const net::HttpResponse& response) { ... ServiceRequest::parse(response) ... },
//       [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
//         auto self = weakSelf.lock();
//         if (!self) return;
//         ServiceRequest::logFailure("/points/point", error, response);
//         if (ServiceRequest::isForbidden(error)) Alert::reLogin(*self);
//       },
//       lifetime());
//
// The re-login itself stays with the screens (shell's Alert::reLogin): it must
// run inside the failure handler, where net::failingRequest() tells it whether
// the refused request named a session at all.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"

#include <QString>
#include <memory>

class ServiceRequest {
 public:
  // API host + "/kemoraapi/v1" + path; web host + "/promos" + path.
  static QString api(const QString& path = QString());
  static QString web(const QString& path = QString());

  // A GET built by hand: "Authorization" ("Token <token>") is its only
  // header, and JSON may come as "application/json", "text/json" or
  // "text/javascript". Signed out, the token reads `signedOutToken`
  // ("(null)" as the request factory writes it; some requests send nothing
  // after "Token "). Neither form names a session.
  static net::HttpRequest handBuiltGet(const QString& url, const QString& signedOutToken = QStringLiteral("(null)"));
  // Sends `request`; the handlers never run once `owner` is gone.
  static void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                   std::weak_ptr<const void> owner);

  // The reminder poll that several tabs send (unread mail, task rewards, the
  // sign-in count): api("/users/remind?ver=<internal version>&ts=<time stamp>&g=g1").
  static QString remindUrl();
  // Keeps a reminder reply's "itip" in the session record as its text form
  // (Value::text()); a reply without one clears the stored count.
  static void keepItip(const platform::Value& reply);

  // The parsed body of a reply (a map or a list), or absent.
  static platform::Value parse(const net::HttpResponse& response);
  // The parsed body when it is a map; an empty map otherwise.
  static platform::Value object(const net::HttpResponse& response);

  // The session was refused: "forbidden" in the error's text (the client's
  // "Request failed: forbidden (403)").
  static bool isForbidden(const net::HttpError& error);
  // "<what> Error: <error>" and, when the body is a map, its "detail" and
  // "msg" (the services put no personal data in them).
  static void logFailure(const QString& what, const net::HttpError& error, const net::HttpResponse& response);

  // The text of a message field ("msg", "prompt") when it is a text or a
  // number that is not blank; otherwise `fallback`.
  static QString messageOr(const platform::Value& value, const QString& fallback);
};
