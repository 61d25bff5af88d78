/*
 * Builds the HTTP clients the services are called through and signs request parameter maps. Every
 * signing entry point goes through sign(), which writes "appid", "ts" and an optional tag into the
 * caller's map. getSignatureWith() then orders the keys with sortedKeys() and numericCompare(),
 * joins them as key=value and computes an HMAC-MD5 keyed with signingKey(). The digest is wrapped
 * as appid_digest_ts and percent-encoded. manager() reads the session token when it is called, so
 * a client made before sign-in keeps the header it was given.
 */
#include "session/ServerClient.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/DeviceInfo.h"
#include "session/BDUMD5Crypt.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Signs the map in place: "appid" and "ts", then the tag entry; returns the
// encoded signature string. Neither the signed string nor the signature is
// ever logged (the signed string holds the password's MD5 and SMS codes).
QString sign(platform::Value& params, const QString& tagKey, const std::optional<QString>& tag) {
  // One time stamp serves both the signed "ts" entry and the suffix of the signature, so the two
  // always match.
  const QString ts = ToolUtils::getTimeChuo();
  params.set(QStringLiteral("appid"), QString::fromLatin1(ServerClient::kAppId));
  params.set(QStringLiteral("ts"), ts);
  if (tag) params.set(tagKey, *tag);
  // The digest covers every entry in the map, including any the caller put there before signing.
  const QString digest = ServerClient::getSignatureWith(params, ServerClient::signingKey(), ts);
  const QString signature = QString::fromLatin1(ServerClient::kAppId) + u'_' + digest + u'_' + ts;
  return ToolUtils::encodingUTF8(signature);
}

}  // namespace

std::shared_ptr<net::HttpManager> ServerClient::manager() {
  auto client = std::make_shared<net::HttpManager>();
  client->setHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  // Signed out, the services still get the header, reading "Token (null)".
  const QString token = UserInfo::shareUserInfo().token().text();
  client->setHeader(QStringLiteral("Authorization"),
                    QStringLiteral("Token ") + (token.isNull() ? QStringLiteral("(null)") : token));
  client->setHeader(QStringLiteral("os"), QStringLiteral("iOS"));
  client->setAcceptedContentTypes({QStringLiteral("application/json")});
  client->setTimeout(60.0);
  return client;
}

platform::Value ServerClient::parametersWith(platform::Value& params, const std::optional<QString>& a) {
  // "signature" and "device" are set on the result after signing, so neither is part of the
  // digest.
  const QString signature = sign(params, QStringLiteral("a"), a);
  platform::Value result = params;
  result.set(QStringLiteral("signature"), signature);
  result.set(QStringLiteral("device"), deviceRecord());
  return result;
}

QString ServerClient::signWith(platform::Value& params, const std::optional<QString>& a) {
  return sign(params, QStringLiteral("a"), a);
}

QString ServerClient::getSign(platform::Value& params) {
  // The SMS form always signs with "b" set to "v" in place of an "a" tag.
  return sign(params, QStringLiteral("b"), QStringLiteral("v"));
}

QString ServerClient::getSignatureWith(const platform::Value& map, const QString& key, const QString& ts) {
  Q_UNUSED(ts);
  const QStringList keys = sortedKeys(map);
  QString joined;
  // Pairs are joined with no separator: {"a":"1","appid":"x"} gives "a=1appid=x".
  for (const QString& k : keys) joined += k + u'=' + map[k].text();
  platform::log(QStringLiteral("signing keys: %1").arg(keys.join(u',')));
  return BDUMD5Crypt::HMACMD5WithString(joined, key).toUpper();
}

QStringList ServerClient::sortedKeys(const platform::Value& map) {
  QStringList keys = map.keys();
  // numericCompare() gives 0 only for identical keys, so the order is strict and the same map
  // always yields the same string.
  std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return numericCompare(a, b) < 0; });
  return keys;
}

int ServerClient::numericCompare(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Example: for "a2" against "a10" the letters match, then the run "2" (one digit) is shorter
    // than "10" (two), so the result is -1.
    if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && isAsciiDigit(a[ei])) ++ei;
      while (ej < b.size() && isAsciiDigit(b[ej])) ++ej;
      // Compare the runs by value: without leading zeros, the longer run is
      // the larger number; at equal length the digits decide.
      qsizetype si = i, sj = j;
      while (si < ei - 1 && a[si] == u'0') ++si;
      while (sj < ej - 1 && b[sj] == u'0') ++sj;
      // Stripping keeps at least one digit, so "007" and "7" both reduce to the run "7" and
      // compare equal here.
      const qsizetype li = ei - si, lj = ej - sj;
      if (li != lj) return li < lj ? -1 : 1;
      for (qsizetype k = 0; k < li; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    // Other characters compare by UTF-16 code unit, so upper case sorts before lower case.
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  // One text ran out first, so the longer one sorts after its prefix.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Equal by value ("a01" and "a1"): fall back to plain order so that the sort
  // is still total.
  return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

// Read at each call; "screensize" is the configured screen's width*height, e.g. "375*667".
platform::Value ServerClient::deviceRecord() {
  const services::DeviceInfo device;
  const QSize screen = platform::Settings::current().screen;
  platform::Value record = platform::Value::Map{};
  record.set(QStringLiteral("deviceid"), device.deviceId());
  record.set(QStringLiteral("devicename"), device.deviceName());
  record.set(QStringLiteral("osname"), device.systemName());
  record.set(QStringLiteral("osversion"), device.systemVersion());
  record.set(QStringLiteral("devicetype"), device.model());
  record.set(QStringLiteral("manufactuser"), QStringLiteral("apple"));
  record.set(QStringLiteral("screensize"), QStringLiteral("%1*%2").arg(screen.width()).arg(screen.height()));
  return record;
}

QString ServerClient::signingKey() {
  const QString key = platform::Settings::current().signingKey;
  // An empty configured key falls back to the default as well as an absent one.
  return key.isEmpty() ? platform::Settings::defaultSigningKey() : key;
}
