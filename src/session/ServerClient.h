#pragma once
// The request factory and the keyed request signature.
//
// manager() hands out a freshly configured HTTP client for each request. The
// signing operations add "appid", "ts" and the operation tag to the caller's
// parameter map (a map of texts) and compute the signature string
// "bbpnqjoeeyzu_<HMAC-MD5, upper case>_<ts>".
#include "platform/core/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace net {
class HttpManager;
}

class ServerClient {
 public:
  static constexpr const char* kAppId = "bbpnqjoeeyzu";

  // Headers "Content-Type" "application/json", "Authorization" "Token <token>"
  // ("Token (null)" when signed out) and "os" "iOS"; accepts application/json
  // only; 60-second time-out.
  static std::shared_ptr<net::HttpManager> manager();

  // Signs `params` (which gains "appid", "ts" and, with a tag, "a") and returns
  // a new map: the signed map plus "signature" and the unsigned "device" record.
  static platform::Value parametersWith(platform::Value& params, const std::optional<QString>& a = std::nullopt);
  // Signs `params` (gains "appid", "ts" and, with a tag, "a"); returns the
  // percent-encoded signature string.
  static QString signWith(platform::Value& params, const std::optional<QString>& a = std::nullopt);
  // Signs `params` for an SMS code (gains "appid", "ts" and "b" = "v").
  static QString getSign(platform::Value& params);

  // The digest: keys in numeric-aware order, "key=value" joined with nothing in
  // between, HMAC-MD5 with `key`, upper case. `ts` is not used (it is already
  // in the map).
  static QString getSignatureWith(const platform::Value& map, const QString& key, const QString& ts);

  // The keys of a map in signing order (numeric-aware, case-sensitive).
  static QStringList sortedKeys(const platform::Value& map);
  // Numeric-aware comparison: character by character, except that runs of
  // ASCII digits compare by their value ("a2" < "a10"). Negative, 0, positive.
  static int numericCompare(const QString& a, const QString& b);

  // The device record sent beside a signed sign-in or registration body.
  static platform::Value deviceRecord();

  // The signing key in force (the configured one, or the built-in default).
  static QString signingKey();
};
