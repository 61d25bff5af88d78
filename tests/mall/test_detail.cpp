// The goods detail (the buy button's states, a balance not yet known, a
// page that fails to load, where the page may go) and the exchange detail.
#include "MallTestSupport.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeDetialViewController.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebEngineTest.h"

namespace {

using namespace mall_test;

// The page holds the services' HTML under a policy, in its head, that lets
// none of the HTML's scripts run.
void expectScriptsBlocked(const QString& html) {
  // Asserted first because a missing policy gives -1, and -1 sits before any index of <body, so
  // the ordering check below would pass without a policy.
  const auto policy = html.indexOf("Content-Security-Policy");
  ASSERT_GE(policy, 0) << html.toStdString();
  EXPECT_TRUE(html.contains("script-src 'none'"));
  // This check and the next one together place the policy inside a closed head that ends before
  // the body starts.
  EXPECT_LT(policy, html.indexOf("<body")) << "the policy stands in the head";
  EXPECT_LT(html.indexOf("</head>"), html.indexOf("<body"));
}

// Builds one goods record. points is the price, and usednum and totalnum give the stock. The intro
// carries an outbound link for the navigation test.
Value product(int points, int used, int total) {
  return Value{{"id", "g-77"},  {"name", "卡通水杯"},  {"points", points},
               {"usednum", used}, {"totalnum", total}, {"banner", "http://img.test/b.png"},
               {"intro", "<p>保温<a href=\"http://elsewhere.test/\">链接</a></p>"}};
}

// Each test puts a plain root under the goods page, so the page sits second on the navigation
// stack.
class GoodsDetail : public MallScreens {
 protected:
  std::shared_ptr<DetialViewController> page = std::make_shared<DetialViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  // Dict and balance are set before the push, so the page has both when it first appears. A
  // nullopt balance means unknown, not zero.
  void open(const Value& dict, std::optional<QString> balance) {
    page->setDict(dict);
    page->setJinbiNo(balance);
    nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(page, false);
    screen.settle();
  }
};

TEST_F(GoodsDetail, BuyButtonFollowsCoinsThenStock) {
  struct Case {
    const char* name;
    int balance, points, used, total;
    const char* image;
    DetialViewController::BuyState state;
  };
  // The cases trace the order of the checks. A balance of 500 against a price of 500 is refused,
  // and 501 passes. When both coins and stock fail (balance 10, used 10 of 10), the coins image
  // wins. Stock counts as out once used reaches total, and also when used passes it (12 of 10).
  const Case cases[] = {
      {"equal is not enough", 500, 500, 1, 10, "buy_no_jinbi", DetialViewController::BuyState::NotEnoughCoins},
      {"one more is enough", 501, 500, 1, 10, "buy_yes", DetialViewController::BuyState::Buy},
      {"coins come first", 10, 500, 10, 10, "buy_no_jinbi", DetialViewController::BuyState::NotEnoughCoins},
      {"sold out", 900, 500, 10, 10, "buy_no_prod", DetialViewController::BuyState::SoldOut},
      {"overdrawn stock", 900, 500, 12, 10, "buy_no_prod", DetialViewController::BuyState::SoldOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round gets a fresh page, because open pushes the fixture's page member and no round
    // should see the previous round's state.
    page = std::make_shared<DetialViewController>();
    open(product(c.points, c.used, c.total), QString::number(c.balance));
    EXPECT_EQ(page->buyState(), c.state);
    EXPECT_FALSE(page->buyButton()->isHidden());
    EXPECT_EQ(page->buyButton()->currentBackgroundImageName(), c.image);
    // Only the Buy state takes taps. The other two states show their image but ignore touches.
    EXPECT_EQ(page->buyButton()->isUserInteractionEnabled(), c.state == DetialViewController::BuyState::Buy);
  }
  EXPECT_EQ(screen.http().count("GET", "/points/point"), 0);  // every balance was known
  // The screen now holds the last case, used 12 of total 10. Remaining prints as 0, not -2, and
  // the exchanged count shows the raw 12.
  EXPECT_TRUE(screen.isShowing("剩余:0"));
  EXPECT_TRUE(screen.isShowing("已兑换:12"));
}

// The button stays hidden until a balance is known. The request carries the session token.
TEST_F(GoodsDetail, AnUnknownBalanceIsAskedForNotReadAsZero) {
  open(product(500, 1, 10), std::nullopt);
  EXPECT_TRUE(page->buyButton()->isHidden());
  const auto* ask = screen.http().find("GET", "/promos/points/point");
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->header("Authorization"), "Token tok-mall");
  // A balance of 800 against the price of 500 turns the button to Buy once the reply is run.
  screen.http().respondJson(ask->index, Value{{"points", 800}});
  screen.runPending();
  EXPECT_EQ(page->buyState(), DetialViewController::BuyState::Buy);
  EXPECT_FALSE(page->buyButton()->isHidden());

  // When the balance cannot be had, the service's own check of the order
  // decides: the button is offered while stock remains.
  page = std::make_shared<DetialViewController>();
  // Second page, where the balance request is answered with an HTML error page instead of JSON.
  open(product(500, 1, 10), std::nullopt);
  screen.http().respond("GET", "/points/point", FakeHttp::Reply::text("<html>502</html>", "text/html", 502));
  screen.runPending();
  // With the balance never known, used 1 of 10 still leaves stock, so the state settles on Buy.
  EXPECT_EQ(page->buyState(), DetialViewController::BuyState::Buy);
  screen.snapshot("mall-goods-detail");
}

TEST_F(GoodsDetail, PageThatFailsToLoadStillShowsTheButton) {
  page->setDict(product(100, 0, 5));
  page->setJinbiNo(QString("300"));
  nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
  nav->pushViewController(page, false);
  // The failure arrives before settle, while the page is still coming in. Neither the button nor
  // the web view may stay hidden after it.
  page->webViewDidFailLoad(*page->webView(), "net::ERR_FAILED");
  screen.settle();
  EXPECT_FALSE(page->buyButton()->isHidden());
  EXPECT_FALSE(page->webView()->isHidden());
}

TEST_F(GoodsDetail, IntroductionRunsNoScriptCannotNavigateAwayAndGetsTheHouseLook) {
  auto dict = product(100, 0, 5);
  // A script tag is added to the intro so the policy check has a real script to block.
  dict.set("intro", "<p>保温<a href=\"http://elsewhere.test/\">链接</a></p><script>alert(1)</script>");
  open(dict, QString("300"));
  // The cast relies on the test platform's engine. It exposes the loaded HTML and the scripts the
  // page evaluated.
  auto& engine = static_cast<ui::WebEngineTest&>(page->webView()->engine());
  const QString html = engine.html();
  EXPECT_TRUE(html.contains("保温"));
  expectScriptsBlocked(html);
  // Recoloured once loaded, then shown with the buy button.
  EXPECT_TRUE(engine.evaluatedScripts().contains(
      "document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#b67f2d'"));
  EXPECT_FALSE(page->webView()->isHidden());

  // A tap on the introduction's link leaves the page where it is.
  const int loads = page->webView()->loadCount();
  // Load count, URL and HTML are captured so the test can show that following the link changes
  // none of them.
  const QUrl shown = engine.url();
  engine.followLink(QUrl("http://elsewhere.test/"));
  screen.settle();
  EXPECT_EQ(engine.url(), shown);
  EXPECT_EQ(engine.html(), html);
  EXPECT_EQ(page->webView()->loadCount(), loads);
  // The page's header view is still the web view's content header after the tap.
  EXPECT_EQ(page->webView()->contentHeader(), page->header());
}

TEST_F(GoodsDetail, BuyHandsThePriceTextAndTheIdUnchanged) {
  open(product(100, 0, 5), QString("300"));
  ASSERT_TRUE(screen.tap(page->buyButton()));
  page->click();  // a second tap while the order page slides in pushes nothing more
  screen.settle();
  auto order = screen.topAs<QuerenOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->productName(), "卡通水杯");
  EXPECT_EQ(order->buyPrice(), "100金币");
  // The id reaches the order page as the text g-77 and is not turned into a number.
  EXPECT_TRUE(order->productid().isText());
  EXPECT_EQ(order->productid().text(), "g-77");
  // Three controllers: the plain root, the goods page and a single order page.
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

class ExchangeDetail : public MallScreens {};

TEST_F(ExchangeDetail, ShowsTheProductAndTheResultWithoutTheGreyStyleOrItsScripts) {
  auto page = std::make_shared<ExchangeDetialViewController>();
  page->setDict(Value{{"product", Value{{"banner", "http://img.test/b.png"}, {"name", "卡通水杯"}, {"points", 800}}},
                      {"rlt_detail",
                       "<p style=\"color: #666666; background-color: #f2f2f2;\">已发货，单号 SF1234</p>"
                       "<a href=\"http://x.test/\">查询</a><img src=x onerror=\"alert(1)\">"}});
  auto nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
  nav->pushViewController(page, false);
  screen.settle();
  EXPECT_TRUE(screen.isShowing("兑换详情"));
  EXPECT_TRUE(screen.isShowing("卡通水杯"));
  EXPECT_TRUE(screen.isShowing("800金币"));
  auto& engine = static_cast<ui::WebEngineTest&>(page->webView()->engine());
  const QString html = engine.html();
  // The inline style attribute is dropped but the space before it is kept, giving <p >. The grey
  // background colour goes with it.
  EXPECT_TRUE(html.contains("<p >已发货，单号 SF1234</p>")) << html.toStdString();
  EXPECT_FALSE(html.contains("#f2f2f2"));
  expectScriptsBlocked(html);
  EXPECT_FALSE(page->webView()->isHidden());
  // A positive height shows the web view was sized to its content before being shown.
  EXPECT_GT(page->webView()->diy_height(), 0);

  const QUrl shown = engine.url();
  // The link is followed from inside the engine. URL and HTML must stay as they were.
  engine.followLink(QUrl("http://x.test/"));
  screen.settle();
  EXPECT_EQ(engine.url(), shown);
  EXPECT_EQ(engine.html(), html);
  screen.snapshot("mall-exchange-detail");
}

}  // namespace
