/*
 * Checks request signatures. A signature string is split into app id, digest and timestamp. The
 * signed set is either rebuilt from the query or taken whole from the body, ordered with
 * numericLess into a canonical string, and hashed with HMAC-MD5 under the verifier's key.
 * verifyQuery and verifyBody differ only in where the set comes from. Both end in checkParts,
 * which tests the app id, then the time window, then the digest.
 */
#include "RequestSignature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <algorithm>

namespace standin {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// -1, 0 or 1: the numeric-aware comparison; 0 also for texts that differ only
// in leading zeros of a digit run.
int numericCompare(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      qsizetype si = i, sj = j;
      while (si < a.size() && a[si] == u'0') ++si;
      while (sj < b.size() && b[sj] == u'0') ++sj;
      qsizetype ei = si, ej = sj;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      const qsizetype la = ei - si, lb = ej - sj;
      // After leading zeros, a longer digit run is the larger number: "a2" comes before "a10"
      // because the runs have lengths 1 and 2.
      if (la != lb) return la < lb ? -1 : 1;
      for (qsizetype k = 0; k < la; ++k) {
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      }
      // Equal runs, such as "01" and "1", are skipped past as a whole and comparison goes on after
      // them.
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool numericLess(const QString& a, const QString& b) {
  const int c = numericCompare(a, b);
  if (c != 0) return c < 0;
  return a < b;  // "a01" and "a1": any fixed order keeps the sort well defined
}

QString canonicalString(const SignedSet& set) {
  QStringList keys = set.keys();
  // QMap keys are unique, so the sort has no duplicates to order; for {ts: 5, a: x} the output is
  // "a=xts=5".
  std::sort(keys.begin(), keys.end(), numericLess);
  QString out;
  for (const QString& k : keys) out += k + QLatin1Char('=') + set.value(k);
  return out;
}

QString digest(const SignedSet& set, const QByteArray& key) {
  const QByteArray mac =
      QMessageAuthenticationCode::hash(canonicalString(set).toUtf8(), key, QCryptographicHash::Md5);
  return QString::fromLatin1(mac.toHex()).toUpper();
}

std::optional<SignatureParts> splitSignature(const QString& signature) {
  const QStringList parts = signature.split(QLatin1Char('_'));
  // Exactly two underscores are required, so an underscore inside any part makes the string
  // malformed.
  if (parts.size() != 3) return std::nullopt;
  return SignatureParts{parts[0], parts[1], parts[2]};
}

SignatureVerifier::SignatureVerifier(QByteArray key, std::function<qint64()> nowMs)
    : key_(std::move(key)), nowMs_(std::move(nowMs)) {}

SignatureCheck SignatureVerifier::checkParts(const SignatureParts& parts, const SignedSet& set) const {
  if (parts.appId != QLatin1String(kAppId)) return {false, "unknown appid"};
  bool ok = false;
  const qint64 ts = parts.ts.toLongLong(&ok);
  if (!ok) return {false, "ts is not a number"};
  const qint64 now = nowMs_();
  // Both ends are inclusive: with now at 1,000,000 ms, any ts from 400,000 to 1,600,000 passes.
  if (ts < now - kToleranceMs || ts > now + kToleranceMs) {
    return {false, "ts is outside the allowed window of 10 minutes"};
  }
  if (set.value("appid") != QLatin1String(kAppId)) return {false, "appid missing from the signed set"};
  // Both sides are 32 hex digits; compare without an early exit.
  const QString expected = digest(set, key_);
  const QString given = parts.digest;
  if (given.size() != expected.size()) return {false, "signature does not match"};
  int diff = 0;
  // Any differing character leaves a set bit in diff, whatever its position.
  for (qsizetype k = 0; k < given.size(); ++k) diff |= given[k].unicode() ^ expected[k].unicode();
  if (diff != 0) return {false, "signature does not match"};
  return {true, {}};
}

SignatureCheck SignatureVerifier::verifyQuery(const QString& signature, SignedSet fields) const {
  const auto parts = splitSignature(signature);
  if (!parts) return {false, "malformed signature"};
  // The set is a copy, so these entries overwrite any travelled appid or ts without touching the
  // caller's map.
  fields.insert("appid", QLatin1String(kAppId));
  fields.insert("ts", parts->ts);
  return checkParts(*parts, fields);
}

SignatureCheck SignatureVerifier::verifyBody(const QString& signature, const SignedSet& set) const {
  const auto parts = splitSignature(signature);
  if (!parts) return {false, "malformed signature"};
  // The two are compared as text: a body ts of "0100" fails against a signature ts of "100".
  if (set.value("ts") != parts->ts) return {false, "ts of the body and of the signature differ"};
  return checkParts(*parts, set);
}

}  // namespace standin
