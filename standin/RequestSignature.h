#pragma once
// The services' side of the request signature: the parameter set is sorted
// with a numeric-aware key order, joined as key=value pairs with nothing in
// between, and HMAC-MD5'd with the shared signing key. The signature string
// that travels is "bbpnqjoeeyzu_<UPPER-HEX DIGEST>_<ts in ms>".
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace standin {

// The application id every signed set carries.
inline constexpr const char* kAppId = "bbpnqjoeeyzu";

// A signed set: text keys to text values.
using SignedSet = QMap<QString, QString>;

// Numeric-aware order: ordinary character order, case-sensitive, except that
// runs of digits compare by their numeric value ("a2" before "a10").
bool numericLess(const QString& a, const QString& b);

// The text that gets signed: keys in numeric-aware order, "key=value" each,
// joined with nothing in between.
QString canonicalString(const SignedSet& set);

// 32 upper-case hexadecimal digits: HMAC-MD5 of the canonical string.
QString digest(const SignedSet& set, const QByteArray& key);

// The parts of a signature string "bbpnqjoeeyzu_<digest>_<ts>".
struct SignatureParts {
  QString appId;
  QString digest;
  QString ts;
};
std::optional<SignatureParts> splitSignature(const QString& signature);

// Why a signature was refused; empty when it was accepted.
struct SignatureCheck {
  bool ok = false;
  QString reason;  // for the reply's "detail" (never the expected digest)
};

class SignatureVerifier {
 public:
  // `nowMs` gives the current time in milliseconds since 1970.
  SignatureVerifier(QByteArray key, std::function<qint64()> nowMs);

  // How far a signature's ts may be from now, either way.
  static constexpr qint64 kToleranceMs = 10 * 60 * 1000;

  // Query form: the signature string travels alone and the set is rebuilt here
  // from the fields that travelled plus "appid", the ts taken from the
  // signature string and the operation entries ("a" or "b").
  SignatureCheck verifyQuery(const QString& signature, SignedSet fields) const;

  // Body form: the body holds the whole signed set (with "appid", "ts" and the
  // tag) beside "signature"; the ts inside the signature must be the body's.
  SignatureCheck verifyBody(const QString& signature, const SignedSet& set) const;

 private:
  SignatureCheck checkParts(const SignatureParts& parts, const SignedSet& set) const;
  QByteArray key_;
  std::function<qint64()> nowMs_;
};

}  // namespace standin
