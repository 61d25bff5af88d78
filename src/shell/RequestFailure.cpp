#include "shell/RequestFailure.h"

#include "platform/core/Log.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"

void RequestFailure::reLoginOrLog(ui::ViewController& screen, const net::HttpError& error, const QString& logLine) {
  if (ServiceRequest::isForbidden(error)) Alert::reLogin(screen);
  platform::log(logLine);
}
