#pragma once
// The request for an SMS code ("/auth/verifymobile"), signed as the service
// wants it; the registration asks with purpose "1", the password recovery
// with "2". The reply reaches the screen only while the screen lives.
#include "account/AccountHints.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include <QString>
#include <memory>

class SmsCodeRequest {
 public:
  static QString registration() { return QStringLiteral("1"); }
  static QString passwordReset() { return QStringLiteral("2"); }

  // The signed address of the request.
  static QString url(const QString& mobile, const QString& purpose);

  // Sends the request for `screen`: `onReply(Screen&, const platform::Value&
  // reply)` gets the parsed body, `onFailure(Screen&, const net::HttpError&,
  // const net::HttpResponse&)` a failed request.
  template <class Screen, class OnReply, class OnFailure>
  static void send(Screen& screen, const QString& mobile, const QString& purpose, OnReply onReply,
                   OnFailure onFailure) {
    std::weak_ptr<Screen> weakSelf = screen.template weakSelfAs<Screen>();
    ServerClient::manager()->get(
        url(mobile, purpose),
        [weakSelf, onReply = std::move(onReply)](const net::HttpResponse& response) {
          if (auto self = weakSelf.lock()) onReply(*self, AccountHints::parse(response));
        },
        [weakSelf, onFailure = std::move(onFailure)](const net::HttpError& error, const net::HttpResponse& response) {
          if (auto self = weakSelf.lock()) onFailure(*self, error, response);
        },
        screen.lifetime());
  }
};
