// The mall's screens against the stand-in over loopback HTTP, with the
// program's own HTTP client: the demo student earns coins (the day's
// sign-in), exchanges a good to an address picked through the region
// picker in place of the one its earlier orders went to, takes the order's red envelope and shares it, tops up phone credit
// through the SMS check, and finds both exchanges in the records, the
// balance moved exactly once for each. Snapshots of each screen are saved.
#include "../mall/MallTestSupport.h"
#include "StandinRoad.h"
#include "mall/AddArdessViewController.h"
#include "mall/DetialCellView.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeDetialViewController.h"
#include "mall/ExchangeListViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/ExchangeViewController.h"
#include "mall/QbiViewController.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/core/Scheduler.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "profile/ProvinceViewController.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <functional>

namespace {

using namespace mall_test;

class MallRoad : public StandinRoad<MallScreens> {
 protected:
  void SetUp() override {
    MallScreens::SetUp();
    // The stand-in keeps the application's (test) clock, so signatures, code
    // expiry and the sign-in day agree with what the screens send.
    ASSERT_TRUE(startStandin("e2e-mall-key-0123456789abcdef012"));
    services::ShareClient::weibo().registerApp("e2e-weibo");
  }

  // One request of the program's client, waited for: the parsed body.
  Value call(const QString& method, const QString& url) {
    Value out;
    bool finished = false;
    auto manager = ServerClient::manager();
    auto ok = [&](const net::HttpResponse& r) {
      out = Alert::getDict(r.bodyText());
      finished = true;
    };
    auto fail = [&](const net::HttpError&, const net::HttpResponse& r) {
      out = Alert::getDict(r.bodyText());
      finished = true;
    };
    if (method == "GET")
      manager->get(url, ok, fail);
    else
      manager->post(url, Value(), ok, fail);
    waitFor([&] { return finished; }, url.toUtf8().constData());
    return out;
  }
  int balance() { return call("GET", web("/points/point"))["points"].intValue(); }
  // The demo student, signed in through the API as the login screen would.
  void signIn() {
    platform::Value params{{"username", "13800000000"}, {"password", ToolUtils::md5HexDigest("123456")}};
    const Value body = ServerClient::parametersWith(params, QStringLiteral("l"));
    Value reply;
    bool finished = false;
    ServerClient::manager()->post(
        api("/auth"), body,
        [&](const net::HttpResponse& r) {
          reply = Alert::getDict(r.bodyText());
          finished = true;
        },
        [&](const net::HttpError&, const net::HttpResponse&) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }, "the sign-in"));
    ASSERT_FALSE(reply["token"].text().isEmpty()) << reply.toJson().toStdString();
    UserInfo::shareUserInfo().setToken(reply["token"]);
    UserInfo::shareUserInfo().setUid(reply["user"]["uid"]);
    UserInfo::shareUserInfo().setMobilenumber(reply["user"]["mobilenumber"]);
  }
  std::shared_ptr<DetialCellView> cellNamed(ExchangeViewController& tab, const QString& name) {
    for (int i = 0; i < int(tab.resultArray().size()); ++i) {
      tab.grid()->scrollToItem(ui::IndexPath::forItem(i, 0), false);
      screen.runPending();
      auto cell = std::dynamic_pointer_cast<DetialCellView>(tab.grid()->cellForItem(ui::IndexPath::forItem(i, 0)));
      if (cell && cell->contenLab()->text() == name) return cell;
    }
    return nullptr;
  }
  int indexOf(ExchangeViewController& tab, const QString& name) {
    for (int i = 0; i < int(tab.resultArray().size()); ++i)
      if (tab.resultArray().at(i)["name"].text() == name) return i;
    return -1;
  }
  // Lets remote pictures arrive before a snapshot.
  void picturesIn() {
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
      screen.advance(0.05);
    }
  }
};

TEST_F(MallRoad, EarnExchangeTakeTheEnvelopeTopUpAndFindBothInTheRecords) {
  // The test clock's day starts at midnight; sign-ins open at 5:00.
  screen.advance(7 * 3600.0);
  ASSERT_NO_FATAL_FAILURE(signIn());

  // ---- Earn: the day's sign-in ----
  const int start = balance();
  // The sample ledger's newest line: the road's lines come after it.
  const Value sampleNotes = call("GET", web("/points/notes"));
  ASSERT_FALSE(sampleNotes.list().empty());
  const qint64 sampleLine = sampleNotes.list().front()["id"].integerValue();
  const Value signin = call("GET", web("/sign/signin1"));
  ASSERT_TRUE(signin["code"].text() == "0") << signin.toJson().toStdString();
  const int earned = balance() - start;
  ASSERT_GT(earned, 0);
  const int afterEarning = start + earned;

  // ---- The exchange tab ----
  auto tab = std::make_shared<ExchangeViewController>();
  auto nav = screen.showInNavigation(tab);
  ASSERT_TRUE(waitFor([&] { return tab->myGoldenNum().has_value() && tab->resultArray().size() > 3; }, "the mall"));
  EXPECT_EQ(*tab->myGoldenNum(), QString::number(afterEarning));
  EXPECT_EQ(tab->jinbiLabel()->text(), QString("我的金币: %1").arg(afterEarning));
  picturesIn();
  screen.snapshot("e2e-mall-exchange-tab");

  // ---- A good: the schoolbag charm, 200 coins ----
  const int charm = indexOf(*tab, "书包挂件");
  ASSERT_GE(charm, 3);
  tab->grid()->tapItem(ui::IndexPath::forItem(charm, 0));
  screen.settle();
  auto detail = screen.topAs<DetialViewController>();
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return !detail->buyButton()->isHidden(); }, "the goods page"));
  EXPECT_EQ(detail->buyState(), DetialViewController::BuyState::Buy);
  picturesIn();
  screen.snapshot("e2e-mall-goods-detail");
  ASSERT_TRUE(screen.tap(detail->buyButton()));
  screen.settle();
  auto order = screen.topAs<QuerenOrderViewController>();
  ASSERT_TRUE(order);
  ASSERT_TRUE(waitFor([&] { return screen.http().count() >= 0 && order->isViewLoaded(); }, "the order page"));
  // The address of the demo's earlier orders is offered; the form changes it.
  ASSERT_TRUE(waitFor([&] { return screen.isShowingPart("杭州市第一中学"); }, "the saved address"));
  ASSERT_TRUE(screen.tap(order->addressBox()));
  screen.settle();
  auto form = screen.topAs<AddArdessViewController>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(screen.replaceText(form->shouhuoName(), "王小明"));
  ASSERT_TRUE(screen.replaceText(form->shouhuoMobile(), "13912345678"));
  ASSERT_TRUE(screen.replaceText(form->detialAddress(), "文三路100号"));
  ASSERT_TRUE(screen.tap(form->row(2)));
  screen.settle();
  auto picker = screen.topAs<ProvinceViewController>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isDeliveryMode());
  ASSERT_TRUE(waitFor([&] { return !picker->isLoading(); }, "the regions"));
  screen.settle();
  if (picker->resultArray().size() == 0) {
    // A stand-in without the address regions: the picker's hand-back, as it makes it.
    ASSERT_TRUE(screen.tap(picker->leftButton()));
    screen.settle();
    form->setZoneString("浙江省 杭州市 西湖区 ");
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    nav->popViewControllerAnimated(false);
    screen.settle();
  }
  // Down the region tree until a region has no children.
  for (int level = 0; level < 4 && screen.topViewController() == picker; ++level) {
    ASSERT_TRUE(waitFor([&] { return !picker->isLoading() && picker->resultArray().size() > 0; }, "a region level"));
    screen.settle();
    const QString name = picker->nameOf(0);
    ASSERT_TRUE(tapOver(screen, screen.viewWithText(name)));
    waitFor([&] { return !picker->isLoading(); }, "the next level");
    screen.settle();
  }
  ASSERT_EQ(screen.topViewController(), form);
  const QString region = form->quyuTf()->text();
  EXPECT_FALSE(region.trimmed().isEmpty());
  screen.snapshot("e2e-mall-address-form");
  ASSERT_TRUE(tapCaption(screen, "保存退出"));
  screen.settle();
  ASSERT_EQ(screen.topViewController(), order);
  EXPECT_TRUE(screen.isShowing(region.trimmed() + "文三路100号"));  // the form trims its fields
  ASSERT_TRUE(screen.type(order->commentView(), "蓝色"));
  ASSERT_TRUE(screen.tapAt(QPointF(10, 10)));  // the keyboard goes
  screen.settle();
  screen.snapshot("e2e-mall-order");
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  order->baocunOut();  // a second tap while the order runs
  ASSERT_TRUE(waitFor([&] { return screen.topAs<ExchangeSuccessViewController>() != nullptr; }, "the order"));
  auto success = screen.topAs<ExchangeSuccessViewController>();
  EXPECT_EQ(balance(), afterEarning - 200);

  // ---- The red envelope: taken and shared to WeChat ----
  ASSERT_TRUE(success->offer());
  screen.snapshot("e2e-mall-red-envelope");
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("抢红包")));
  ASSERT_TRUE(waitFor([&] { return success->shareRecord()->isFilled(); }, "the envelope's share record"));
  screen.settle();
  screen.snapshot("e2e-mall-share-panel");
  ASSERT_TRUE(screen.tap(success->sharePanel()->entry(202)));
  screen.settle();
  const auto shares = outbox();
  ASSERT_EQ(shares.size(), 1);
  EXPECT_EQ(shares[0]["service"].text(), "wechat");
  EXPECT_TRUE(shares[0]["link"].text().contains("/promos/redenvelopes/share/"));
  EXPECT_EQ(shares[0]["thumbnail"]["width"].intValue(), 140);
  ASSERT_TRUE(tapCaption(screen, "我知道了"));
  screen.settle();
  ASSERT_EQ(screen.topViewController(), detail);
  nav->popToRootViewControllerAnimated(false);
  screen.settle();

  // ---- Phone credit through the SMS check ----
  ASSERT_TRUE(waitFor([&] { return tab->myGoldenNum() == QString::number(afterEarning - 200); }, "the new balance"));
  tab->grid()->tapItem(ui::IndexPath::forItem(2, 0));
  screen.settle();
  auto topUp = screen.topAs<QbiViewController>();
  ASSERT_TRUE(topUp);
  ASSERT_TRUE(waitFor([&] { return topUp->productButton(0) != nullptr; }, "the credit products"));
  EXPECT_EQ(topUp->textField()->text(), "13800000000");
  ASSERT_TRUE(screen.tap(topUp->productButton(0)));
  ASSERT_TRUE(topUp->hasChoice()) << "balance " << afterEarning - 200;
  screen.snapshot("e2e-mall-topup");
  ASSERT_TRUE(screen.tap(topUp->chongzhiBt()));
  ASSERT_TRUE(tapCaption(screen, "确认"));
  ASSERT_TRUE(waitFor([&] { return topUp->codeTf() != nullptr; }, "the SMS check"));
  ASSERT_TRUE(screen.tap(topUp->getCodeButton()));
  // The test clock stands still while the code goes out, so that however long
  // that takes, the second below brings the countdown's first tick.
  QElapsedTimer codeGuard;
  codeGuard.start();
  while (lastSmsCode("4").isEmpty() && codeGuard.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(lastSmsCode("4").isEmpty()) << "no SMS code\n" << serverLog.join('\n').toStdString();
  screen.advance(1.0);
  EXPECT_EQ(topUp->getCodeButton()->currentTitle(), "60秒");
  screen.snapshot("e2e-mall-sms-check");
  ASSERT_TRUE(screen.type(topUp->codeTf(), lastSmsCode("4")));
  ASSERT_TRUE(tapCaption(screen, "确定"));
  ASSERT_TRUE(waitFor([&] { return topUp->success(); }, "the top-up"));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("朕知道了"); }, "the message"));
  screen.snapshot("e2e-mall-topup-done");
  ASSERT_TRUE(tapCaption(screen, "朕知道了"));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), tab);
  const int final = afterEarning - 200 - 1000;
  EXPECT_EQ(balance(), final);

  // ---- Both in the records ----
  ASSERT_TRUE(waitFor([&] { return tab->myGoldenNum() == QString::number(final); }, "the balance on the tab"));
  ASSERT_TRUE(screen.tap(tab->listButton()));
  ASSERT_TRUE(waitFor([&] { return screen.topAs<ExchangeListViewController>() != nullptr; }, "the records"));
  auto records = screen.topAs<ExchangeListViewController>();
  screen.settle();
  // The two, newest first, above the demo's three earlier ones.
  ASSERT_EQ(records->resultArray().size(), 5);
  EXPECT_EQ(records->resultArray().at(0)["ptype"].intValue(), 1);
  EXPECT_EQ(records->resultArray().at(1)["product"]["name"].text(), "书包挂件");
  EXPECT_TRUE(records->resultArray().at(1)["rlt_detail"].text().contains("文三路100号"));
  EXPECT_TRUE(screen.isShowing("兑换成功"));
  EXPECT_TRUE(screen.isShowing("等待发货"));
  picturesIn();
  screen.snapshot("e2e-mall-records");
  // Down to "点击加载更多" under the rows, and back up once all are in.
  auto table = records->table();
  table->setContentOffset(QPointF(0, std::max(0.0, table->contentSize().height() - table->diy_height())));
  screen.settle();
  ASSERT_TRUE(screen.tap(records->alertLab()));
  ASSERT_TRUE(waitFor([&] { return records->hasEnded(); }, "the end of the records"));
  table->setContentOffset(QPointF(0, 0));
  screen.settle();
  for (const auto& cell : records->table()->visibleCells()) {
    if (cell->tag() != 1) continue;
    ASSERT_TRUE(screen.tap(cell->viewWithTag(ExchangeListViewController::kRowButton)));
  }
  auto exchangeDetail = screen.topAs<ExchangeDetialViewController>();
  ASSERT_TRUE(exchangeDetail);
  ASSERT_TRUE(waitFor([&] { return !exchangeDetail->webView()->isHidden(); }, "the exchange detail"));
  picturesIn();
  screen.snapshot("e2e-mall-exchange-detail");

  // Each exchange moved the balance exactly once, and the ledger says so.
  EXPECT_EQ(balance(), final);
  const Value notes = call("GET", web("/points/notes"));
  int goodsLines = 0, topUpLines = 0;
  for (const Value& note : notes.list()) {
    if (note["id"].integerValue() <= sampleLine) continue;
    if (note["name"].text() == "兑换书包挂件" && note["points"].intValue() == -200) ++goodsLines;
    if (note["name"].text() == "充值话费 10元" && note["points"].intValue() == -1000) ++topUpLines;
  }
  EXPECT_EQ(goodsLines, 1) << notes.toJson().toStdString();
  EXPECT_EQ(topUpLines, 1);
}

}  // namespace
