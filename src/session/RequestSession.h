#pragma once
// What a request has to do with the session: whether it named one (a refusal
// of a request that named none ends nothing), and the path of the signed-in
// student's own record (a request for it is not sent without a user id).
#include <QString>

namespace net {
struct HttpRequest;
}

class RequestSession {
 public:
  // An "Authorization" header "Token <token>" with a token: not the
  // signed-out "Token (null)", not "Token " with nothing after it.
  static bool namesSession(const net::HttpRequest& request);

  // "/users/<uid>" (the uid percent-encoded) followed by `rest`; a null text
  // when no uid is stored, as "/users//learning" must not go out.
  static QString userPath(const QString& rest = QString());
};
