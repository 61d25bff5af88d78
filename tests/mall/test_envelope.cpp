// The exchange-success page with its red-envelope offer, and the exchange
// records with their "more" pages and per-record red envelopes.
#include "MallTestSupport.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeDetialViewController.h"
#include "mall/ExchangeListViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/MallRequest.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/ui/NavigationController.h"
#include "shell/ExplainViewController.h"

namespace {

using namespace mall_test;

// Envelope answer used by the tests that reach the share step. Only shareLink is checked in what
// goes out. shareImage is empty.
const Value kEnvelopeAnswer{{"shareImage", ""},
                            {"shareTitle", "我在知岛兑换了奖品，送你红包"},
                            {"shareSummary", "点开就能抢金币"},
                            {"shareLink", "http://promo.test/red/901"}};

// Mirrors the stack after a purchase: root, goods detail, order page, success page. The answer
// given to the success page decides whether an envelope offer appears.
class SuccessPage : public MallScreens {
 protected:
  std::shared_ptr<DetialViewController> detail = std::make_shared<DetialViewController>();
  std::shared_ptr<ExchangeSuccessViewController> page = std::make_shared<ExchangeSuccessViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  void open(const Value& answer) {
    // The detail gets a balance of 50 over a price of 10, so its buy button lays out as Buy. The
    // order page is pushed empty because only its place on the stack matters here.
    detail->setDict(Value{{"id", 1}, {"name", "水杯"}, {"points", 10}, {"usednum", 0}, {"totalnum", 5}});
    detail->setJinbiNo(QString("50"));
    page->setDict(answer);
    nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(detail, false);
    nav->pushViewController(std::make_shared<QuerenOrderViewController>(), false);
    nav->pushViewController(page, false);
    screen.settle();
  }
};

TEST_F(SuccessPage, WithoutAnEnvelopeOnlyThePage) {
  open(Value{{"code", 0}, {"id", 901}});
  // An answer without redEnvelopes creates no offer view at all, so offer() is null.
  EXPECT_FALSE(page->offer());
  EXPECT_TRUE(screen.isShowingPart("恭喜兑换成功，我们会尽快为你发货！"));
  EXPECT_TRUE(screen.isShowingPart(ExchangeSuccessViewController::afterSalesGroup()));
  // The share client is registered even when there is nothing to share.
  EXPECT_TRUE(services::ShareClient::wechat().isRegistered());
  screen.snapshot("mall-exchange-success");
  // The dismiss caption pops past the order page, straight back to the goods detail.
  ASSERT_TRUE(tapCaption(screen, "我知道了"));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), detail);
}

TEST_F(SuccessPage, OverlayTurnsTheOfferDownWithoutARequest) {
  // totalNum 2 and the summary come straight from the answer's redEnvelopes object into the
  // offer's text.
  open(Value{{"code", 0}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 2}, {"summary", "分享给好友一起抢"}}}});
  ASSERT_TRUE(page->offer());
  EXPECT_TRUE(screen.isShowing("恭喜获得2个红包"));
  EXPECT_TRUE(screen.isShowing("分享给好友一起抢"));
  EXPECT_TRUE(screen.isShowing("抢红包"));
  screen.snapshot("mall-red-envelope-offer");
  // A tap near the top at mid width lands on the dim overlay outside the offer card. It closes the
  // offer, and no envelope POST goes out.
  ASSERT_TRUE(screen.tapAt(QPointF(ui::screenWidth() / 2, 100)));
  screen.settle();
  EXPECT_FALSE(screen.isShowing("抢红包"));
  EXPECT_EQ(screen.http().count("POST", "/redenvelopes/"), 0);
  // Back still leads to the goods detail, skipping the order page.
  ASSERT_TRUE(screen.tap(page->leftButton()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), detail);
}

TEST_F(SuccessPage, TakingTheEnvelopeSendsOneRequestAndSharesItsRecord) {
  open(Value{{"code", 0}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 3}, {"summary", "好友一起抢"}}}});
  // Taking the envelope sends its request at once, before any settle.
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
  EXPECT_EQ(screen.http().count("POST", "/redenvelopes/"), 1);
  const auto* post = screen.http().findLast("POST", "/redenvelopes/");
  // The exchange id 901 from the success answer goes into the query string. The POST carries no
  // JSON body.
  EXPECT_EQ(post->url, web("/redenvelopes/?exid=901"));
  EXPECT_TRUE(post->jsonBody.isAbsent());
  // The panel is open at once; its entries wait for the answer.
  ASSERT_TRUE(page->sharePanel());
  // The offer is dismissed and the share panel is open in the same step, but its entries stay off
  // until the answer is in.
  EXPECT_TRUE(page->sharePanel()->isOpen());
  EXPECT_FALSE(page->sharePanel()->entriesLive());
  EXPECT_FALSE(page->offer()->isShown());
  screen.settle();
  screen.snapshot("mall-share-panel");

  // After the answer is delivered, pending work is run twice before the entries are expected to be
  // live.
  screen.http().respond("POST", "/redenvelopes/", FakeHttp::Reply::json(kEnvelopeAnswer));
  screen.runPending();
  screen.runPending();
  ASSERT_TRUE(page->sharePanel()->entriesLive());
  // Entry 203 produces one outbox line, with scene timeline and the answer's shareLink.
  ASSERT_TRUE(screen.tap(page->sharePanel()->entry(203)));
  screen.settle();
  const auto lines = outbox();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0]["scene"].text(), "timeline");
  EXPECT_EQ(lines[0]["link"].text(), "http://promo.test/red/901");
  EXPECT_EQ(lines[0]["thumbnail"]["width"].intValue(), 140);  // the application's picture, redrawn
  // Sharing reuses the one answer, so there is no second POST, and the panel closes after the
  // share.
  EXPECT_EQ(screen.http().count("POST", "/redenvelopes/"), 1);
  EXPECT_FALSE(page->sharePanel()->isOpen());
}

// The envelope POST fails with 500. The panel still opens but its entries never go live.
TEST_F(SuccessPage, AFailedEnvelopeLeavesTheEntriesOffAndAWayOut) {
  open(Value{{"code", 0}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 1}, {"summary", "x"}}}});
  screen.http().onPath("POST", "/promos/redenvelopes/").status(500);
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
  screen.settle();
  EXPECT_FALSE(page->sharePanel()->entriesLive());
  // Entry 303 still closes the panel so the student is not stuck, and no share is sent.
  ASSERT_TRUE(screen.tap(page->sharePanel()->entry(303)));
  screen.settle();
  EXPECT_FALSE(page->sharePanel()->isOpen());
  EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(SuccessPage, AnAnswerWithoutAShareLinkSaysWhyAndClosesThePanel) {
  struct Case {
    const char* name;
    FakeHttp::Reply reply;
  };
  // Four answers with no usable link: the key is absent, holds a single space, is null, or the
  // object is empty. Each must give the same hint.
  const Case cases[] = {
      {"no shareLink", FakeHttp::Reply::json(Value{{"shareTitle", "红包"}, {"shareImage", "http://img.test/a.png"}})},
      {"an empty shareLink", FakeHttp::Reply::json(Value{{"shareTitle", "红包"}, {"shareLink", " "}})},
      {"a shareLink that is no text",
       FakeHttp::Reply::json(Value{{"shareTitle", "红包"}, {"shareLink", Value::null()}})},
      {"an empty object", FakeHttp::Reply::json(Value(Value::Map{}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh pages and a cleared request log each round, so counts and panels from one round cannot
    // leak into the next.
    detail = std::make_shared<DetialViewController>();
    page = std::make_shared<ExchangeSuccessViewController>();
    screen.http().reset();
    open(Value{{"code", 0}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 1}, {"summary", "x"}}}});
    ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
    screen.settle();
    // The envelope POST must be pending by now, so the tap has already sent it.
    ASSERT_TRUE(screen.http().respond("POST", "/redenvelopes/", c.reply));
    screen.settle();
    EXPECT_EQ(hintOn(*page), MallRequest::noShareLinkMessage());
    EXPECT_FALSE(page->sharePanel()->isOpen());
    // The invite view and the black backdrop are both taken out of the view tree, not just hidden.
    EXPECT_EQ(page->sharePanel()->inviteView()->superview(), nullptr);
    EXPECT_EQ(page->sharePanel()->blackView()->superview(), nullptr);
    // No image is fetched, even in the first case, whose answer names a shareImage.
    EXPECT_EQ(screen.http().count("GET", "img.test"), 0);
    screen.advance(3);
  }
  // Across all four rounds nothing was shared.
  EXPECT_TRUE(outbox().isEmpty());
}

// Builds one exchange record. The product's points are 100 times the id, so record 2 shows 200
// coins, as checked below. Only records with envelope set carry redEnvelopes, offering 5.
Value record(int id, int status, int ptype, bool envelope) {
  Value r{{"id", id},
          {"status", status},
          {"ptype", ptype},
          {"product", Value{{"name", QString("商品%1").arg(id)},
                            {"icon", "http://img.test/p.png"},
                            {"points", 100 * id},
                            {"create_time", "2025-03-01 10:00"}}},
          {"rlt_detail", "<p>已处理</p>"}};
  if (envelope) r.set("redEnvelopes", Value{{"totalNum", 5}, {"summary", "兑换红包"}});
  return r;
}

// The records list gets its first page through setResultArray before it is pushed.
class RecordsPage : public MallScreens {
 protected:
  std::shared_ptr<ExchangeListViewController> page = std::make_shared<ExchangeListViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  void open(const Value& first) {
    page->setResultArray(first);
    nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(page, false);
    screen.settle();
  }
  // Finds a visible cell by its tag, which holds the row index. Returns null for rows that are not
  // on screen.
  std::shared_ptr<ui::View> row(int index) {
    for (const auto& cell : page->table()->visibleCells())
      if (cell->tag() == index) return cell;
    return nullptr;
  }
  // The footer label doubles as the load-more button. Its text tells which state it is in.
  QString footer() { return page->alertLab()->text(); }
};

TEST_F(RecordsPage, RowsShowStatusByKindAndTheEnvelopeOnlyWhereThereIsOne) {
  open(Value::List{record(1, 0, 1, false), record(2, 1, 2, true), record(3, 0, 2, false), record(4, 1, 1, false),
                   record(5, 7, 1, false), record(6, -1, 0, false)});
  struct Case {
    int row;
    QString text;
    QColor colour;
  };
  // Status text depends on status and ptype together. Status 0 reads differently for ptype 1 and
  // 2, and so does status 1. Status 7 with ptype 1 and status -1 with ptype 0 give the two
  // remaining texts. Only status 0 is drawn brown; every other case shown is red.
  const Case cases[] = {{0, "兑换成功", QColor(137, 64, 0)}, {1, "等待发货", QColor(255, 56, 56)},
                        {2, "已发货", QColor(137, 64, 0)},   {3, "充值中", QColor(255, 56, 56)},
                        {4, "充值失败", QColor(255, 56, 56)}, {5, "已取消", QColor(255, 56, 56)}};
  for (const Case& c : cases) {
    const Value& r = page->resultArray().at(c.row);
    EXPECT_EQ(ExchangeListViewController::statusText(r), c.text) << c.row;
    EXPECT_EQ(ExchangeListViewController::statusColor(r), c.colour) << c.row;
  }
  auto first = row(0);
  ASSERT_TRUE(first);
  // On a row without an envelope the icon is kept but made transparent with alpha 0, not removed.
  EXPECT_EQ(first->viewWithTag(ExchangeListViewController::kEnvelope)->alpha(), 0.0);
  EXPECT_EQ(row(1)->viewWithTag(ExchangeListViewController::kEnvelope)->alpha(), 1.0);
  EXPECT_TRUE(screen.isShowing("200金币"));
  EXPECT_TRUE(screen.isShowing("等待发货"));
  screen.snapshot("mall-records");
}

TEST_F(RecordsPage, MorePagesFollowTheLastIdUntilAnEmptyPage) {
  open(Value::List{record(60, 0, 2, false), record(57, 0, 2, false)});
  // lastId is taken from the last record of the page, 57, which is not the highest id (60).
  EXPECT_EQ(page->lastId(), "57");
  EXPECT_EQ(footer(), "点击加载更多");
  // While loading, the footer shows the loading text and stops taking taps, so a second request
  // cannot start.
  ASSERT_TRUE(screen.tap(page->alertLab()));
  EXPECT_EQ(footer(), "正在加载中...");
  EXPECT_FALSE(page->alertLab()->isUserInteractionEnabled());
  const auto* more = screen.http().findLast("GET", "/points/exchanges/more");
  ASSERT_TRUE(more);
  // lastid comes from the last record, and n is a fixed page size of 20.
  EXPECT_EQ(more->queryItem("lastid"), "57");
  EXPECT_EQ(more->queryItem("n"), "20");
  EXPECT_EQ(more->header("Authorization"), "Token tok-mall");

  // A short page is appended and the footer still offers more.
  screen.http().respondJson(more->index, Value::List{record(50, 1, 1, false)});
  // A page of one record, fewer than 20, is not taken as the end.
  screen.runPending();
  EXPECT_EQ(page->resultArray().size(), 3);
  EXPECT_EQ(page->lastId(), "50");
  EXPECT_EQ(footer(), "点击加载更多");

  // A page that is not a list (a broken body) lets the student try again.
  ASSERT_TRUE(screen.tap(page->alertLab()));
  // A truncated JSON body counts as a failure. lastId stays 50, as the next request's query shows,
  // and the footer takes taps again.
  screen.http().respond("GET", "/points/exchanges/more", FakeHttp::Reply::text("{\"trunc", "application/json"));
  screen.runPending();
  EXPECT_EQ(footer(), "点击加载更多");
  EXPECT_TRUE(page->alertLab()->isUserInteractionEnabled());

  ASSERT_TRUE(screen.tap(page->alertLab()));
  EXPECT_EQ(screen.http().findLast("GET", "/points/exchanges/more")->queryItem("lastid"), "50");
  // Only an empty list marks the end. The footer shows its final text, stops taking taps, and
  // nothing is appended.
  screen.http().respond("GET", "/points/exchanges/more", FakeHttp::Reply::json(Value::List{}));
  screen.runPending();
  EXPECT_EQ(footer(), "已经到底了~");
  EXPECT_FALSE(page->alertLab()->isUserInteractionEnabled());
  EXPECT_EQ(page->resultArray().size(), 3);
}

TEST_F(RecordsPage, ARowOpensItsProductPageWithoutAnimation) {
  open(Value::List{record(1, 0, 2, true), record(2, 0, 2, false)});
  // Row 1 holds the record with id 2, so its detail must carry id 2.
  auto button = row(1)->viewWithTag(ExchangeListViewController::kRowButton);
  ASSERT_TRUE(screen.tap(button));
  // The push has no animation, so the detail is on top without a settle.
  auto detail = screen.topAs<ExchangeDetialViewController>();
  ASSERT_TRUE(detail);  // pushed at once
  EXPECT_EQ(detail->dict()["id"].intValue(), 2);
}

TEST_F(RecordsPage, EachRecordsEnvelopeCanBeOfferedAgain) {
  open(Value::List{record(1, 0, 2, false), record(2, 0, 2, true)});
  // always() answers every envelope POST, so both rounds get the full answer.
  screen.http().onPath("POST", "/promos/redenvelopes/").always().json(kEnvelopeAnswer);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Row 1 is the record with id 2, and its envelope offers the record's totalNum of 5.
    ASSERT_TRUE(screen.tap(row(1)->viewWithTag(ExchangeListViewController::kEnvelope)));
    EXPECT_TRUE(screen.isShowing("恭喜获得5个红包"));
    screen.settle();  // the offer slides up
    ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
    screen.runPending();
    screen.runPending();
    // exid is the record's id, 2, not the row index, 1.
    EXPECT_EQ(screen.http().findLast("POST", "/redenvelopes/")->url, web("/redenvelopes/?exid=2"));
    ASSERT_TRUE(page->sharePanel()->entriesLive());
    screen.settle();  // the sheet has slid up
    ASSERT_TRUE(screen.tap(page->sharePanel()->entry(200)));
    screen.settle();
  }
  // Two rounds gave two POSTs and two shares, so an envelope already taken can be offered and
  // shared again.
  EXPECT_EQ(screen.http().count("POST", "/redenvelopes/"), 2);
  EXPECT_EQ(outbox().size(), 2);
}

TEST_F(RecordsPage, AnEnvelopeWithoutAShareLinkSaysWhyAndClosesThePanel) {
  open(Value::List{record(1, 0, 2, true)});
  ASSERT_TRUE(screen.tap(row(0)->viewWithTag(ExchangeListViewController::kEnvelope)));
  screen.settle();
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
  screen.settle();
  // An answer without shareLink closes the panel with the same hint as on the success page.
  ASSERT_TRUE(screen.http().respond("POST", "/redenvelopes/", FakeHttp::Reply::json(Value{{"shareTitle", "红包"}})));
  screen.settle();
  EXPECT_EQ(hintOn(*page), MallRequest::noShareLinkMessage());
  EXPECT_FALSE(page->sharePanel()->isOpen());
  EXPECT_EQ(page->sharePanel()->inviteView()->superview(), nullptr);
  // The envelope can be asked for again.
  screen.advance(3);
  ASSERT_TRUE(screen.tap(row(0)->viewWithTag(ExchangeListViewController::kEnvelope)));
  screen.settle();
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
  // Taking it again sends a second POST, so the failed answer was not kept for reuse.
  EXPECT_EQ(screen.http().count("POST", "/redenvelopes/"), 2);
}

TEST_F(RecordsPage, ExplanationListsBothKindsOfRules) {
  open(Value::List{record(1, 0, 2, false)});
  ASSERT_TRUE(tapCaption(screen, "说明"));
  screen.settle();
  auto explain = screen.topAs<ExplainViewController>();
  ASSERT_TRUE(explain);
  // The explanation screen gets a title and text for each of the two kinds of goods, and its own
  // title image.
  EXPECT_EQ(explain->title1(), "实物商品兑换说明");
  EXPECT_EQ(explain->title2(), "直充商品兑换说明");
  EXPECT_TRUE(explain->content1().startsWith("\n1.兑换完成后1-4个工作日发货；"));
  EXPECT_TRUE(explain->content2().contains("2.话费和流量充值仅支持账户注册手机号；"));
  EXPECT_EQ(explain->titleImageName(), "duihuantitle");
}

}  // namespace
