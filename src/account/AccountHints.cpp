/*
 * Turns the outcome of an account request into what a screen shows: the body parsed into a Value,
 * its "code" as text, and the two failures every screen treats alike.
 */
#include "account/AccountHints.h"

#include "platform/core/Log.h"
#include "session/ScreenHelpers.h"
#include "shell/Alert.h"

QString AccountHints::networkFailure() { return QStringLiteral("网络连接失败，请检查网络后重试"); }

bool AccountHints::isTransport(const net::HttpError& error) { return error.transport; }

bool AccountHints::isForbidden(const net::HttpError& error) {
  // Only an error that got a reply can count as refused, and only when its text contains
  // "forbidden".
  return !error.transport && error.text.contains(QLatin1String("forbidden"));
}

QString AccountHints::codeText(const platform::Value& reply) { return reply["code"].text(); }

platform::Value AccountHints::parse(const net::HttpResponse& response) {
  if (response.body.isEmpty()) return platform::Value();
  return ScreenHelpers::getDict(response.bodyText());
}

bool AccountHints::showCommonFailure(ui::ViewController& screen, const net::HttpError& error) {
  platform::log(QStringLiteral("报错数据:%1").arg(error.text));
  if (isForbidden(error)) {
    Alert::reLogin(screen);
    return true;
  }
  if (isTransport(error)) {
    Alert::showHintMessageView(screen, networkFailure());
    return true;
  }
  return false;
}
