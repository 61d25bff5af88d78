/*
 * Both helpers pair a log entry with the shared re-login for a refused session; reLoginOrLog
 * re-logs in before logging, and logThenReLogin logs first.
 */
#include "shell/RequestFailure.h"

#include "platform/core/Log.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"

void RequestFailure::reLoginOrLog(ui::ViewController& screen, const net::HttpError& error, const QString& logLine) {
  if (ServiceRequest::isForbidden(error)) Alert::reLogin(screen);
  platform::log(logLine);
}

void RequestFailure::logThenReLogin(ui::ViewController& screen, const QString& what, const net::HttpError& error,
                                    const net::HttpResponse& response) {
  ServiceRequest::logFailure(what, error, response);
  if (ServiceRequest::isForbidden(error)) Alert::reLogin(screen);
}
