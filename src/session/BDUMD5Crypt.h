#pragma once
// HMAC-MD5 (RFC 2104) for the request signature.
#include <QString>

class BDUMD5Crypt {
 public:
  // HMAC-MD5 of the message's UTF-8 bytes keyed with the key's UTF-8 bytes, as
  // 32 lower-case hexadecimal digits.
  static QString HMACMD5WithString(const QString& message, const QString& key);
  // The same over raw bytes (the RFC test vectors use binary keys and data).
  static QByteArray hmacMd5(const QByteArray& message, const QByteArray& key);
};
