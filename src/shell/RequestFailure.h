#pragma once
// What a screen does with a failed request whose failure shows nothing:
// re-login when the services refused the session, and the failure logged.
//
//   [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
//     if (auto self = weakSelf.lock())
//       RequestFailure::reLoginOrLog(*self, error, QStringLiteral("报错数据:%1").arg(...));
//   }
//
// Call it from within the failure handler itself, never later (a delayed
// block, a dialog's button): the re-login reads net::failingRequest(), which
// names the refused request only while its failure handler runs.
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"

#include <QString>

class RequestFailure {
 public:
  // "forbidden" in the error (ServiceRequest::isForbidden): Alert::reLogin
  // with the screen; then `logLine` goes to the log.
  static void reLoginOrLog(ui::ViewController& screen, const net::HttpError& error, const QString& logLine);
  // ServiceRequest::logFailure(what, ...) first, then the re-login when the
  // services refused the session.
  static void logThenReLogin(ui::ViewController& screen, const QString& what, const net::HttpError& error,
                             const net::HttpResponse& response);
};
