// The stand-in's check of request signatures: key order, the signed text, and
// what it refuses.
#include "RequestSignature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>
#include <cctype>
#include <ostream>
#include <string>

using namespace standin;

namespace {

// A pair of keys where smaller must sort strictly before larger.
struct OrderCase {
  const char* smaller;
  const char* larger;
};

// Lets gtest print a case as "a2 < a10" in failure messages instead of raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.smaller << " < " << c.larger; }

// Builds names such as "a2_before_a10"; any character that is not a letter or digit becomes '_'
// because gtest test names allow only those and underscores.
std::string caseName(const ::testing::TestParamInfo<OrderCase>& info) {
  std::string name = std::string(info.param.smaller) + "_before_" + info.param.larger;
  for (char& ch : name) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class NumericOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NumericOrder, SortsDigitRunsByValueAndTheRestByCharacter) {
  const OrderCase c = GetParam();
  // Both directions are checked, so an order that calls the pair less either way, or neither way,
  // fails.
  EXPECT_TRUE(numericLess(c.smaller, c.larger)) << c.smaller << " < " << c.larger;
  EXPECT_FALSE(numericLess(c.larger, c.smaller)) << c.larger << " < " << c.smaller;
}

// "a2" before "a10" shows digit runs compared by value (2 < 10), where a plain character order
// would put "a10" first; "x9y" before "x10a" shows the run decides before the letters after it;
// "Z" before "a" shows upper case sorts first.
INSTANTIATE_TEST_SUITE_P(Keys, NumericOrder,
                         ::testing::Values(OrderCase{"a2", "a10"}, OrderCase{"id9", "id10"},
                                           OrderCase{"a", "appid"}, OrderCase{"appid", "id"},
                                           OrderCase{"id", "ts"}, OrderCase{"Z", "a"},  // case-sensitive
                                           OrderCase{"x9y", "x10a"}, OrderCase{"b", "c"},
                                           OrderCase{"mobile", "ts"}, OrderCase{"a1b2", "a1b10"}),
                         caseName);

TEST(CanonicalString, JoinsSortedPairsWithoutSeparators) {
  // The documented example of an answering session's set.
  const SignedSet set{{"id", "12"}, {"ts", "1400000000000"}, {"appid", "kemoraappios"}, {"a", "dmes"}};
  // Keys sorted as a, appid, id, ts, each written as key=value with nothing between pairs.
  EXPECT_EQ(canonicalString(set), "a=dmesappid=kemoraappiosid=12ts=1400000000000");
  const SignedSet numbered{{"id10", "x"}, {"id9", "y"}};
  // "id9" comes before "id10" because 9 < 10.
  EXPECT_EQ(canonicalString(numbered), "id9=yid10=x");
}

TEST(Digest, IsUpperCaseHmacMd5OfTheCanonicalText) {
  const QByteArray key = "0123456789abcdef0123456789abcdef";
  const SignedSet set{{"a", "l"}, {"username", "13800000000"}};
  // The expected value is computed independently: HMAC-MD5 of the canonical text, hex-encoded and
  // upper-cased.
  const QString expected = QString::fromLatin1(
      QMessageAuthenticationCode::hash("a=lusername=13800000000", key, QCryptographicHash::Md5).toHex()).toUpper();
  EXPECT_EQ(digest(set, key), expected);
  // An MD5 digest is 16 bytes, so its hex form has 32 characters.
  EXPECT_EQ(digest(set, key).size(), 32);
}

class Verifier : public ::testing::Test {
 protected:
  QByteArray key = "0123456789abcdef0123456789abcdef";
  qint64 now = 1'700'000'000'000;
  // Declared after key and now so both are set when it is built; the lambda reads now through
  // this, so a test moves the verifier's clock by assigning now.
  SignatureVerifier verifier{key, [this] { return now; }};

  QString sign(const SignedSet& set, qint64 ts) {
    // Three underscore-separated parts: a fixed prefix, the digest, and the timestamp.
    return QString("bbpnqjoeeyzu_%1_%2").arg(digest(set, key)).arg(ts);
  }
};

TEST_F(Verifier, AcceptsAQuerySignatureMadeFromTheTravellingFields) {
  const qint64 ts = now - 1000;
  const SignedSet full{{"mobile", "13800000000"}, {"c", "1"}, {"b", "v"}, {"appid", kAppId}, {"ts", QString::number(ts)}};
  // The set passed holds only the three travelling fields, without appid or ts, yet it is
  // accepted, so verifyQuery adds those two itself. Here ts is one second old.
  EXPECT_TRUE(verifier.verifyQuery(sign(full, ts), {{"mobile", "13800000000"}, {"c", "1"}, {"b", "v"}}).ok);
}

TEST_F(Verifier, RefusesTamperingStaleTimestampsAndForeignAppIds) {
  const qint64 ts = now;
  const SignedSet full{{"id", "101"}, {"a", "dmes"}, {"appid", kAppId}, {"ts", QString::number(ts)}};
  const QString sig = sign(full, ts);
  // Another unit than the signed one.
  EXPECT_FALSE(verifier.verifyQuery(sig, {{"id", "102"}, {"a", "dmes"}}).ok);
  // Another operation tag.
  EXPECT_FALSE(verifier.verifyQuery(sig, {{"id", "101"}, {"a", "im"}}).ok);
  // Malformed strings.
  EXPECT_FALSE(verifier.verifyQuery("bbpnqjoeeyzu_ABC", {{"id", "101"}, {"a", "dmes"}}).ok);
  EXPECT_FALSE(verifier.verifyQuery("", {{"id", "101"}, {"a", "dmes"}}).ok);
  QString foreign = sig;
  // Overwrites only the first 12 characters, the prefix, and keeps the digest and timestamp.
  foreign.replace(0, 12, "otherappxxxx");
  EXPECT_FALSE(verifier.verifyQuery(foreign, {{"id", "101"}, {"a", "dmes"}}).ok);
  // The same signature ages out after ten minutes, either way.
  now += 9 * 60 * 1000;
  // Nine minutes after ts the signature is still accepted.
  EXPECT_TRUE(verifier.verifyQuery(sig, {{"id", "101"}, {"a", "dmes"}}).ok);
  now += 2 * 60 * 1000;
  const SignatureCheck late = verifier.verifyQuery(sig, {{"id", "101"}, {"a", "dmes"}});
  // Eleven minutes after ts it is refused, with a non-empty reason.
  EXPECT_FALSE(late.ok);
  EXPECT_FALSE(late.reason.isEmpty());
  now = ts - 11 * 60 * 1000;
  // Eleven minutes before ts it is refused too, so the window is between nine and eleven minutes
  // on either side.
  EXPECT_FALSE(verifier.verifyQuery(sig, {{"id", "101"}, {"a", "dmes"}}).ok);
}

TEST_F(Verifier, BodyFormNeedsTheBodysOwnTimestamp) {
  const qint64 ts = now;
  SignedSet set{{"username", "13800000000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"},
                {"a", "l"}, {"appid", kAppId}, {"ts", QString::number(ts)}};
  EXPECT_TRUE(verifier.verifyBody(sign(set, ts), set).ok);
  SignedSet other = set;
  other.insert("ts", QString::number(ts + 1));
  // A body whose ts is one millisecond off the signed one fails even though the signature string
  // itself is unchanged.
  EXPECT_FALSE(verifier.verifyBody(sign(set, ts), other).ok);
  SignedSet changed = set;
  changed.insert("password", "00000000000000000000000000000000");
  // Changing any signed body field, here the password, also fails the check.
  EXPECT_FALSE(verifier.verifyBody(sign(set, ts), changed).ok);
}

}  // namespace
