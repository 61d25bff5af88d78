#include "session/BDUMD5Crypt.h"

#include <QCryptographicHash>

namespace {
constexpr int kBlockSize = 64;  // MD5's block size in bytes
constexpr char kInnerPad = 0x36;
constexpr char kOuterPad = 0x5c;

QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

// The texts never hold a NUL character; should one slip in, everything from it
// on is ignored, as a C string would be.
QByteArray utf8UpToNul(const QString& text) {
  QByteArray bytes = text.toUtf8();
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  return bytes;
}
}  // namespace

QByteArray BDUMD5Crypt::hmacMd5(const QByteArray& message, const QByteArray& key) {
  QByteArray k = key.size() > kBlockSize ? md5(key) : key;
  k.append(QByteArray(kBlockSize - k.size(), '\0'));

  QByteArray inner(kBlockSize, '\0');
  QByteArray outer(kBlockSize, '\0');
  for (int i = 0; i < kBlockSize; ++i) {
    inner[i] = char(k[i] ^ kInnerPad);
    outer[i] = char(k[i] ^ kOuterPad);
  }
  return md5(outer + md5(inner + message));
}

QString BDUMD5Crypt::HMACMD5WithString(const QString& message, const QString& key) {
  return QString::fromLatin1(hmacMd5(utf8UpToNul(message), utf8UpToNul(key)).toHex());
}
