/*
 * Builds the signed GET address for an SMS code: ServerClient::getSign signs the mobile and
 * purpose, and all three are then appended as query parameters.
 */
#include "account/SmsCodeRequest.h"

#include "platform/core/Settings.h"
#include "session/ToolUtils.h"

QString SmsCodeRequest::url(const QString& mobile, const QString& purpose) {
  platform::Value params = platform::Value::Map{{QStringLiteral("mobile"), mobile}, {QStringLiteral("c"), purpose}};
  const QString signature = ServerClient::getSign(params);
  return QStringLiteral("%1%2%3%4?mobile=%5&c=%6&signature=%7")
      .arg(platform::Settings::current().apiHost, QStringLiteral("/kemoraapi/v1"), QStringLiteral("/auth"),
           QStringLiteral("/verifymobile"), ToolUtils::encodingUTF8(mobile), purpose, signature);
}
