// The stand-in's mall over loopback HTTP: goods with stock, orders (each
// checked and paid on its own, their texts limited), the saved address, the top-ups with their SMS check, the
// exchange records and their pages, red envelopes and the pictures.
#include "StandinApi.h"
#include "StandinRoutes.h"
#include "World.h"

#include <QRegularExpression>

using namespace standin_test;

namespace {

// Fixture over StandinRoutes for the demo student's mall. It provides a product lookup, one valid
// delivery address that cases copy and spoil, orders, top-ups with an optional check-code header,
// and readers for records and the saved address.
class MallStandin : public StandinRoutes {
 protected:
  using StandinRoutes::balance;
  int balance() { return balance(demo); }
  QJsonObject goods(qint64 id) {
    // Scans the v2 listing for the id. An unlisted id gives an empty object, so its usednum reads
    // as 0.
    for (const QJsonValue& v : h.get(h.web("/promos/points/mall/v2?from=activepage"), demo).object().value("products").toArray())
      if (v.toObject().value("id").toInteger() == id) return v.toObject();
    return {};
  }
  static QJsonObject address() {
    return QJsonObject{{"name", "王小明"}, {"mobile", "13912345678"}, {"address", "浙江省 杭州市 西湖区"},
                       {"fulladdress", "文三路100号"}};
  }
  HttpResult order(qint64 product, const QString& comments = "蓝色") {
    return h.postJson(h.web("/promos/points/mall/"),
                      QJsonObject{{"productid", product}, {"comments", comments}, {"deliveraddress", address()}}, demo);
  }
  // The code the stand-in sent last for a top-up check (its log).
  QString lastTopUpCode() const {
    // A static regex, compiled once, that matches log lines ending in "(c=4): " followed by
    // digits; the digits are the code.
    static const QRegularExpression re("\\(c=4\\): (\\d+)$");
    // The log is walked from the end, so the latest code wins when several were sent.
    for (auto it = h.log.crbegin(); it != h.log.crend(); ++it) {
      const auto m = re.match(*it);
      if (m.hasMatch()) return m.captured(1);
    }
    // Empty when no code was logged; callers assert non-empty before use.
    return {};
  }
  HttpResult topUp(const QString& kind, const QJsonObject& body, const QString& code = {}) {
    return topUpAs(demo, kind, body, code);
  }
  HttpResult topUpAs(const QString& who, const QString& kind, const QJsonObject& body, const QString& code = {}) {
    QList<QPair<QByteArray, QByteArray>> headers;
    // A null code sends no header, which is the first request that asks for the SMS check. An
    // empty but non-null code would send an empty header.
    if (!code.isNull()) headers.append({"code", code.toUtf8()});
    // kind is the path segment: mobile, mflow or qq.
    return h.send("POST", h.web("/promos/points/mall/direct/" + kind + "?version=50142"),
                  QJsonDocument(body).toJson(QJsonDocument::Compact), who, headers);
  }
  // The demo's exchange records: its sample ones, then what a test adds.
  int recordCount() { return h.get(h.web("/promos/points/exchanges"), demo).array().size(); }
  QJsonObject savedAddress() { return h.get(h.web("/promos/points/mall/deliveraddress"), demo).object(); }
};

TEST_F(MallStandin, GoodsCarryPicturesOnThePictureHostAndTheirStock) {
  const QJsonObject mall = h.get(h.web("/promos/points/mall/v2?from=activepage"), demo).object();
  const QJsonArray products = mall.value("products").toArray();
  ASSERT_GE(products.size(), 6);
  const QJsonObject first = products.at(0).toObject();
  for (const char* key : {"id", "icon", "banner", "name", "points", "usednum", "totalnum", "intro", "tag"})
    EXPECT_TRUE(first.contains(key)) << key;
  const QString icon = first.value("icon").toString();
  // Pictures are served from the images port's /images/ path, not from the API host.
  EXPECT_TRUE(icon.startsWith(QString("http://127.0.0.1:%1/images/").arg(h.ports.images))) << icon.toStdString();
  const HttpResult picture = h.get(icon);
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/svg+xml");
  EXPECT_EQ(h.get(first.value("banner").toString()).status, 200);
  // An unknown token is refused with 403.
  EXPECT_EQ(h.get(h.web("/promos/points/mall/v2"), "nobody").status, 403);
}

TEST_F(MallStandin, AnOrderMovesCoinsOnceAndSavesTheAddress) {
  // The address of the demo's sample orders, until an order goes elsewhere.
  EXPECT_EQ(savedAddress().value("fulladdress").toString(), "杭州市第一中学");
  const int records = recordCount();
  const int before = balance();
  const int used = goods(102).value("usednum").toInt();
  const HttpResult first = order(102);
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  const QJsonObject answer = first.object();
  EXPECT_EQ(answer.value("code").toInt(-1), 0);
  EXPECT_GT(answer.value("id").toInteger(), 0);
  // Each successful order carries a red envelope of three.
  EXPECT_EQ(answer.value("redEnvelopes").toObject().value("totalNum").toInt(), 3);
  EXPECT_EQ(balance(), before - 300);
  // The answer's balance is the one left after paying.
  EXPECT_EQ(answer.value("points").toInt(-1), before - 300);
  // Stock use rises by one per order.
  EXPECT_EQ(goods(102).value("usednum").toInt(), used + 1);
  // The same order again at once is a second purchase, paid and recorded as one.
  const QJsonObject again = order(102).object();
  EXPECT_EQ(again.value("code").toInt(-1), 0);
  EXPECT_NE(again.value("id").toInteger(), answer.value("id").toInteger());
  EXPECT_EQ(balance(), before - 600);
  EXPECT_EQ(goods(102).value("usednum").toInt(), used + 2);
  // The saved address becomes exactly the order's address object, replacing the sample one.
  EXPECT_EQ(h.get(h.web("/promos/points/mall/deliveraddress"), demo).object(), address());
  const QJsonArray notes = h.get(h.web("/promos/points/notes"), demo).array();
  // The two newest ledger lines are the two 300-coin orders.
  EXPECT_EQ(notes.at(0).toObject().value("points").toInt(), -300);
  EXPECT_EQ(notes.at(1).toObject().value("points").toInt(), -300);
  EXPECT_EQ(recordCount(), records + 2);
}

TEST_F(MallStandin, ASecondIdenticalOrderWithTooFewCoinsIsRefused) {
  // 1200 coins: the cup (800) once, and the same order again cannot be paid.
  const int before = balance(), records = recordCount();
  // 1200 − 800 = 400 remains, which is below 800, so the second cup cannot be paid.
  ASSERT_EQ(before, 1200);
  const HttpResult first = order(101);
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  const HttpResult second = order(101);
  EXPECT_EQ(second.status, 400);
  EXPECT_EQ(second.object().value("code").toInt(), 3);
  EXPECT_EQ(second.object().value("msg").toString(), "金币不足");
  EXPECT_FALSE(second.object().contains("redEnvelopes"));
  EXPECT_EQ(balance(), before - 800);
  EXPECT_EQ(recordCount(), records + 1);
}

TEST_F(MallStandin, OverLongOrNulDeliveryTextsAreRefusedAndNothingIsStored) {
  const int before = balance(), records = recordCount();
  const QJsonObject saved = savedAddress();
  struct Case {
    const char* name;
    const char* key;  // a key of the address, or "comments"
    QString text;
    int code;
    const char* msg;
  };
  // A three-character name with an embedded NUL between the two letters.
  const QString nul = QStringLiteral("王") + QChar(u'\0') + QStringLiteral("明");
  // The first case is a name of 4 × 1024 × 1024 − 4096 = 4,190,208 characters. Address faults use
  // code 5 and comment faults code 6.
  const Case cases[] = {
      {"4 MB name", "name", QString(4 * 1024 * 1024 - 4096, QChar('x')), 5, "收货人姓名不能超过20个字"},
      {"21-character name", "name", QString(21, QChar(u'王')), 5, "收货人姓名不能超过20个字"},
      {"61-character region", "address", QString(61, QChar(u'省')), 5, "所在区域不能超过60个字"},
      {"101-character detail", "fulladdress", QString(101, QChar(u'路')), 5, "详细地址不能超过100个字"},
      {"NUL in the name", "name", nul, 5, "收货地址含有无效字符"},
      {"NUL in the detail", "fulladdress", nul, 5, "收货地址含有无效字符"},
      {"NUL in the comment", "comments", nul, 6, "留言含有无效字符"},
  };
  for (const Case& c : cases) {
    QJsonObject to = address();
    QJsonObject body{{"productid", 106}, {"comments", "蓝色"}};
    // A comments case replaces the body's comment; every other case replaces one key of the
    // address copy.
    if (QLatin1String(c.key) == QLatin1String("comments")) body.insert("comments", c.text);
    else to.insert(c.key, c.text);
    // The address is inserted after editing because QJsonObject stores a copy, so later edits to
    // `to` would not reach the body.
    body.insert("deliveraddress", to);
    const HttpResult r = h.postJson(h.web("/promos/points/mall/"), body, demo);
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(r.object().value("code").toInt(), c.code) << c.name;
    EXPECT_EQ(r.object().value("msg").toString(), QString::fromUtf8(c.msg)) << c.name;
  }
  // Across all seven refusals, nothing is charged, recorded or saved as the address.
  EXPECT_EQ(balance(), before);
  EXPECT_EQ(recordCount(), records);
  EXPECT_EQ(savedAddress(), saved);
  // At the limits (20, 60, 100 characters; an emoji counts one) the order goes through.
  QJsonObject longest{{"name", QString(19, QChar(u'王')) + QString::fromUtf8("😀")},
                      {"mobile", "13912345678"},
                      {"address", QString(60, QChar(u'省'))},
                      {"fulladdress", QString(100, QChar(u'路'))}};
  const HttpResult ok = h.postJson(h.web("/promos/points/mall/"), QJsonObject{{"productid", 106}, {"deliveraddress", longest}}, demo);
  EXPECT_EQ(ok.status, 200) << ok.body.left(300).toStdString();
  EXPECT_EQ(balance(), before - 200);
}

TEST_F(MallStandin, OrdersAreRefusedWithoutStockCoinsOrAWholeAddress) {
  const int before = balance();
  struct Case {
    const char* name;
    QJsonObject body;
    int status, code;
  };
  QJsonObject noDetail = address();
  // A detail made only of spaces counts as missing (code 5).
  noDetail.insert("fulladdress", "  ");
  QJsonObject badMobile = address();
  // A ten-digit mobile is refused.
  badMobile.insert("mobile", "1391234567");
  // Sold out is code 2, too dear code 3, address faults code 5, an unknown product 404, and a
  // missing id 400.
  const Case cases[] = {
      {"sold out", QJsonObject{{"productid", 103}, {"deliveraddress", address()}}, 400, 2},
      {"too dear", QJsonObject{{"productid", 104}, {"deliveraddress", address()}}, 400, 3},
      {"no detail", QJsonObject{{"productid", 102}, {"deliveraddress", noDetail}}, 400, 5},
      {"bad mobile", QJsonObject{{"productid", 102}, {"deliveraddress", badMobile}}, 400, 5},
      {"unknown", QJsonObject{{"productid", 999}, {"deliveraddress", address()}}, 404, 404},
      {"no id", QJsonObject{{"deliveraddress", address()}}, 400, 400},
  };
  for (const Case& c : cases) {
    const HttpResult r = h.postJson(h.web("/promos/points/mall/"), c.body, demo);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.object().value("code").toInt(), c.code) << c.name;
    EXPECT_FALSE(r.object().value("msg").toString().isEmpty()) << c.name;
  }
  // None of the refusals moves the balance.
  EXPECT_EQ(balance(), before);
}

TEST_F(MallStandin, TopUpsAskForAnSmsCheckThenMoveCoinsOnce) {
  const QJsonObject products = h.get(h.web("/promos/points/mall/direct/mobile?version=50142"), demo).object();
  EXPECT_EQ(products.value("mobile").toString(), "13800000000");
  EXPECT_EQ(products.value("sp").toString(), "移动");
  ASSERT_EQ(products.value("par_values").toArray().size(), 3);
  const QJsonObject body{{"chargetype", 0}, {"mobile", "13800000000"}, {"prodid", "mobile10"}, {"par_value", 10}};
  const int before = balance();

  // Without a code header the top-up asks for the check with 406, names the number in msg, and
  // charges nothing.
  const HttpResult check = topUp("mobile", body);
  EXPECT_EQ(check.status, 406);
  EXPECT_EQ(check.object().value("code").toInt(), 406);
  EXPECT_EQ(check.object().value("msg").toString(), "13800000000");
  EXPECT_EQ(balance(), before);

  // The code is requested with kind "4", the c=4 that lastTopUpCode searches for.
  ASSERT_EQ(h.requestCode("13800000000", "4").object().value("code").toInt(-1), 0);
  const QString code = lastTopUpCode();
  ASSERT_FALSE(code.isEmpty());
  EXPECT_EQ(topUp("mobile", body, "0000").status, 400);
  const HttpResult done = topUp("mobile", body, code);
  ASSERT_EQ(done.status, 200) << done.body.toStdString();
  EXPECT_EQ(done.object().value("status").toInt(), 1);
  EXPECT_FALSE(done.object().value("prompt").toString().isEmpty());
  // The par value 10 product costs 1000 coins here.
  EXPECT_EQ(balance(), before - 1000);
  // Done once: the same request again (the code spent, the coins gone) moves nothing.
  EXPECT_NE(topUp("mobile", body, code).object().value("status").toInt(), 1);
  EXPECT_EQ(balance(), before - 1000);

  // Another number, a product sold out, too few coins: refused by "status".
  QJsonObject other = body;
  // Without any check-code header, each of these is answered with status 0 instead of the 406
  // check.
  other.insert("mobile", "13912345678");
  EXPECT_EQ(topUp("mobile", other).object().value("status").toInt(-1), 0);
  EXPECT_EQ(topUp("mflow", QJsonObject{{"mobile", "13800000000"}, {"par_value", 300}}).object().value("status").toInt(-1), 0);
  EXPECT_EQ(topUp("qq", QJsonObject{{"qq", "12ab"}, {"par_value", 1}}).object().value("status").toInt(-1), 0);
}

TEST_F(MallStandin, TheFirstQQTopUpBindsTheNumberForGood) {
  // The demo's sample Q-coin top-up bound its number: another is refused.
  EXPECT_EQ(h.get(h.web("/promos/points/mall/direct/qq"), demo).object().value("qq").toString(), "86420135");
  // A different QQ number is refused at once, with no check asked.
  EXPECT_EQ(topUp("qq", QJsonObject{{"chargetype", 0}, {"qq", "12345678"}, {"par_value", 1}}).object().value("status").toInt(-1), 0);

  // A student with no number bound binds the one of the first top-up.
  const QString mobile = "13922225555";
  const QString fresh = registerStudent(mobile);
  ASSERT_FALSE(fresh.isEmpty());
  // Coins are added directly in the World so the new student can pay.
  h.server->api()->world().addPoints(h.server->api()->world().studentByMobile(mobile), 500);
  EXPECT_FALSE(h.get(h.web("/promos/points/mall/direct/qq"), fresh).object().contains("qq"));
  const QJsonObject body{{"chargetype", 0}, {"qq", "87654321"}, {"par_value", 1}};
  // The first top-up still needs the SMS check.
  EXPECT_EQ(topUpAs(fresh, "qq", body).status, 406);
  h.requestCode(mobile, "4");
  ASSERT_EQ(topUpAs(fresh, "qq", body, lastTopUpCode()).object().value("status").toInt(), 1);
  // The first successful top-up binds its number.
  EXPECT_EQ(h.get(h.web("/promos/points/mall/direct/qq"), fresh).object().value("qq").toString(), "87654321");
  QJsonObject other = body;
  other.insert("qq", "12345678");
  // From then on, any other number is refused.
  EXPECT_EQ(topUpAs(fresh, "qq", other).object().value("status").toInt(-1), 0);
}

TEST_F(MallStandin, RecordsPageByLastIdAndCarryTheirEnvelope) {
  QList<qint64> ids;
  const int samples = recordCount();
  // Three orders of product 106 with distinct comments; ids keeps them oldest first.
  for (int i = 0; i < 3; ++i) ids << order(106, QString("第%1个").arg(i)).object().value("id").toInteger();
  const QJsonArray first = h.get(h.web("/promos/points/exchanges"), demo).array();
  ASSERT_EQ(first.size(), samples + 3);
  const QJsonObject newest = first.at(0).toObject();
  EXPECT_EQ(newest.value("id").toInteger(), ids.last());
  // Goods records carry ptype 2, and the newest is listed first.
  EXPECT_EQ(newest.value("ptype").toInt(), 2);
  EXPECT_EQ(newest.value("status").toInt(), 1);
  EXPECT_EQ(newest.value("product").toObject().value("name").toString(), "书包挂件");
  EXPECT_FALSE(newest.value("product").toObject().value("create_time").toString().isEmpty());
  EXPECT_TRUE(newest.value("redEnvelopes").isObject());
  // The record shows the mobile masked in its middle digits.
  EXPECT_TRUE(newest.value("rlt_detail").toString().contains("139****5678"));
  const QJsonArray more = h.get(h.web(QString("/promos/points/exchanges/more?lastid=%1&n=20").arg(ids.last())), demo).array();
  ASSERT_EQ(more.size(), 2 + samples);
  // A cursor at the newest order returns the other two, newest first, then the samples.
  EXPECT_EQ(more.at(0).toObject().value("id").toInteger(), ids.at(1));
  // A cursor at the oldest new order returns only the sample records.
  EXPECT_EQ(h.get(h.web(QString("/promos/points/exchanges/more?lastid=%1&n=20").arg(ids.first())), demo).array().size(),
            samples)
      << "then the demo's own";
  EXPECT_EQ(h.get(h.web("/promos/points/exchanges/more?lastid=x&n=20"), demo).status, 400);

  // The envelope's share record, whose link is a page of its own.
  const HttpResult take = h.send("POST", h.web(QString("/promos/redenvelopes/?exid=%1").arg(ids.first())), {}, demo);
  ASSERT_EQ(take.status, 200) << take.body.toStdString();
  const QJsonObject share = take.object();
  EXPECT_FALSE(share.value("shareTitle").toString().isEmpty());
  EXPECT_FALSE(share.value("shareSummary").toString().isEmpty());
  EXPECT_EQ(h.get(share.value("shareImage").toString()).status, 200);
  const HttpResult page = h.get(share.value("shareLink").toString());
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains("<html>"));
  // An unknown exchange id gets 404.
  EXPECT_EQ(h.send("POST", h.web("/promos/redenvelopes/?exid=999999"), {}, demo).status, 404);
}

}  // namespace
