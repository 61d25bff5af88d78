// HMAC-MD5 against the published test vectors (RFC 2202, section 2).
#include "session/BDUMD5Crypt.h"

#include <gtest/gtest.h>

namespace {

// One vector: a label, the key and message bytes, and the expected digest as lower-case hex.
struct Vector {
  const char* name;
  QByteArray key;
  QByteArray data;
  const char* digest;
};

QByteArray repeated(char byte, int count) { return QByteArray(count, byte); }

// Bytes from..to inclusive; for example 0x01..0x19 gives a 25-byte key.
QByteArray counting(int from, int to) {
  QByteArray bytes;
  for (int b = from; b <= to; ++b) bytes.append(char(b));
  return bytes;
}

// The 80-byte keys are longer than MD5's 64-byte block, so they exercise the hash-the-key-first
// path.
std::vector<Vector> rfc2202() {
  return {
      {"case1", repeated(0x0b, 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"case2", "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {"case3", repeated(char(0xaa), 16), repeated(char(0xdd), 50), "56be34521d144c88dbb8c733f0e8b3f6"},
      {"case4", counting(0x01, 0x19), repeated(char(0xcd), 50), "697eaf0aca3a3aea3a75164746ffaa79"},
      {"case5", repeated(0x0c, 16), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
      {"case6", repeated(char(0xaa), 80), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {"case7", repeated(char(0xaa), 80),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "6f630fad67cda0ee1fb1f562db3aa53e"},
  };
}

TEST(BDUMD5Crypt, MatchesEveryRfc2202Vector) {
  for (const Vector& v : rfc2202()) {
    // The binary form takes the data first and the key second, and its raw digest is compared as
    // hex.
    EXPECT_EQ(BDUMD5Crypt::hmacMd5(v.data, v.key).toHex(), QByteArray(v.digest)) << v.name;
  }
}

TEST(BDUMD5Crypt, TextFormGivesLowerCaseHexOfTheUtf8Bytes) {
  // The vectors whose key and data are valid text, through the text interface.
  for (const Vector& v : rfc2202()) {
    const QString key = QString::fromUtf8(v.key);
    const QString data = QString::fromUtf8(v.data);
    // The round trip skips vectors whose bytes are not valid UTF-8, such as the 0xaa keys, because
    // the text form can only pass UTF-8 bytes.
    if (key.toUtf8() != v.key || data.toUtf8() != v.data) continue;
    EXPECT_EQ(BDUMD5Crypt::HMACMD5WithString(data, key), QString::fromLatin1(v.digest)) << v.name;
  }
  // Chinese text is hashed as its UTF-8 bytes.
  EXPECT_EQ(BDUMD5Crypt::HMACMD5WithString(QStringLiteral("用户名=张三"), QStringLiteral("密钥")),
            QStringLiteral("f590465bc7b73a7aac917d4186cae25c"));
}

// A 64-character key equals the block size and is only padded, while a 65-character one is first
// reduced to its digest.
TEST(BDUMD5Crypt, KeyOfExactlyOneBlockIsUsedAsIsAndALongerOneIsHashedFirst) {
  EXPECT_EQ(BDUMD5Crypt::HMACMD5WithString(QStringLiteral("message"), QString(64, u'k')),
            QStringLiteral("5b3e99b172f3c3b5aed9a324c65ba911"));
  EXPECT_EQ(BDUMD5Crypt::HMACMD5WithString(QStringLiteral("message"), QString(65, u'k')),
            QStringLiteral("dc23d5d92d6f1feb3502b61d7102376b"));
}

}  // namespace
