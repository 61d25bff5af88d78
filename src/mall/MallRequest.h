#pragma once
// What the mall's screens share about their requests: the web service's
// addresses, the requests built by hand with the session token alone, and
// how a reply is read (a parsed body, a refused session, the message of a
// refusal).
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <functional>
#include <memory>

class ShareRecord;

class MallRequest {
 public:
  // The web service's address of a resource: web host + "/promos" + path.
  static QString web(const QString& path);

  // A GET built by hand: only "Authorization" ("Token <token>"), JSON
  // answers as "application/json", "text/json" or "text/javascript".
  static net::HttpRequest handBuiltGet(const QString& url);
  // Sends a hand-built GET for `owner`; the handlers never run once the owner is gone.
  static void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                   std::weak_ptr<const void> owner);

  // The parsed body of a reply (a map or list), or absent.
  static platform::Value parse(const net::HttpResponse& response);
  // The session was refused ("forbidden" in the error's text).
  static bool isForbidden(const net::HttpError& error);
  // The failure logged as the services' other requests log it: the error
  // and the body's "detail" and "msg" (no personal numbers are in them).
  static void logFailure(const QString& what, const net::HttpError& error, const net::HttpResponse& response);

  // The text of a message field ("msg", "prompt") when it is a non-empty
  // text or number; otherwise `fallback`.
  static QString messageOr(const platform::Value& value, const QString& fallback);

  // Asks the web service for the red envelopes' share details of exchange
  // `exid` (empty record first: the share entries wait for the answer) and
  // fills `record` with the answer. `answered` runs once the answer or a
  // failure is in, unless `owner` is gone; a refused session signs in again.
  // An answer that names no page to share (no "shareLink") cannot be shared:
  // `unshareable` runs (the page closes its share panel) and the student is
  // told why.
  static void fetchRedEnvelopeShare(ui::ViewController& owner, const QString& exid,
                                    const std::shared_ptr<ShareRecord>& record, std::function<void()> answered,
                                    std::function<void()> unshareable);
  // What the student is told then.
  static QString noShareLinkMessage() { return QStringLiteral("没有拿到这个红包的分享链接，暂时不能分享"); }

  // Shown when a money-moving request failed without a message of its own.
  static QString fallbackFailureMessage() { return QStringLiteral("网络不给力，请稍后再试"); }
};
