// Every reply of the mall's screens, mutated one at a time: no crash, no
// spinner left, no order, top-up or shareable envelope from a refused or
// broken reply, and a way off each screen.
#include "MallTestSupport.h"
#include "ReplyChecks.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeDetialViewController.h"
#include "mall/ExchangeListViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/ExchangeViewController.h"
#include "mall/QbiViewController.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

namespace {

using namespace mall_test;

// A mall offer as the screens receive it; its 800 points is below the 2000 balance that the detail
// and order scenarios set, and its id 11 is the product id the order page is given.
Value goods(int id) {
  return Value{{"id", id},       {"icon", "http://img.test/g.png"}, {"banner", "http://img.test/b.png"},
               {"name", "卡通水杯"}, {"points", 800},               {"usednum", 3},
               {"totalnum", 10}, {"intro", "<p>介绍</p>"},          {"tag", "1"}};
}

// An exchange record whose product block mirrors goods(); with envelope true it also carries a
// redEnvelopes block, which the records test needs in order to tap an envelope button on its first
// cell.
Value record(int id, bool envelope) {
  Value r{{"id", id},
          {"status", 1},
          {"ptype", 2},
          {"product", Value{{"name", "卡通水杯"}, {"icon", "http://img.test/p.png"}, {"points", 800},
                            {"create_time", "2025-03-01 10:00"}, {"banner", "http://img.test/b.png"}}},
          {"rlt_detail", "<p>已发货</p>"}};
  if (envelope) r.set("redEnvelopes", Value{{"totalNum", 3}, {"summary", "好友一起抢"}});
  return r;
}

// The envelope reply both share endpoints are answered with; the success checks below require only
// its shareLink key.
const Value kEnvelope{{"shareImage", ""},
                      {"shareTitle", "送你红包"},
                      {"shareSummary", "点开就能抢金币"},
                      {"shareLink", "http://promo.test/red/9"}};

class MallReplies : public MallScreens {
 protected:
  // Every mutated run starts with the fixture's SetUp and ends with its TearDown, so the fake
  // replies and screens of one mutation do not reach the next; each test calls this before run().
  void hook(ReplyChecks& checks) {
    checks.prepare([this](ScreenDriver&) { SetUp(); }).cleanup([this](ScreenDriver&) { TearDown(); });
  }
  // A stack whose root stands for the tab, with `pages` pushed on it.
  static std::shared_ptr<ui::NavigationController> stack(ScreenDriver& s,
                                                         std::vector<std::shared_ptr<ui::ViewController>> pages) {
    // The root is a bare controller, so each pushed page has a page below it and a back button
    // that returns to it; pages are pushed without animation and settle lets their first loads
    // run.
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    for (const auto& page : pages) nav->pushViewController(page, false);
    s.settle();
    return nav;
  }
  // Closes what a student closes on the mall's pages (the message dialog,
  // an overlay), then goes back.
  static ::testing::AssertionResult closeThenBack(ScreenDriver& s, const std::shared_ptr<ui::ViewController>& page) {
    // Leaving is judged only by the page no longer being on top, not by which screen replaced it.
    auto left = [&] { return s.topViewController() != page; };
    // The captions are tried in this order, each at most once, and if one of them alone takes the
    // page off the top, no back tap follows.
    for (const QString& caption : {QStringLiteral("朕知道了"), QStringLiteral("取消")}) {
      if (s.isShowing(caption)) {
        tapCaption(s, caption);
        s.settle();
        if (left()) return ::testing::AssertionSuccess();
      }
    }
    // An overlay still up (the SMS check, a share panel, an offer) closes
    // with a tap on it; on a bare page the tap lands on the background.
    s.tapAt(QPointF(10, 10));
    s.settle();
    // The back tap's result is what this returns; the confirmation step below runs only when that
    // tap succeeded but the page is still on top.
    auto r = ReplyChecks::tapBackButton(s, page);
    s.settle();
    // The order page asks before it lets the student go.
    if (r && !left() && s.isShowing("确认")) {
      tapCaption(s, "确认");
      s.settle();
    }
    return r;
  }
};

TEST_F(MallReplies, ExchangeTab) {
  // The scenario answers every request the tab makes when it appears, takes the first button of an
  // alert if one is up, then opens the record list, so the exchanges reply is the last one the tab
  // waits for.
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/points/point").json(Value{{"points", 2000}});
    s.http().onPath("GET", "/promos/points/mall/v2").json(Value{{"noticeboard", "今晚补货"},
                                                                {"products", Value::List{goods(11)}}});
    s.http().onPath("GET", "/promos/points/notes").json(Value::List{Value{{"id", 1}, {"points", 20}}});
    s.http().onPath("GET", "/promos/points/exchanges").json(Value::List{record(5, true)});
    s.http().onPath("GET", "/promos/active/").json(Value{{"sign_enabled", 1}});
    s.http().onPath("GET", "/kemoraapi/v1/users/remind").json(Value{{"itip", 0}, {"jobRewards", 0}});
    auto tab = std::make_shared<ExchangeViewController>();
    s.showInNavigation(tab);
    s.settle();
    // QList::value returns an empty title rather than failing when the alert has no buttons.
    if (auto alert = s.alert()) s.chooseInAlert(alert->buttonTitles().value(0));
    s.tap(tab->listButton());
    s.settle();
    return tab;
  });
  hook(checks);
  // The exchanges reply counts as a success only if the record list ended up on top.
  checks.success("GET", "/promos/points/exchanges",
                 [](ScreenDriver& s) { return s.topAs<ExchangeListViewController>() != nullptr; });
  // A tab root is left by opening one of its pages (then back).
  checks.leaveBy([](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& page) -> ::testing::AssertionResult {
    if (auto alert = s.alert()) s.chooseInAlert(alert->buttonTitles().value(0));
    auto tab = std::dynamic_pointer_cast<ExchangeViewController>(page);
    // Without a grid there is no offer to open, so the leave check fails with this message.
    if (!tab || !tab->grid()) return ::testing::AssertionFailure() << "no grid";
    // Item 0 of section 0 is the single goods(11) offer from the mall reply; the check expects it
    // to push the top-up screen.
    tab->grid()->tapItem(ui::IndexPath::forItem(0, 0));
    s.settle();
    if (!s.topAs<QbiViewController>()) return ::testing::AssertionFailure() << "the first offer opens nothing";
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(MallReplies, GoodsDetailWithAnUnknownBalance) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/points/point").json(Value{{"points", 2000}});
    // Only the balance request is answered; the page gets its offer through setDict before it is
    // pushed.
    auto page = std::make_shared<DetialViewController>();
    page->setDict(goods(11));
    stack(s, {page});
    return page;
  });
  hook(checks);
  EXPECT_TRUE(checks.run());
}

TEST_F(MallReplies, OrderConfirmation) {
  // The scenario ends by tapping the submit button, so the POST to the mall endpoint is the reply
  // whose mutations are judged.
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/points/mall/deliveraddress")
        .json(Value{{"name", "王小明"}, {"mobile", "13912345678"}, {"address", "浙江省 杭州市 "}, {"fulladdress", "文三路"}});
    s.http().onPath("POST", "/promos/points/mall/")
        .json(Value{{"code", 0}, {"msg", "兑换成功"}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 2}}}});
    auto detail = std::make_shared<DetialViewController>();
    detail->setDict(goods(11));
    detail->setJinbiNo(QString("2000"));
    auto order = std::make_shared<QuerenOrderViewController>();
    order->setProductName("卡通水杯");
    order->setBuyPrice("800金币");
    order->setProductid(Value(11));
    stack(s, {detail, order});
    tapCaption(s, "提交订单");
    s.settle();
    return order;
  });
  hook(checks);
  // The purchase reply succeeds only when the exchange success page ends up on top.
  checks.success("POST", "/promos/points/mall/",
                 [](ScreenDriver& s) { return s.topAs<ExchangeSuccessViewController>() != nullptr; })
      .code(QStringLiteral("code"), false);
  // A refused order can leave the message dialog up, and the order page asks before going back, so
  // leaving goes through closeThenBack.
  checks.leaveBy(&MallReplies::closeThenBack);
  EXPECT_TRUE(checks.run());
}

TEST_F(MallReplies, ExchangeSuccessAndItsEnvelope) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("POST", "/promos/redenvelopes/").json(kEnvelope);
    auto detail = std::make_shared<DetialViewController>();
    detail->setDict(goods(11));
    detail->setJinbiNo(QString("2000"));
    auto page = std::make_shared<ExchangeSuccessViewController>();
    // The page gets a dict shaped like the purchase reply of the order test, including a
    // redEnvelopes block.
    page->setDict(Value{{"code", 0}, {"id", 901}, {"redEnvelopes", Value{{"totalNum", 2}, {"summary", "一起抢"}}}});
    stack(s, {detail, page});
    tapOver(s, s.viewWithText("抢红包"));
    s.settle();
    return page;
  });
  hook(checks);
  checks.success("POST", "/promos/redenvelopes/", [](ScreenDriver& s) {
    auto page = s.topAs<ExchangeSuccessViewController>();
    // A reply without shareLink can never fill the record (see AnAnswerWithoutAPageFillsNothing),
    // so the check is told that key is needed.
    return page && page->shareRecord()->isFilled();
  }).needs({"shareLink"});
  checks.leaveBy(&MallReplies::closeThenBack);
  EXPECT_TRUE(checks.run());
}

TEST_F(MallReplies, ExchangeRecordsPagesAndEnvelopes) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/points/exchanges/more").json(Value::List{record(40, false)});
    s.http().onPath("POST", "/promos/redenvelopes/").json(kEnvelope);
    auto page = std::make_shared<ExchangeListViewController>();
    // One record with an envelope is preloaded; tapping alertLab asks for more records, and those
    // are answered with record 40.
    page->setResultArray(Value::List{record(57, true)});
    stack(s, {page});
    s.tap(page->alertLab());
    s.settle();
    // Only the cell tagged 0 has its envelope button tapped, then the envelope offer, so both the
    // more request and the envelope POST are made.
    for (const auto& cell : page->table()->visibleCells())
      if (cell->tag() == 0) s.tap(cell->viewWithTag(ExchangeListViewController::kEnvelope));
    s.settle();
    tapOver(s, s.viewWithText("抢红包"));
    s.settle();
    return page;
  });
  hook(checks);
  checks.success("GET", "/promos/points/exchanges/more", [](ScreenDriver& s) {
    auto page = s.topAs<ExchangeListViewController>();
    // More than one means the preloaded record plus at least one record from the more reply.
    return page && page->resultArray().size() > 1;
  });
  checks.success("POST", "/promos/redenvelopes/", [](ScreenDriver& s) {
    auto page = s.topAs<ExchangeListViewController>();
    return page && page->shareRecord()->isFilled();
  }).needs({"shareLink"});
  checks.leaveBy(&MallReplies::closeThenBack);
  EXPECT_TRUE(checks.run());
}

TEST_F(MallReplies, ExchangeDetail) {
  // It sends nothing; its page is the record's HTML.
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    auto page = std::make_shared<ExchangeDetialViewController>();
    // A record without an envelope, since this page is only checked for showing the record.
    page->setDict(record(5, false));
    stack(s, {page});
    return page;
  });
  hook(checks);
  EXPECT_TRUE(checks.run());
}

// The scenario of a top-up that the service checks by SMS: the products,
// the choice, a 406, the code, the top-up again with the code.
ReplyChecks::Scenario smsTopUp(int type, ReplyChecks& checks) {
  // The returned scenario holds checks by reference and calls checkpoint on it, so the ReplyChecks
  // must outlive every run of the scenario.
  return [type, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    const QString resource = QbiViewController::resourceFor(type);
    Value answer{{"sp", "移动"},
                 {"noticeboard", ""},
                 {"par_values", Value::List{Value{{"name", "10元"}, {"points", 100}, {"status", 1}, {"tag", 0},
                                                  {"prodid", "p10"}, {"par_value", 10}}}}};
    // Type 1 answers with a qq number; every other type answers with a mobile number.
    answer.set(type == 1 ? "qq" : "mobile", type == 1 ? "87654321" : "13912345678");
    s.http().onPath("GET", "/promos" + resource).json(answer);
    // The same POST path is registered twice: first a 406 asking for the code, then the success,
    // which is why the second block below picks the second POST with only(…, 2).
    s.http().onPath("POST", "/promos" + resource).status(406, Value{{"code", 406}, {"msg", "13812345678"}, {"mtype", 1}});
    s.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value{{"code", 0}});
    s.http().onPath("POST", "/promos" + resource).json(Value{{"status", 1}, {"prompt", "充值成功"}});
    auto page = std::make_shared<QbiViewController>();
    page->setType(type);
    page->setTitleS("充值");
    page->setJinBiNum(QString("900"));
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(page, false);
    s.settle();
    // If the products reply gave no first product button, the top-up is tapped without a choice.
    if (auto b = page->productButton(0)) s.tap(b);
    s.tap(page->chongzhiBt());
    tapCaption(s, "确认");
    s.settle();
    // The code step runs only if the 406 made the page show a code button; otherwise the page is
    // returned as it stands.
    if (auto code = page->getCodeButton()) {
      s.tap(code);
      // One second passes on the clock before checkpoint; the code 4821 is then typed and
      // confirmed.
      s.advance(1.0);
      checks.checkpoint();
      s.replaceText(page->codeTf(), "4821");
      tapCaption(s, "确定");
      s.settle();
    }
    return page;
  };
}

// A top-up counts as done only when the top-up page is still on top and reports success.
bool toppedUp(ScreenDriver& s) {
  auto page = s.topAs<QbiViewController>();
  return page && page->success();
}

TEST_F(MallReplies, TopUpThroughTheSmsCheck) {
  // Types 1, 2 and 3 each get their own resource path from resourceFor, and each runs both blocks.
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    const QString path = "/promos" + QbiViewController::resourceFor(type);
    // Every reply, judged for crashes, spinners, raw text and a way off.
    {
      // Built without a scenario, since smsTopUp needs this checks object before it can be made.
      ReplyChecks checks(screen);
      checks.scenario(smsTopUp(type, checks));
      hook(checks);
      checks.success("GET", "/kemoraapi/v1/auth/verifymobile", [](ScreenDriver& s) {
        return s.isShowing("验证码已经发到你手机上，请注意查收");
      }).code(QStringLiteral("code"), false);
      checks.leaveBy(&MallReplies::closeThenBack);
      EXPECT_TRUE(checks.run());
    }
    // The top-up itself: its answer (the one after the code) decides alone
    // whether the coins went. (A refused 406 still leads to that answer, so
    // its own mutations are judged above.)
    {
      ReplyChecks checks(screen);
      checks.scenario(smsTopUp(type, checks));
      hook(checks);
      checks.only("POST", path, 2);
      // Without status, the second top-up reply is treated as one that cannot show a top-up.
      checks.success("POST", path, &toppedUp).needs({"status"});
      checks.leaveBy(&MallReplies::closeThenBack);
      EXPECT_TRUE(checks.run());
    }
  }
}

}  // namespace
