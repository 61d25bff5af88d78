/*
 * Decides strictly whether a parsed service reply is a success or a sign-in: isSignIn() builds on
 * succeeded(), which builds on isZeroCode().
 */
#include "session/ServiceReply.h"

using platform::Value;

bool ServiceReply::isZeroCode(const Value& code) {
  // A number is compared as a double, so 0.0 counts.
  if (code.isNumber()) return code.doubleValue() == 0;
  if (code.isText()) return code.text() == QLatin1String("0");
  return false;
}

bool ServiceReply::succeeded(const Value& reply, MissingCode missing) {
  if (!reply.isMap()) return false;
  if (!reply.contains(QStringLiteral("code"))) return missing == MissingCode::Succeeds;
  return isZeroCode(reply["code"]);
}

bool ServiceReply::isSignIn(const Value& reply) {
  if (!succeeded(reply, MissingCode::Succeeds)) return false;
  const Value& token = reply["token"];
  return token.isText() && !token.text().isEmpty() && reply["user"].isMap();
}
