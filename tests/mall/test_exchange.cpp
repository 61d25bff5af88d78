// The exchange tab: the three chained requests, the grid of top-ups and
// goods, the balance, the ledger and records entries.
#include "MallTestSupport.h"
#include "mall/DetialCellView.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeListViewController.h"
#include "mall/ExchangeViewController.h"
#include "mall/QbiViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "rewards/MyGoldenViewController.h"

namespace {

using namespace mall_test;

// One goods record. tag picks the corner badge: in the grid test 1 and 2 show two different badge
// images, and the default 0 shows none.
Value goods(int id, const QString& name, int points, const QString& tag = "0") {
  return Value{{"id", id},
               {"icon", QString("http://img.test/g%1.png").arg(id)},
               {"banner", QString("http://img.test/b%1.png").arg(id)},
               {"name", name},
               {"points", points},
               {"usednum", 3},
               {"totalnum", 10},
               {"intro", "<p>介绍</p>"},
               {"tag", tag}};
}

// Mall answer with an empty noticeboard, so no alert appears, and two goods tagged 1 and 2, in
// that order.
const Value kMall{{"noticeboard", ""},
                  {"products", Value::List{goods(11, "卡通水杯", 800, "1"), goods(12, "文具套装", 1200, "2")}}};

class ExchangeTab : public MallScreens {
 protected:
  std::shared_ptr<ExchangeViewController> tab = std::make_shared<ExchangeViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  // Each path is answered on every call through always(), so reappearances and repeated taps are
  // answered too. The defaults give a balance of 2000 and a one-entry ledger.
  void answerAll(const Value& balance = Value{{"points", 2000}}, const Value& mall = kMall,
                 const Value& ledger = Value::List{Value{{"id", 1}, {"points", 20}}}) {
    screen.http().onPath("GET", "/promos/points/point").always().json(balance);
    screen.http().onPath("GET", "/promos/points/mall/v2").always().json(mall);
    screen.http().onPath("GET", "/promos/points/notes").always().json(ledger);
  }
  // One pass of pending work per request, because each request in the chain goes out only after
  // the previous one has finished.
  void open() {
    nav = screen.showInNavigation(tab);
    screen.runPending();
    screen.runPending();
    screen.runPending();
  }
  // Looks up the grid cell for the item in section 0. The cast gives null if no such cell is
  // built.
  std::shared_ptr<DetialCellView> cell(int item) {
    return std::dynamic_pointer_cast<DetialCellView>(tab->grid()->cellForItem(ui::IndexPath::forItem(item, 0)));
  }
};

TEST_F(ExchangeTab, ChainsItsThreeRequestsOneAfterTheOtherWhateverTheirOutcome) {
  open();
  auto& http = screen.http();
  // Only the balance goes out first.
  ASSERT_EQ(http.count("GET", "/promos/points"), 1) << http.describe();
  // All three requests share the /promos/points prefix, so a count of one means the mall and the
  // ledger have not gone out yet.
  const auto& first = http.at(0);
  EXPECT_EQ(first.url, web("/points/point"));
  EXPECT_EQ(first.header("Authorization"), "Token tok-mall");
  // No os or Content-Type header is sent on this GET, and exactly three JSON types are accepted.
  EXPECT_FALSE(first.hasHeader("os"));
  EXPECT_FALSE(first.hasHeader("Content-Type"));
  EXPECT_EQ(first.acceptedContentTypes, QStringList({"application/json", "text/json", "text/javascript"}));

  // A failed balance still lets the mall go out, and a failed mall the ledger.
  http.respond("GET", "/points/point", FakeHttp::Reply::withStatus(500));
  screen.runPending();
  // The mall is asked for with from=activepage once the balance has failed.
  ASSERT_TRUE(http.findLast("GET", "/points/mall/v2?from=activepage"));
  EXPECT_EQ(http.count("GET", "/points/notes"), 0);
  http.respond("GET", "/points/mall/v2", FakeHttp::Reply::unreachable());
  screen.runPending();
  EXPECT_EQ(http.count("GET", "/points/notes"), 1);
  // Nothing changed on screen: the three offers, the balance unknown.
  EXPECT_EQ(tab->resultArray().size(), 3);
  // An unknown balance stays unset, even though the label prints 0, so nothing reads it as a real
  // zero.
  EXPECT_FALSE(tab->myGoldenNum());
  EXPECT_EQ(tab->jinbiLabel()->text(), "我的金币:0");
}

TEST_F(ExchangeTab, ShowsTheBalanceTheOffersAndTheGoods) {
  answerAll();
  open();
  screen.settle();
  EXPECT_EQ(tab->myGoldenNum(), QString("2000"));
  // A known balance prints with a space after the colon. The unknown one, above, prints without a
  // space.
  EXPECT_EQ(tab->jinbiLabel()->text(), "我的金币: 2000");
  // The coins button is sized around its label: 65 design units, plus the label's width, plus 6.
  EXPECT_NEAR(tab->jinbiButton()->diy_width(), ui::d(65) + tab->jinbiLabel()->diy_width() + 6, 0.01);
  // Five cells: the three fixed top-ups, then the two goods in the order of the answer. The
  // one-entry ledger is kept in glodArray.
  ASSERT_EQ(tab->resultArray().size(), 5);
  EXPECT_EQ(tab->glodArray().size(), 1);

  struct Case {
    int item;
    QString name, price, icon, badge;
  };
  // Top-ups show a small icon and hide the picture. Goods do the opposite, and tags 1 and 2 pick
  // their badges.
  const Case cases[] = {{0, "Q币", "100金币", "icon_qq", ""},
                        {1, "流量", "300金币", "icon_data", ""},
                        {2, "话费", "1000金币", "icon_huafei", ""},
                        {3, "卡通水杯", "800金币", "", "exchange_xinpin"},
                        {4, "文具套装", "1200金币", "", "exchange_remai"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto view = cell(c.item);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->contenLab()->text(), c.name);
    EXPECT_EQ(view->jinbiLabel()->text(), c.price);
    EXPECT_EQ(view->smImage()->alpha(), c.icon.isEmpty() ? 0.0 : 1.0);
    EXPECT_EQ(view->picImage()->alpha(), c.icon.isEmpty() ? 1.0 : 0.0);
    if (!c.icon.isEmpty()) EXPECT_EQ(view->smImage()->imageName(), c.icon);
    EXPECT_EQ(view->rightImage()->alpha(), c.badge.isEmpty() ? 0.0 : 1.0);
    if (!c.badge.isEmpty()) EXPECT_EQ(view->rightImage()->imageName(), c.badge);
  }
  // Goods pictures load from the icon URL, not the banner.
  EXPECT_EQ(cell(3)->picImage()->imageUrl(), "http://img.test/g11.png");
  EXPECT_FALSE(screen.alert());  // an empty notice shows nothing
  // Two columns.
  EXPECT_EQ(tab->grid()->columns(), 2);
  screen.snapshot("mall-exchange-tab");
}

TEST_F(ExchangeTab, NoticeboardAndEmptyOrMissingProducts) {
  // A non-empty notice opens an alert with no title and one button. An empty products list leaves
  // only the three top-ups.
  answerAll(Value{{"points", 5}}, Value{{"noticeboard", "今晚补货"}, {"products", Value::List{}}});
  open();
  ASSERT_TRUE(screen.alert());
  EXPECT_EQ(screen.alert()->message(), "今晚补货");
  EXPECT_TRUE(screen.alert()->title().isEmpty());
  EXPECT_EQ(screen.alert()->buttonTitles(), QStringList({"确定"}));
  EXPECT_TRUE(screen.chooseInAlert("确定"));
  EXPECT_EQ(tab->resultArray().size(), 3);
}

TEST_F(ExchangeTab, CellsOpenTheTopUpOrTheGoodsDetailWithTheBalance) {
  answerAll();
  open();
  screen.settle();
  // Item 2 is the third top-up. It opens the top-up page as type 3, with its title and the balance
  // text.
  tab->grid()->tapItem(ui::IndexPath::forItem(2, 0));
  screen.settle();
  auto topUp = screen.topAs<QbiViewController>();
  ASSERT_TRUE(topUp);
  EXPECT_EQ(topUp->type(), 3);
  EXPECT_EQ(topUp->titleS(), "充话费");
  EXPECT_EQ(topUp->jinBiNum(), QString("2000"));
  // Popped without animation so the next tap is made on the tab.
  nav->popViewControllerAnimated(false);
  screen.settle();

  // Item 4 is the second of the goods. It opens that product's detail with the same balance.
  tab->grid()->tapItem(ui::IndexPath::forItem(4, 0));
  screen.settle();
  auto detail = screen.topAs<DetialViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->dict()["name"].text(), "文具套装");
  EXPECT_EQ(detail->jinbiNo(), QString("2000"));
}

TEST_F(ExchangeTab, BeforeTheBalanceArrivesNoBalanceIsHandedOver) {
  screen.http().onPath("GET", "/promos/points/mall/v2").always().json(kMall);
  open();  // the balance request stays unanswered
  EXPECT_EQ(tab->jinbiLabel()->text(), "我的金币:0");
  tab->grid()->tapItem(ui::IndexPath::forItem(0, 0));
  screen.settle();
  auto topUp = screen.topAs<QbiViewController>();
  ASSERT_TRUE(topUp);
  // With the balance unanswered, the top-up page is handed no balance at all, not a zero.
  EXPECT_FALSE(topUp->jinBiNum());
}

TEST_F(ExchangeTab, LedgerEntryNeedsEntries) {
  // An empty list and an object that is not a list both mean no entries. Either way the coins
  // button shows a hint and opens nothing.
  for (const Value& ledger : {Value(Value::List{}), Value(Value{{"code", 1}})}) {
    screen.http().reset();
    answerAll(Value{{"points", 10}}, kMall, ledger);
    // A fresh tab each round, so the first round's ledger answer is not already held.
    tab = std::make_shared<ExchangeViewController>();
    open();
    ASSERT_TRUE(screen.tap(tab->jinbiButton()));
    EXPECT_EQ(hintOn(*tab), "金币数量为0，请尽快去赚金币吧");
    EXPECT_EQ(screen.topViewController(), tab);
  }
}

TEST_F(ExchangeTab, LedgerEntryOpensTheLedgerWithItsFirstPage) {
  // Each answered once: what the ledger page asks for itself stays unanswered.
  screen.http().onPath("GET", "/promos/points/point").json(Value{{"points", 2000}});
  screen.http().onPath("GET", "/promos/points/mall/v2").json(kMall);
  screen.http().onPath("GET", "/promos/points/notes").json(Value::List{Value{{"id", 1}, {"points", 20}}});
  open();
  // Only the ledger the tab itself fetched decides whether the ledger page opens.
  ASSERT_TRUE(screen.tap(tab->jinbiButton()));
  screen.settle();
  EXPECT_TRUE(screen.topAs<MyGoldenViewController>());
}

TEST_F(ExchangeTab, RecordsEntryOpensTheRecordsOrSaysTheyAreEmpty) {
  answerAll();
  open();
  // An empty records list gives a hint instead of a push.
  screen.http().onPath("GET", "/promos/points/exchanges").json(Value::List{});
  ASSERT_TRUE(screen.tap(tab->listButton()));
  screen.runPending();
  EXPECT_EQ(hintOn(*tab), "你的兑换记录为空");

  const Value records = Value::List{Value{{"id", 57}, {"product", Value{{"name", "卡通水杯"}}}, {"status", 0}}};
  // The answer is delayed by half a second so the second tap lands while the first request is
  // still running.
  screen.http().onPath("GET", "/promos/points/exchanges").after(0.5).json(records);
  ASSERT_TRUE(screen.tap(tab->listButton()));
  ASSERT_TRUE(screen.tap(tab->listButton()));  // a second tap while it runs opens nothing more
  screen.settle();
  // Two requests in all: the earlier empty one and a single one from the double tap.
  EXPECT_EQ(screen.http().count("GET", "/points/exchanges"), 2);
  auto list = screen.topAs<ExchangeListViewController>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->resultArray().size(), 1);
  // The root tab plus a single records page.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ExchangeTab, EveryAppearanceRebuildsAroundTheKeptGridAndAsksAgain) {
  answerAll();
  open();
  screen.settle();
  auto grid = tab->grid();
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  // While hidden, the tab's view is emptied of all its subviews.
  EXPECT_TRUE(tab->view()->subviews().empty());
  nav->popViewControllerAnimated(false);
  screen.settle();
  // Coming back rebuilds the view around the same grid object and asks for the balance again.
  EXPECT_EQ(tab->grid(), grid);
  EXPECT_TRUE(grid->isDescendantOfView(tab->view().get()));
  EXPECT_EQ(screen.http().count("GET", "/points/point"), 2);
  // The balance already known stays on the rebuilt head.
  EXPECT_EQ(tab->jinbiLabel()->text(), "我的金币: 2000");
}

TEST_F(ExchangeTab, ARefusedSessionSignsOut) {
  screen.http().onPath("GET", "/promos/points/point").status(403);
  screen.http().onPath("GET", "/promos/points/mall/v2").always().json(kMall);
  open();
  screen.settle();
  // A 403 on the balance clears the session token.
  EXPECT_TRUE(UserInfo::shareUserInfo().token().textOr("").isEmpty());
  // The chain went on.
  EXPECT_EQ(screen.http().count("GET", "/points/notes"), 1);
}

}  // namespace
