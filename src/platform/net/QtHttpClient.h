#pragma once
// The HTTP client of the program: one QNetworkAccessManager for the whole
// process (created on first use, on the main thread), with the shared cookie
// store. Replies are classified with classifyReply(); handlers run from Qt's
// event loop on the main thread.
#include "platform/net/HttpClient.h"

class QNetworkAccessManager;

namespace net {

class QtHttpClient : public HttpClient {
 public:
  void send(const HttpRequest& request, SuccessHandler ok, FailureHandler fail,
            std::weak_ptr<const void> owner = {}) override;

  // The process's network manager (created on first call; main thread only).
  static QNetworkAccessManager& networkManager();
};

}  // namespace net
