// The shared small rules and the question page.
#include "SessionFixture.h"
#include "session/ToolUtils.h"

#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>

namespace {

// Only tests that read settings or the clock use the fixture. The plain TEST cases need neither.
class ToolUtilsTest : public SessionFixture {};

// ---- checks ------------------------------------------------------------------

TEST(ToolUtilsChecks, Phone) {
  // checkPhone accepts exactly 11 ASCII digits and nothing more. A country code, spaces, a
  // newline, a letter or full-width digits all fail.
  const std::pair<const char*, bool> cases[] = {
      {"13800138000", true},      {"00000000000", true},      {"1380013800", false},
      {"138001380001", false},    {"+8613800138000", false},  {"86 13800138000", false},
      {"138 0013 8000", false},   {" 13800138000", false},    {"13800138000\n", false},
      {"1380013800a", false},     {"", false},                {"１３８００１３８０００", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ToolUtils::checkPhone(QString::fromUtf8(text)), expected) << text;
  // A null QString fails just as the empty string does.
  EXPECT_FALSE(ToolUtils::checkPhone(QString()));
}

TEST(ToolUtilsChecks, QqNumber) {
  // The range runs from 100000000 to 10000000000 inclusive. Leading spaces and trailing letters
  // are accepted, but a leading letter, a minus sign or an over-long number is not.
  const std::pair<const char*, bool> cases[] = {
      {"100000000", true},      {"99999999", false},      {"10000000000", true},
      {"10000000001", false},   {"123456789abc", true},   {" 123456789", true},
      {"abc123456789", false},  {"", false},              {"-123456789", false},
      {"99999999999999999999999999", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ToolUtils::validateqq(text), expected) << text;
}

TEST(ToolUtilsChecks, SecretAndEmail) {
  // checkSecret wants 6 to 20 ASCII letters or digits, with no underscore, space or newline.
  const std::pair<const char*, bool> secrets[] = {
      {"abc123", true}, {"abc12", false}, {"ABCDEFGHIJ0123456789", true}, {"ABCDEFGHIJ01234567890", false},
      {"abc_123", false}, {"abc 123", false}, {"", false}, {"abc123\n", false},
  };
  for (const auto& [text, expected] : secrets) EXPECT_EQ(ToolUtils::checkSecret(text), expected) << text;

  const std::pair<const char*, bool> emails[] = {
      {"a@b.cn", true},        {"first.last+tag@mail.example.com", true}, {"x_y%z@b-c.info", true},
      {"a@b.c", false},        {"a@b.comcn", false},  {"@b.cn", false},   {"a@.cn", false},
      {"a b@c.cn", false},     {"a@b.cn ", false},    {"", false},
  };
  for (const auto& [text, expected] : emails) EXPECT_EQ(ToolUtils::checkEmail(text), expected) << text;
}

TEST(ToolUtilsDigest, Md5OfUtf8AsLowerCaseHex) {
  EXPECT_EQ(ToolUtils::md5HexDigest("123456"), QStringLiteral("e10adc3949ba59abbe56e057f20f883e"));
  EXPECT_EQ(ToolUtils::md5HexDigest(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  // The non-ASCII case shows that the UTF-8 bytes are hashed and the result is written in
  // lower-case hex.
  EXPECT_EQ(ToolUtils::md5HexDigest(QStringLiteral("张三")), QStringLiteral("615db57aa314529aaa0fbe95b3e95bd3"));
}

// ---- versions and time ---------------------------------------------------------

TEST_F(ToolUtilsTest, Versions) {
  EXPECT_EQ(ToolUtils::getCurrentAppVersion(), QStringLiteral("1.4.2"));
  // getNeiBuAppVersion computes 50000 + 100*first + 10*second + third, and ignores any fourth
  // part. So 1.4.2 gives 50142, 1.10.0 and 2.0.0 both give 50200, and 92233720368547.0.0 gives
  // 9223372036854700 + 50000 = 9223372036904700.
  const std::pair<const char*, const char*> cases[] = {
      {"1.4.2", "50142"}, {"1.10.0", "50200"}, {"2.0.0", "50200"}, {"0.0.1", "50001"},
      {"1.4", "50140"},   {"2", "50200"},      {"1.4.2.9", "50142"},
      // A part too long for the weights saturates instead of overflowing.
      {"92233720368547758.0.0", "9223372036854775807"},
      {"1.922337203685477580.0", "9223372036854775807"},
      {"99999999999999999999999.1.1", "9223372036854775807"},
      {"-922337203685477580.0.0", "-9223372036854775808"},
      {"92233720368547.0.0", "9223372036904700"},
  };
  for (const auto& [version, expected] : cases) {
    // Settings changed here are restored by the fixture's TearDown.
    platform::Settings::current().appVersion = version;
    EXPECT_EQ(ToolUtils::getNeiBuAppVersion(), QString::fromLatin1(expected)) << version;
  }
}

TEST_F(ToolUtilsTest, TimestampInMillisecondsTruncated) {
  // The timestamp is clock seconds times 1000, truncated. After 0.001 + 0.0129 s, 1400000000.0139
  // s gives ...013 ms.
  EXPECT_EQ(ToolUtils::getTimeChuo(), QStringLiteral("1400000000000"));
  clock().advance(0.001);
  EXPECT_EQ(ToolUtils::getTimeChuo(), QStringLiteral("1400000000001"));
  clock().advance(0.0129);
  EXPECT_EQ(ToolUtils::getTimeChuo(), QStringLiteral("1400000000013"));
  {
    // The inner clock is the one read here, and 1.9999 s gives 1999 ms, truncated rather than
    // rounded to 2000.
    platform::TestClock nearEpoch(1.9999);
    EXPECT_EQ(ToolUtils::getTimeChuo(), QStringLiteral("1999"));
  }
}

TEST(ToolUtilsTime, WholeSecondsBetweenTwoDates) {
  // timeCHa gives later minus start in whole seconds. 1999 ms counts as 1, and an earlier "later"
  // date keeps its minus sign.
  const QDateTime start(QDate(2025, 3, 1), QTime(8, 0, 0), Qt::UTC);
  struct Case {
    QDateTime later;
    long long seconds;
  };
  const Case cases[] = {
      {start, 0},
      {start.addSecs(59), 59},
      {start.addSecs(86400 + 10), 86410},  // a day and ten seconds: the day counts
      {start.addDays(40).addSecs(3661), 40 * 86400 + 3661},
      {start.addMSecs(1999), 1},  // whole seconds only
      {start.addSecs(-10), -10},  // the later date first: the sign is kept
      {start.addSecs(-86410), -86410},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolUtils::timeCHa(start, c.later), c.seconds) << c.seconds;
}

// ---- encoding and outlined text ----------------------------------------------

TEST(ToolUtilsEncoding, PercentEncodesEverythingButUnreservedCharacters) {
  // Only letters, digits and "-._~" pass through. Every other byte of the UTF-8 form, "%" and "/"
  // included, becomes %XX in upper-case hex. Signature strings pass unchanged because they use
  // only letters, digits and "_".
  const std::pair<const char*, const char*> cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"a b", "a%20b"},
      {"张三", "%E5%BC%A0%E4%B8%89"},
      {"bbpnqjoeeyzu_43A5EC74743B3FE3CAF9A9296A3DCD67_1400000000000",
       "bbpnqjoeeyzu_43A5EC74743B3FE3CAF9A9296A3DCD67_1400000000000"},
      {"../users/1?x=1", "..%2Fusers%2F1%3Fx%3D1"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ToolUtils::encodingUTF8(QString::fromUtf8(text)), QString::fromLatin1(expected)) << text;
}

TEST(ToolUtilsOutline, StrokeOverTheWholeText) {
  // Without a colour, every character gets stroke colour (137, 64, 0) and stroke width -2.
  const auto plain = ToolUtils::maobian(QStringLiteral("领取奖励"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->text, QStringLiteral("领取奖励"));
  for (int i = 0; i < 4; ++i) {
    const ui::TextAttributes a = plain->attributesAt(i);
    EXPECT_EQ(a.strokeColor, QColor(137, 64, 0));
    EXPECT_EQ(a.strokeWidth, -2.0);
  }

  // With a colour, the given RGB is used fully opaque and the stroke width becomes -3.
  const auto coloured = ToolUtils::maobian(QStringLiteral("确定"), 164.f, 105.f, 42.f);
  ASSERT_TRUE(coloured.has_value());
  for (int i = 0; i < 2; ++i) {
    const ui::TextAttributes a = coloured->attributesAt(i);
    ASSERT_TRUE(a.strokeColor.has_value());
    EXPECT_EQ(a.strokeColor->rgb(), QColor(164, 105, 42).rgb());
    EXPECT_EQ(a.strokeColor->alphaF(), 1.0f);
    EXPECT_EQ(a.strokeWidth, -3.0);
  }

  // Null or empty text yields no value, even when a colour is given.
  EXPECT_FALSE(ToolUtils::maobian(QString()).has_value());
  EXPECT_FALSE(ToolUtils::maobian(QStringLiteral("")).has_value());
  EXPECT_FALSE(ToolUtils::maobian(QString(), 1, 2, 3).has_value());
}

// ---- the question page ---------------------------------------------------------

const QString kHead = QStringLiteral(
    "<html><head><meta charset='UTF-8'><meta name='format-detection' content='telephone=no'>"
    "<title>Tavrelin</title>");
// The script's address is the program's own (ToolUtilsMathJax below); the
// rest of the page is as given.
QString mathJaxScripts() {
  // The expected page embeds the program's own script address, so this test does not fix where
  // MathJax lives.
  return QStringLiteral(
             "<script type='text/x-mathjax-config'>MathJax.Hub.Config({tex2jax: { inlineMath: "
             "[['$','$'],['\\(','\\)']] },'HTML-CSS': {linebreaks: { automatic: true, width: 'container' }}});</script>"
             "<script type='text/javascript' src='") +
         ToolUtils::mathJaxScriptUrl() + QStringLiteral("'></script>");
}
const QString kBodyOpen =
    QStringLiteral("</head><body><div style='color:#fff;font-size:12px;width:100%;min-height:32px;'>");
const QString kBodyClose = QStringLiteral("</div></body></html>");

// The scripts go between the head and the body, and only when mathJax is set.
QString page(const QString& content, bool mathJax = false) {
  return kHead + (mathJax ? mathJaxScripts() : QString()) + kBodyOpen + content + kBodyClose;
}

// "\(" and "\)" both become "$", but scripts are added only when both are present. A picture with
// src=" gets the image host plus "/" prefixed. A width attribute above 220 (220px counts as 220)
// adds width:100%. No width attribute adds max-width:294px. The style goes straight after "<img".
TEST_F(ToolUtilsTest, QuestionPages) {
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  const Case cases[] = {
      {"plain text, no script", "1+1=?", page("1+1=?")},
      {"formula between \\( and \\) brings in MathJax", "求 \\(x^2\\) 的值", page("求 $x^2$ 的值", true)},
      {"only \\( is rewritten but brings in nothing", "a \\(b", page("a $b")},
      {"percent signs stay", "50% of 100%d", page("50% of 100%d")},
      {"picture wider than 220 fills the width", "看图<img width=\"300\" src=\"q/1.png\">",
       page("看图<img style='width:100%;' width=\"300\" src=\"http://images.test:8000/q/1.png\">")},
      {"picture of 200 gets no style", "<img width=\"200\" src=\"q/1.png\">",
       page("<img width=\"200\" src=\"http://images.test:8000/q/1.png\">")},
      {"width 220 is not above 220", "<img width=\"220px\" src=\"p.png\">",
       page("<img width=\"220px\" src=\"http://images.test:8000/p.png\">")},
      {"picture without width is capped", "<img src=\"p.png\" alt=\"x\">",
       page("<img style='max-width:294px;' src=\"http://images.test:8000/p.png\" alt=\"x\">")},
      {"every picture is rewritten and all text kept", "a<img src=\"p.png\">b<img src=\"q.png\">c",
       page("a<img style='max-width:294px;' src=\"http://images.test:8000/p.png\">b"
            "<img style='max-width:294px;' src=\"http://images.test:8000/q.png\">c")},
      {"formula around pictures", "\\(a\\)<img src=\"p.png\">\\(b\\)",
       page("$a$<img style='max-width:294px;' src=\"http://images.test:8000/p.png\">$b$", true)},
      // Not covered by the rules: a width only inside a style attribute is not
      // a width attribute, so the picture is capped.
      {"width inside a style attribute", "<img style=\"width:50px\" src=\"p.png\">",
       page("<img style='max-width:294px;' style=\"width:50px\" src=\"http://images.test:8000/p.png\">")},
      // Not covered by the rules: no source marker, the tag goes out unchanged.
      {"picture without source marker", "x<img src='p.png'>y", page("x<img src='p.png'>y")},
  };
  // The case name prints on failure.
  for (const Case& c : cases) EXPECT_EQ(ToolUtils::getHtmlString(c.text), c.expected) << c.name;
}

TEST_F(ToolUtilsTest, PicturesComeFromTheImageHost) {
  platform::Settings::current().imageHost = QStringLiteral("http://127.0.0.1:8000");
  // imageServerAddress appends "/" to the configured host, and the picture sources are built on
  // it.
  EXPECT_EQ(ToolUtils::imageServerAddress(), QStringLiteral("http://127.0.0.1:8000/"));
  EXPECT_TRUE(ToolUtils::getHtmlString("<img src=\"a/b.png\">").contains("src=\"http://127.0.0.1:8000/a/b.png\""));
}

// The script address is a local file that exists, and it carries the MathJax configuration query.
TEST_F(ToolUtilsTest, MathJaxScriptIsALocalFileWithTheConfigurationQuery) {
  const QUrl url(ToolUtils::mathJaxScriptUrl());
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.query(), QStringLiteral("config=TeX-AMS-MML_HTMLorMML"));
  EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
}

}  // namespace
