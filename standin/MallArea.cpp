/*
 * Runs the student's points mall: a goods catalogue read from mall.json, goods orders paid in
 * coins, direct top-ups of three kinds, the student's exchange records, and shareable red-envelope
 * links. Each purchase checks the request, takes the coins through World, writes a ledger line
 * with PointsArea::addNote and then one mall_orders row through addRecord. seedDemoRecords works
 * the other way, rebuilding the demo student's records by looking its ledger lines up by name, so
 * goodsNoteName, topUpProductName and topUpNoteName must give the same text on both paths.
 * content_ is read once in the constructor and then shared by seeding, the routes and the envelope
 * answers.
 */
#include "MallArea.h"

#include "AccountsArea.h"
#include "PointsArea.h"
#include "platform/core/Characters.h"

#include <QHash>
#include <QRegularExpression>

namespace standin {

using namespace util;

namespace {

// The kinds of the direct top-ups, by the last segment of their path.
struct TopUpKind {
  // Matched against the route's last segment by kindOf, and also the key of this kind's product
  // list under "direct" in mall.json.
  const char* path;
  // The body field that holds the destination account; "qq" marks the QQ kind, and every other
  // kind must name the student's own mobile number.
  const char* accountKey;
  // A base name: ".svg" and "_banner.svg" are appended whenever a record is shown.
  const char* picture;
  const char* label;  // what the record calls it
};
// Each path is distinct, so kindOf can stop at the first match; "mflow" and "mobile" share an
// account key, so both top up the registered mobile.
constexpr TopUpKind kKinds[] = {
    {"qq", "qq", "mall_topup_qq", "Q币"},
    {"mflow", "mobile", "mall_topup_flow", "流量"},
    {"mobile", "mobile", "mall_topup_mobile", "话费"},
};

// Gives null for any unknown segment, which both top-up routes answer with a not-found reply.
const TopUpKind* kindOf(const QString& path) {
  for (const TopUpKind& k : kKinds)
    if (path == QLatin1String(k.path)) return &k;
  return nullptr;
}

// The operator of a mobile number, by its first three digits (a sample rule).
QString operatorOf(const QString& mobile) {
  // Any prefix in neither list, including a short or empty number, falls to the third operator;
  // for example "18612345678" has head "186" and so lands in the first list.
  static const QStringList unicom = {"130", "131", "132", "155", "156", "185", "186", "166"};
  static const QStringList telecom = {"133", "153", "180", "181", "189", "177", "199"};
  const QString head = mobile.left(3);
  if (unicom.contains(head)) return QStringLiteral("联通");
  if (telecom.contains(head)) return QStringLiteral("电信");
  return QStringLiteral("移动");
}

// Five to eleven digits with no leading zero: "10001" matches, while "01234" and "1234" do not.
bool isQQ(const QString& s) {
  static const QRegularExpression re("^[1-9][0-9]{4,10}$");
  return re.match(s).hasMatch();
}

// Goes by the account key rather than the path, so it is true for the "qq" kind only.
bool isQQKind(const TopUpKind& kind) { return QLatin1String(kind.accountKey) == QLatin1String("qq"); }

// One exchange record: a goods order (ptype 2, with the red envelopes it
// comes with) or a direct top-up (ptype 1). "repeat_key" is read no more (an
// order repeated within a minute once got the first one's answer); the
// column stays for the states that have it.
struct RecordRow {
  qint64 uid;
  int ptype, status;
  QString name, picture;
  int points;
  qint64 atMs;
  QString detail;
  // Stays 0 for top-ups, so their records carry no red envelopes and records() adds no
  // "redEnvelopes" object.
  int envelopes = 0;
};
// repeat_key is always written empty. The id comes from SQLite's last_insert_rowid, read right
// after the insert, and becomes the order id that clients hand back as exid.
qint64 addRecord(World& w, const RecordRow& r) {
  w.exec("INSERT INTO mall_orders (uid, ptype, status, name, picture, points, at_ms, detail, repeat_key, envelopes) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
         {r.uid, r.ptype, r.status, r.name, r.picture, r.points, r.atMs, r.detail, r.envelopes});
  return w.value("SELECT last_insert_rowid()").toLongLong();
}

// What the ledger and the records call a goods order and a top-up.
QString goodsNoteName(const QString& goods) { return QStringLiteral("兑换") + goods; }
// The kind's label, a space, then the product's own name; the same text is used in the record and,
// through topUpNoteName, in the ledger.
QString topUpProductName(const TopUpKind& kind, const QString& product) {
  return QStringLiteral("%1 %2").arg(QString::fromUtf8(kind.label), product);
}
QString topUpNoteName(const QString& productName) { return QStringLiteral("充值") + productName; }

// A goods order's page: where it goes, and whether it has left.
QString goodsDetail(const QString& name, const QString& mobile, const QString& address, const QString& fulladdress,
                    bool shipped) {
  // Name and addresses come from the student and are HTML-escaped; the last paragraph depends only
  // on whether the order has shipped.
  return QStringLiteral("<p style=\"color: #666666; background-color: #f2f2f2;\">收货人：%1 %2</p>"
                        "<p>收货地址：%3%4</p><p>%5</p>")
      .arg(name.toHtmlEscaped(), masked(mobile), address.toHtmlEscaped(), fulladdress.toHtmlEscaped(),
           shipped ? QStringLiteral("订单已发货，请留意查收。") : QStringLiteral("订单已提交，1-4个工作日内发货。"));
}

// A top-up's page; a QQ number shows its first three digits only.
QString topUpDetail(const TopUpKind& kind, const QString& account, const QString& productName) {
  // For example the QQ number "123456789" is shown as "123****"; the mobile kinds go through
  // masked().
  const QString shown = isQQKind(kind) ? account.left(3) + "****" : masked(account);
  return QStringLiteral("<p>已为%1充值%2，请留意到账。</p>").arg(shown.toHtmlEscaped(), productName.toHtmlEscaped());
}

// Goods ordered this long ago have left the warehouse.
constexpr qint64 kShippedAfterMs = 4LL * 24 * 3600 * 1000;

// A top-up answer: the service's own word in "prompt", success in "status".
Reply topUpAnswer(int status, const QString& prompt) {
  // Refusals and success alike use this JSON shape, with status 0 or 1, rather than an error
  // reply.
  return Reply::json(QJsonObject{{"status", status}, {"prompt", prompt}});
}

}  // namespace

// readJson fills contentError_ when it fails; if the file holds something other than an object,
// content_ stays empty, so seed inserts no goods and the mall lists nothing.
MallArea::MallArea(World& world) : Area(world) {
  // Without its file the mall is empty; contentError() says why.
  const auto doc = Content::readJson(w.content().dir, "mall.json", &contentError_);
  if (doc && doc->isObject())
    content_ = doc->object();
  else if (doc)
    contentError_ = QStringLiteral("mall.json holds no object");
}

QStringList MallArea::tables() const {
  return {
      "CREATE TABLE IF NOT EXISTS mall_goods (id INTEGER PRIMARY KEY, ord INTEGER NOT NULL, name TEXT NOT NULL, "
      "picture TEXT NOT NULL, points INTEGER NOT NULL, totalnum INTEGER NOT NULL, usednum INTEGER NOT NULL, "
      "tag TEXT NOT NULL, intro TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS mall_goods_by_ord ON mall_goods (ord)",
      // Every exchange: goods orders (ptype 2) and direct top-ups (ptype 1).
      "CREATE TABLE IF NOT EXISTS mall_orders (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, ptype INTEGER NOT NULL, "
      "status INTEGER NOT NULL, name TEXT NOT NULL, picture TEXT NOT NULL, points INTEGER NOT NULL, "
      "at_ms INTEGER NOT NULL, detail TEXT NOT NULL, repeat_key TEXT NOT NULL, envelopes INTEGER NOT NULL DEFAULT 0, "
      "envelopes_taken INTEGER NOT NULL DEFAULT 0)",
      "CREATE INDEX IF NOT EXISTS mall_orders_by_student ON mall_orders (uid, id DESC)",
      "CREATE TABLE IF NOT EXISTS mall_addresses (uid INTEGER PRIMARY KEY, name TEXT NOT NULL, mobile TEXT NOT NULL, "
      "address TEXT NOT NULL, fulladdress TEXT NOT NULL)",
      // A shared envelope's page, by the token in its link.
      "CREATE TABLE IF NOT EXISTS mall_envelope_links (token TEXT PRIMARY KEY, order_id INTEGER NOT NULL)",
  };
}

// ord counts in file order, so the mall lists goods as the file does. INSERT OR IGNORE keeps a row
// that already exists for an id, together with its usednum. "tag" defaults to "0".
void MallArea::seed() {
  int ord = 0;
  for (const QJsonValue& v : content_.value("goods").toArray()) {
    const QJsonObject g = v.toObject();
    w.exec("INSERT OR IGNORE INTO mall_goods (id, ord, name, picture, points, totalnum, usednum, tag, intro) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {g.value("id").toInteger(), ord++, g.value("name").toString(), g.value("picture").toString(),
            g.value("points").toInt(), g.value("totalnum").toInt(), g.value("usednum").toInt(),
            g.value("tag").toString("0"), g.value("intro").toString()});
  }
  // Once the demo's history has been played, its exchanges are in its ledger.
  w.playAt(w.now(), [this] { seedDemoRecords(); });
}

// The demo student's exchange records agree with its sample ledger: each
// exchange or top-up line there has the record that order or top-up would
// have left, made at the line's moment; its goods went to the address it
// keeps, and its Q-coin top-up went to the QQ number it has bound (a first
// Q-coin top-up binds its number for good).
void MallArea::seedDemoRecords() {
  const DemoStudent& demo = w.content().demo;
  const qint64 uid = w.studentByUsername(demo.mobile);
  // No demo account means no ledger to rebuild from.
  if (uid <= 0) return;
  const QJsonObject to = demo.deliveryAddress;
  const QString name = to.value("name").toString(), mobile = to.value("mobile").toString(),
                address = to.value("address").toString(), fulladdress = to.value("fulladdress").toString();
  // Without a delivery name no address is stored and the goods map stays empty, so exchange lines
  // get no record, since their detail needs the address.
  if (!name.isEmpty())
    w.exec("INSERT OR REPLACE INTO mall_addresses (uid, name, mobile, address, fulladdress) VALUES (?, ?, ?, ?, ?)",
           {uid, name, mobile, address, fulladdress});
  // What each ledger line of an exchange or a top-up stands for.
  struct Goods {
    QString name, picture;
  };
  struct TopUp {
    const TopUpKind* kind;
    QString product;
  };
  QHash<QString, Goods> goods;
  if (!name.isEmpty()) {
    QSqlQuery g = w.exec("SELECT name, picture FROM mall_goods ORDER BY ord");
    while (g.next()) goods.insert(goodsNoteName(g.value(0).toString()), {g.value(0).toString(), g.value(1).toString()});
  }
  QHash<QString, TopUp> topUps;
  // Keys are built with the same helpers directTopUp uses for the ledger, so each product's ledger
  // line finds its kind and product here.
  for (const TopUpKind& kind : kKinds)
    for (const QJsonValue& v : productsOf(kind.path)) {
      const QString product = topUpProductName(kind, v.toObject().value("name").toString());
      topUps.insert(topUpNoteName(product), {&kind, product});
    }
  const QString qq = w.profileFields(uid).value("qq").toString();
  // Defaults to 3 when the content gives no totalNum, the same default as order.
  const int envelopes = content_.value("envelope").toObject().value("totalNum").toInt(3);
  const qint64 now = w.nowMs();
  // Oldest first, so that the records' ids run as their moments do.
  QSqlQuery lines = w.exec("SELECT at_ms, name, points FROM points_notes WHERE uid = ? ORDER BY id", {uid});
  while (lines.next()) {
    const qint64 at = lines.value(0).toLongLong();
    const QString line = lines.value(1).toString();
    // Spending lines are stored as negative points; gains and zero lines give a price of 0 or less
    // and are skipped.
    const int price = -lines.value(2).toInt();
    if (price <= 0) continue;
    if (const auto g = goods.constFind(line); g != goods.constEnd()) {
      // For example, a line made five days before now counts as shipped and gets status 0, while
      // one two days old gets status 1 and the not-yet-shipped detail.
      const bool shipped = now - at >= kShippedAfterMs;
      addRecord(w, {uid, 2, shipped ? 0 : 1, g->name, g->picture, price, at,
                    goodsDetail(name, mobile, address, fulladdress, shipped), envelopes});
    } else if (const auto t = topUps.constFind(line); t != topUps.constEnd()) {
      // The mobile kinds use the demo's mobile; a QQ top-up line is skipped when the profile has
      // no bound QQ number.
      const QString account = isQQKind(*t->kind) ? qq : demo.mobile;
      if (account.isEmpty()) continue;
      addRecord(w, {uid, 1, 0, t->product, QString::fromLatin1(t->kind->picture), price, at,
                    topUpDetail(*t->kind, account, t->product)});
    }
  }
}

void MallArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  // Turns a member handler into the callable that Routes stores, capturing this.
  auto bind = [this](Reply (MallArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kWebBase + "/points/mall/v2", A::Student, bind(&MallArea::mall));
  routes.add("POST", kWebBase + "/points/mall", A::Student, bind(&MallArea::order));
  routes.add("GET", kWebBase + "/points/mall/deliveraddress", A::Student, bind(&MallArea::deliverAddress));
  routes.add("GET", kWebBase + "/points/exchanges", A::Student, bind(&MallArea::exchanges));
  routes.add("GET", kWebBase + "/points/exchanges/more", A::Student, bind(&MallArea::exchangesMore));
  routes.add("GET", kWebBase + "/points/mall/direct/*", A::Student, bind(&MallArea::directProducts));
  routes.add("POST", kWebBase + "/points/mall/direct/*", A::Student, bind(&MallArea::directTopUp));
  routes.add("POST", kWebBase + "/redenvelopes", A::Student, bind(&MallArea::takeEnvelope));
  // Open access, because the link is opened by whoever the student shares it with; the token in
  // the path picks the envelope.
  routes.add("GET", kWebBase + "/redenvelopes/share/*", A::Open, bind(&MallArea::envelopePage));
}

// ---------------------------------------------------------------- goods

QJsonObject MallArea::goodsJson(const Request& r, const QSqlQuery& q) const {
  // The icon and banner addresses come from the one picture name, with the suffixes that records()
  // also uses.
  const QString picture = q.value("picture").toString();
  return QJsonObject{{"id", q.value("id").toLongLong()},
                     {"name", q.value("name").toString()},
                     {"icon", w.pictureAddress(r, picture + ".svg")},
                     {"banner", w.pictureAddress(r, picture + "_banner.svg")},
                     {"points", q.value("points").toInt()},
                     {"totalnum", q.value("totalnum").toInt()},
                     {"usednum", q.value("usednum").toInt()},
                     {"tag", q.value("tag").toString()},
                     {"intro", q.value("intro").toString()}};
}

Reply MallArea::mall(const Request& r) {
  QJsonArray products;
  QSqlQuery q = w.exec("SELECT * FROM mall_goods ORDER BY ord");
  while (q.next()) products.append(goodsJson(r, q));
  // noticeboard is an empty string when the content has none.
  return Reply::json(QJsonObject{{"noticeboard", content_.value("noticeboard").toString()}, {"products", products}});
}

// Answers an empty object when the student has never ordered, since an address is only stored by a
// successful order or by seeding.
Reply MallArea::deliverAddress(const Request& r) {
  QSqlQuery q = w.exec("SELECT name, mobile, address, fulladdress FROM mall_addresses WHERE uid = ?", {r.uid});
  if (!q.next()) return Reply::json(QJsonObject{});
  return Reply::json(QJsonObject{{"name", q.value(0).toString()},
                                 {"mobile", q.value(1).toString()},
                                 {"address", q.value(2).toString()},
                                 {"fulladdress", q.value(3).toString()}});
}

Reply MallArea::order(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  QString idText;
  qint64 productId = 0;
  // productid may arrive as a number or as text; either must parse as an id.
  if (!scalarText(body.value("productid"), &idText) || !parseId(idText, &productId))
    return badRequest("productid is required");
  const QJsonObject to = body.value("deliveraddress").toObject();
  const QString name = to.value("name").toString().trimmed(), mobile = to.value("mobile").toString().trimmed(),
                address = to.value("address").toString().trimmed(),
                fulladdress = to.value("fulladdress").toString().trimmed();
  if (name.isEmpty() || address.isEmpty() || fulladdress.isEmpty())
    return Reply::error(400, 5, "收货地址不完整", "deliveraddress needs name, mobile, address and fulladdress");
  // The mobile number gets its own check so its refusal can name the number.
  if (!isMobile(mobile)) return Reply::error(400, 5, "请输入合法的手机号码", "deliveraddress.mobile is no mobile number");
  // Lengths in characters as the application counts them (an emoji
  // sequence is one), as the comment's.
  struct Limit {
    const QString& text;
    int most;
    const char* refusal;
  };
  // Each field is refused for a NUL character first, then for length counted by
  // platform::Characters::count, so one emoji sequence counts as one character.
  for (const Limit& l : {Limit{name, kNameLimit, "收货人姓名不能超过20个字"}, Limit{address, kRegionLimit, "所在区域不能超过60个字"},
                         Limit{fulladdress, kDetailLimit, "详细地址不能超过100个字"}}) {
    if (hasNul(l.text)) return Reply::error(400, 5, "收货地址含有无效字符", "deliveraddress holds a NUL character");
    if (platform::Characters::count(l.text) > l.most) return Reply::error(400, 5, l.refusal, "a deliveraddress field is too long");
  }
  const QString comments = body.value("comments").toString();
  if (hasNul(comments)) return Reply::error(400, 6, "留言含有无效字符", "comments hold a NUL character");
  if (platform::Characters::count(comments) > kCommentLimit) return Reply::error(400, 6, "留言不能超过45字", "comments too long");

  QSqlQuery g = w.exec("SELECT * FROM mall_goods WHERE id = ?", {productId});
  if (!g.next()) return notFound("没有这个商品", "unknown product id");
  const int price = g.value("points").toInt();
  const QString productName = g.value("name").toString();

  // Every order is checked and paid on its own: the program takes no second
  // tap while an order runs, so a second order is a purchase the student meant.
  if (g.value("usednum").toInt() >= g.value("totalnum").toInt())
    return Reply::error(400, 2, "该商品已兑完，请等待补货", "out of stock");
  const int coins = w.points(r.uid);
  if (coins < price) return Reply::error(400, 3, "金币不足", "not enough coins");

  // Stock, coins, ledger line, record and saved address are written in this order. The answer's
  // balance is worked out from the balance read earlier, not read again.
  w.exec("UPDATE mall_goods SET usednum = usednum + 1 WHERE id = ?", {productId});
  w.addPoints(r.uid, -price);
  PointsArea::addNote(w, r.uid, goodsNoteName(productName), -price);
  const QString detail = goodsDetail(name, mobile, address, fulladdress, false);
  const QJsonObject envelope = content_.value("envelope").toObject();
  const qint64 orderId = addRecord(w, {r.uid, 2, 1, productName, g.value("picture").toString(), price, w.nowMs(), detail,
                                      envelope.value("totalNum").toInt(3)});
  // The latest order's address replaces the stored one, and deliverAddress hands it back next
  // time.
  w.exec("INSERT OR REPLACE INTO mall_addresses (uid, name, mobile, address, fulladdress) VALUES (?, ?, ?, ?, ?)",
         {r.uid, name, mobile, address, fulladdress});
  w.log(QString("mall: order %1 of product %2 by student %3").arg(orderId).arg(productId).arg(r.uid));
  // For example, a balance of 500 and a price of 120 give "points" 380 in the answer.
  return Reply::ok({{"id", orderId},
                    {"points", coins - price},
                    {"redEnvelopes", QJsonObject{{"totalNum", envelope.value("totalNum").toInt(3)},
                                                 {"summary", envelope.value("summary").toString()}}}},
                   "兑换成功");
}

// ---------------------------------------------------------------- records

QJsonArray MallArea::records(const Request& r, QSqlQuery q) const {
  // Rows come in the order of the given query; all records share the content's single envelope
  // summary.
  QJsonArray list;
  const QJsonObject envelope = content_.value("envelope").toObject();
  while (q.next()) {
    QJsonObject record{{"id", q.value("id").toLongLong()},
                       {"status", q.value("status").toInt()},
                       {"ptype", q.value("ptype").toInt()},
                       {"product", QJsonObject{{"name", q.value("name").toString()},
                                               {"icon", w.pictureAddress(r, q.value("picture").toString() + ".svg")},
                                               {"banner", w.pictureAddress(r, q.value("picture").toString() + "_banner.svg")},
                                               {"points", q.value("points").toInt()},
                                               {"create_time", timeText(QDateTime::fromMSecsSinceEpoch(
                                                                   q.value("at_ms").toLongLong()))}}},
                       {"rlt_detail", q.value("detail").toString()}};
    // Only goods orders made with envelopes get a "redEnvelopes" object, holding their stored
    // count rather than the current content's.
    if (q.value("envelopes").toInt() > 0)
      record.insert("redEnvelopes", QJsonObject{{"totalNum", q.value("envelopes").toInt()},
                                                {"summary", envelope.value("summary").toString()}});
    list.append(record);
  }
  return list;
}

// The newest kRecordsPage records; the last id given out is what exchangesMore takes as lastid.
Reply MallArea::exchanges(const Request& r) {
  return Reply::json(
      records(r, w.exec("SELECT * FROM mall_orders WHERE uid = ? ORDER BY id DESC LIMIT ?", {r.uid, kRecordsPage})));
}

Reply MallArea::exchangesMore(const Request& r) {
  qint64 lastId = 0;
  if (!parseId(r.queryValue("lastid"), &lastId)) return badRequest("lastid is required");
  bool ok = false;
  int n = r.queryValue("n").toInt(&ok);
  // A missing, unparsable or non-positive n gives kRecordsPage; any larger value is capped at
  // kMaxRecordsPage.
  if (!ok || n <= 0) n = kRecordsPage;
  n = std::min(n, kMaxRecordsPage);
  // Ids lower than lastid continue the newest-first order, so repeated calls walk back through the
  // history with no overlap.
  return Reply::json(records(
      r, w.exec("SELECT * FROM mall_orders WHERE uid = ? AND id < ? ORDER BY id DESC LIMIT ?", {r.uid, lastId, n})));
}

// ---------------------------------------------------------------- top-ups

QJsonArray MallArea::productsOf(const QString& kind) const {
  // An empty array for a kind the content does not list.
  return content_.value("direct").toObject().value(kind).toArray();
}

Reply MallArea::directProducts(const Request& r) {
  const TopUpKind* kind = kindOf(r.args.value(0));
  if (!kind) return notFound("没有这个充值", "unknown top-up kind");
  QJsonObject answer{{"par_values", productsOf(kind->path)}, {"noticeboard", ""}};
  // For QQ the bound number is sent only when there is one; the mobile kinds always get the
  // registered mobile and its operator.
  if (isQQKind(*kind)) {
    const QString qq = w.profileFields(r.uid).value("qq").toString();
    if (!qq.isEmpty()) answer.insert("qq", qq);
  } else {
    const QString mobile = w.mobile(r.uid);
    answer.insert("mobile", mobile);
    answer.insert("sp", operatorOf(mobile));
  }
  return Reply::json(answer);
}

Reply MallArea::directTopUp(const Request& r) {
  const TopUpKind* kind = kindOf(r.args.value(0));
  if (!kind) return notFound("没有这个充值", "unknown top-up kind");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  QString parValue, prodid, account;
  // The product is picked by par_value compared as text, so a file value of 10 matches "10" or the
  // number 10.
  if (!scalarText(body.value("par_value"), &parValue)) return badRequest("par_value is required");
  // prodid is only compared for the "mobile" path, where several products may share one par_value.
  scalarText(body.value("prodid"), &prodid);
  scalarText(body.value(kind->accountKey), &account);
  account = account.trimmed();

  QJsonObject product;
  for (const QJsonValue& v : productsOf(kind->path)) {
    const QJsonObject p = v.toObject();
    if (QString::number(p.value("par_value").toInt()) != parValue) continue;
    if (QLatin1String(kind->path) == QLatin1String("mobile") && p.value("prodid").toString() != prodid) continue;
    product = p;
  }
  if (product.isEmpty()) return Reply::error(400, 2, "没有这个充值商品", "unknown top-up product");
  // Any status other than 1 is answered as sold out for today.
  if (product.value("status").toInt() != 1) return topUpAnswer(0, QStringLiteral("该商品今日已售罄，明天再来吧"));

  const QString mobile = w.mobile(r.uid);
  QString boundQQ;
  // A QQ number must be well-formed and, once a number is bound, must be that number; the other
  // kinds accept only the registered mobile.
  if (isQQKind(*kind)) {
    if (!isQQ(account)) return topUpAnswer(0, QStringLiteral("QQ号码格式不正确"));
    boundQQ = w.profileFields(r.uid).value("qq").toString();
    if (!boundQQ.isEmpty() && boundQQ != account) return topUpAnswer(0, QStringLiteral("Q币只能充值到已绑定的QQ号"));
  } else if (account != mobile) {
    return topUpAnswer(0, QStringLiteral("话费和流量充值仅支持账户注册手机号"));
  }
  const int price = product.value("points").toInt();
  // Coins are checked before asking for the SMS code, so no code is asked for a top-up the student
  // cannot afford.
  if (w.points(r.uid) < price) return topUpAnswer(0, QStringLiteral("金币不足，无法充值"));

  // Coins leave only after an SMS check: without a code the answer names the
  // number the code goes to.
  const QString code = QString::fromUtf8(r.header("code")).trimmed();
  // The first call has no "code" header and gets a 406 naming the mobile in "msg"; the client
  // sends the same request again with the code.
  if (code.isEmpty())
    return Reply::json(QJsonObject{{"code", 406}, {"msg", mobile}, {"mtype", 1}, {"detail", "an SMS check is needed"}},
                       406);
  // The codes the application API sends ("/auth/verifymobile" with c = 4).
  if (auto refused = AccountsArea::spendSmsCode(w, mobile, "4", code)) return *refused;

  // The first accepted QQ top-up binds its number to the profile, and later QQ top-ups must match
  // it.
  if (isQQKind(*kind) && boundQQ.isEmpty())
    w.updateProfile(r.uid, QJsonObject{{"qq", account}});
  w.addPoints(r.uid, -price);
  const QString productName = topUpProductName(*kind, product.value("name").toString());
  PointsArea::addNote(w, r.uid, topUpNoteName(productName), -price);
  const QString detail = topUpDetail(*kind, account, productName);
  // Top-up records start at status 0, the status a goods record gets once it has shipped.
  addRecord(w, {r.uid, 1, 0, productName, QString::fromLatin1(kind->picture), price, w.nowMs(), detail});
  w.log(QString("mall: top-up %1 for student %2").arg(productName).arg(r.uid));
  return topUpAnswer(1, QStringLiteral("充值成功，一般10分钟内到账"));
}

// ---------------------------------------------------------------- red envelopes

Reply MallArea::takeEnvelope(const Request& r) {
  qint64 orderId = 0;
  // The order must belong to the requesting student and have been made with envelopes.
  if (!parseId(r.queryValue("exid"), &orderId)) return badRequest("exid is required");
  QSqlQuery q = w.exec("SELECT envelopes FROM mall_orders WHERE id = ? AND uid = ?", {orderId, r.uid});
  if (!q.next() || q.value(0).toInt() <= 0) return notFound("没有这个红包", "no envelope for this exchange");
  // Every call counts one more take, while the share token is made once per order and then reused.
  w.exec("UPDATE mall_orders SET envelopes_taken = envelopes_taken + 1 WHERE id = ?", {orderId});
  QString token = w.value("SELECT token FROM mall_envelope_links WHERE order_id = ?", {orderId}).toString();
  if (token.isEmpty()) {
    token = World::newToken();
    w.exec("INSERT INTO mall_envelope_links (token, order_id) VALUES (?, ?)", {token, orderId});
  }
  const QJsonObject envelope = content_.value("envelope").toObject();
  const QString host = QString::fromLatin1(r.header("host"));
  // A Host made only of letters, digits, dots, colons, brackets and hyphens becomes the link's
  // base; any other value, including an empty one, gives the fixed local address.
  static const QRegularExpression hostRe("^[A-Za-z0-9.:\\[\\]-]+$");
  const QString base = hostRe.match(host).hasMatch() ? "http://" + host : QStringLiteral("http://127.0.0.1:8080");
  return Reply::json(QJsonObject{{"shareImage", w.pictureAddress(r, envelope.value("picture").toString() + ".svg")},
                                 {"shareTitle", envelope.value("title").toString()},
                                 {"shareSummary", envelope.value("text").toString()},
                                 {"shareLink", base + kWebBase + "/redenvelopes/share/" + token}});
}

Reply MallArea::envelopePage(const Request& r) {
  const QString token = r.args.value(0);
  // value() gives an invalid variant when no row matches, so an unknown token is answered as not
  // found.
  if (!w.value("SELECT 1 FROM mall_envelope_links WHERE token = ?", {token}).isValid())
    return notFound("红包不存在", "no shared envelope with this link");
  const QJsonObject envelope = content_.value("envelope").toObject();
  // The page a friend opens from the share: the only answer here that is not JSON.
  Reply page;
  page.contentType = "text/html; charset=utf-8";
  // Title and text are HTML-escaped before they go into the page, and the page is sent as UTF-8 to
  // match its content type.
  page.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>知岛红包</title></head>"
                             "<body style=\"text-align:center;color:#894000;background:#f2eccd;\"><h2>%1</h2><p>%2</p>"
                             "</body></html>")
                  .arg(envelope.value("title").toString().toHtmlEscaped(), envelope.value("text").toString().toHtmlEscaped())
                  .toUtf8();
  return page;
}

}  // namespace standin
