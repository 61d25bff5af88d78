/*
 * Decides whether a request's Authorization header carries a real token, and builds the signed-in
 * user's record path, which is null when no uid is stored.
 */
#include "session/RequestSession.h"

#include "platform/net/HttpClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

bool RequestSession::namesSession(const net::HttpRequest& request) {
  for (auto it = request.headers.begin(); it != request.headers.end(); ++it) {
    // Only the first header whose name matches, ignoring case, decides the answer.
    if (it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) != 0) continue;
    const QString value = it.value().trimmed();
    if (!value.startsWith(QLatin1String("Token "))) return false;  // "Token" alone names nothing
    // 6 is the length of "Token "; for example, "Token abc" passes.
    const QString token = value.mid(6).trimmed();
    return !token.isEmpty() && token != QLatin1String("(null)");
  }
  return false;
}

QString RequestSession::userPath(const QString& rest) {
  const QString uid = UserInfo::shareUserInfo().uid().textOr(QString());
  if (uid.isEmpty()) return QString();
  return QStringLiteral("/users/") + ToolUtils::encodingUTF8(uid) + rest;
}
