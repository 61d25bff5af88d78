#include "account/AccountHints.h"

#include "session/ScreenHelpers.h"

QString AccountHints::networkFailure() { return QStringLiteral("网络连接失败，请检查网络后重试"); }

bool AccountHints::isTransport(const net::HttpError& error) { return error.transport; }

bool AccountHints::isForbidden(const net::HttpError& error) {
  return !error.transport && error.text.contains(QLatin1String("forbidden"));
}

QString AccountHints::codeText(const platform::Value& reply) { return reply["code"].text(); }

platform::Value AccountHints::parse(const net::HttpResponse& response) {
  if (response.body.isEmpty()) return platform::Value();
  return ScreenHelpers::getDict(response.bodyText());
}
