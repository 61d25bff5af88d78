// The order confirmation and the delivery-address form: the saved address,
// the address form and its checks, the comment's limit, and an order that
// counts as made only on "code" 0.
#include "MallTestSupport.h"
#include "mall/AddArdessViewController.h"
#include "mall/DetialViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/MallRequest.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/KMLabelb67f2d.h"

#include <QApplication>
#include "profile/ProvinceViewController.h"

namespace {

using namespace mall_test;

// The saved address as the service sends it. The region ends in a space, and the detailed address
// is appended to it on screen.
const Value kSaved{{"name", "王小明"}, {"mobile", "13912345678"}, {"address", "浙江省 杭州市 西湖区 "},
                   {"fulladdress", "文三路 100 号"}};

// Stack as the student walks it: root, goods detail, order page.
class OrderPage : public MallScreens {
 protected:
  std::shared_ptr<DetialViewController> detail = std::make_shared<DetialViewController>();
  std::shared_ptr<QuerenOrderViewController> order = std::make_shared<QuerenOrderViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  // The stack as the student walks it: tab root, goods detail, order.
  void open(const Value& saved = kSaved) {
    // The address request is answered once. The order fields are set before the push so the page
    // lays them out when it appears.
    screen.http().onPath("GET", "/promos/points/mall/deliveraddress").json(saved);
    detail->setDict(Value{{"id", 42}, {"name", "卡通水杯"}, {"points", 800}, {"usednum", 1}, {"totalnum", 9}});
    detail->setJinbiNo(QString("900"));
    order->setProductName("卡通水杯");
    order->setBuyPrice("800金币");
    // The product id is given as a number, and the POST must keep it a number.
    order->setProductid(Value(42));
    nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(detail, false);
    nav->pushViewController(order, false);
    screen.settle();
  }
  // The notice dialog's message, or null when none shows.
  QString notice() {
    auto dialog = order->dialog();
    // A dialog that is out of the view tree counts as gone, even if the object still exists.
    if (!dialog || !dialog->superview()) return QString();
    // The message is the HTML of the first web view inside the dialog.
    for (const auto& web : dialog->descendantsOfType<ui::WebView>()) return web->html();
    return QString();
  }
};

TEST_F(OrderPage, SavedAddressFillsTheBoxAndOnlyTheKeysItHas) {
  open();
  EXPECT_EQ(screen.http().find("GET", "/points/mall/deliveraddress")->header("Authorization"), "Token tok-mall");
  EXPECT_TRUE(screen.isShowing("王小明"));
  EXPECT_TRUE(screen.isShowing("13912345678"));
  EXPECT_TRUE(screen.isShowing("浙江省 杭州市 西湖区 文三路 100 号"));
  EXPECT_TRUE(screen.isShowing("商品名称:卡通水杯"));
  EXPECT_TRUE(screen.isShowing("800金币"));
  screen.snapshot("mall-order");

  // A second order page gets a partial answer. The name is replaced, the zone set beforehand
  // survives because the answer has no address key, and a null mobile comes through as null.
  order = std::make_shared<QuerenOrderViewController>();
  order->setAddressZone("旧区域");
  open(Value{{"name", "李雷"}, {"mobile", Value::null()}});
  EXPECT_EQ(order->addressPeple(), "李雷");
  EXPECT_EQ(order->addressZone(), "旧区域");
  EXPECT_TRUE(order->addressMobile().isNull());
}

TEST_F(OrderPage, WithoutAnAddressTheBoxSaysSoAndNoOrderGoesOut) {
  // An empty map means there is no saved address at all.
  open(Value::Map{});
  EXPECT_TRUE(screen.isShowing("你还没有收货地址\n推荐收货地址设为你的学校"));
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  // Submitting stops at the first check, the recipient's name, and no POST goes out.
  EXPECT_EQ(hintOn(*order), "收件人不能为空！");
  EXPECT_EQ(screen.http().count("POST", "/points/mall/"), 0);
}

TEST_F(OrderPage, AnIncompleteSavedAddressOpensTheForm) {
  // The answer has a region but only blanks as the detailed address. Submit opens the form,
  // prefilled, instead of posting.
  open(Value{{"name", "王小明"}, {"mobile", "13912345678"}, {"address", "浙江省 "}, {"fulladdress", "  "}});
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  screen.settle();
  EXPECT_EQ(screen.http().count("POST", "/points/mall/"), 0);
  auto form = screen.topAs<AddArdessViewController>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->shouhuoName()->text(), "王小明");
  EXPECT_EQ(form->quyuTf()->text(), "浙江省 ");
}

TEST_F(OrderPage, OrderMadeOnlyOnCodeZero) {
  open();
  screen.http().onPath("POST", "/promos/points/mall/").json(Value{{"code", 0}, {"id", 901}, {"msg", "ok"}});
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  EXPECT_EQ(screen.http().count("POST", "/points/mall/"), 1);
  const auto* post = screen.http().findLast("POST", "/points/mall/");
  EXPECT_EQ(post->url, web("/points/mall/"));
  // The id is sent as the number 42, and the comment as an empty string.
  EXPECT_EQ(post->jsonBody["productid"].intValue(), 42);
  EXPECT_TRUE(post->jsonBody["productid"].isNumber());
  EXPECT_EQ(post->jsonBody["comments"].text(), "");
  EXPECT_EQ(post->jsonBody["deliveraddress"]["fulladdress"].text(), "文三路 100 号");
  // The region is sent trimmed of its trailing space, and the detailed address as saved.
  EXPECT_EQ(post->jsonBody["deliveraddress"]["address"].text(), "浙江省 杭州市 西湖区");
  // The success page appears only once the code 0 reply has been run. It carries the reply's id,
  // 901.
  screen.runPending();
  auto success = screen.topAs<ExchangeSuccessViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->dict()["id"].intValue(), 901);
}

TEST_F(OrderPage, RefusalsShowTheirMessageAndNeverTheSuccessPage) {
  struct Case {
    const char* name;
    FakeHttp::Reply reply;
    QString shows;
  };
  // The message is the body's msg, whether code is 1, the text "2" or an error status carries it.
  // Without a usable msg (no code, a bare 500, an HTML page, no network) the fallback message
  // shows. None of them leaves the order page.
  const Case cases[] = {
      {"code 1", FakeHttp::Reply::json(Value{{"code", 1}, {"msg", "金币不足"}}), "金币不足"},
      {"no code", FakeHttp::Reply::json(Value{{"id", 3}}), MallRequest::fallbackFailureMessage()},
      {"code as text", FakeHttp::Reply::json(Value{{"code", "2"}, {"msg", "库存不足"}}), "库存不足"},
      {"refused with a body", FakeHttp::Reply::withStatus(400, Value{{"msg", "已下架"}}), "已下架"},
      {"500 without a body", FakeHttp::Reply::withStatus(500), MallRequest::fallbackFailureMessage()},
      {"an HTML page", FakeHttp::Reply::text("<html>oops</html>", "text/html", 502), MallRequest::fallbackFailureMessage()},
      {"no network", FakeHttp::Reply::unreachable(), MallRequest::fallbackFailureMessage()},
  };
  // One page serves all the cases. Each round dismisses its notice so the next submit starts
  // clean.
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tapCaption(screen, "提交订单"));
    ASSERT_TRUE(screen.http().respond("POST", "/points/mall/", c.reply));
    screen.settle();
    EXPECT_EQ(screen.topViewController(), order);
    EXPECT_TRUE(notice().contains(c.shows)) << notice().toStdString();
    ASSERT_TRUE(tapCaption(screen, "朕知道了"));
    // After the dismiss caption the dialog is out of the view tree.
    EXPECT_TRUE(notice().isNull());
  }
}

TEST_F(OrderPage, TheServicesMessageIsShownAsWrittenNeverAsMarkup) {
  open();
  const QString msg = "<img src=x onerror=alert(1)>库存<b>不足</b>\n明天再来";
  for (const auto& reply : {FakeHttp::Reply::json(Value{{"code", 1}, {"msg", msg}}),
                            FakeHttp::Reply::withStatus(400, Value{{"msg", msg}})}) {
    ASSERT_TRUE(tapCaption(screen, "提交订单"));
    ASSERT_TRUE(screen.http().respond("POST", "/points/mall/", reply));
    screen.settle();
    const QString html = notice();
    // The message is escaped: angle brackets become entities and the newline becomes <br/>. The
    // service's markup shows as text for both a refusal code and an error status.
    EXPECT_TRUE(html.contains("&lt;img src=x onerror=alert(1)&gt;库存&lt;b&gt;不足&lt;/b&gt;<br/>明天再来"))
        << html.toStdString();
    EXPECT_FALSE(html.contains("<img")) << html.toStdString();
    EXPECT_FALSE(html.contains("<b>")) << html.toStdString();
    ASSERT_TRUE(tapCaption(screen, "朕知道了"));
  }
}

TEST_F(OrderPage, NoSecondOrderWhileOneRuns) {
  open();
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  // Neither baocunOut nor a tap on submit while the first POST runs sends anything more. Only the
  // reply, even a failed one, enables submitting again.
  order->baocunOut();
  screen.tap(order->submitButton());
  EXPECT_EQ(screen.http().count("POST", "/points/mall/"), 1);
  EXPECT_TRUE(order->isOrdering());
  screen.http().respond("POST", "/points/mall/", FakeHttp::Reply::withStatus(500));
  screen.settle();
  EXPECT_FALSE(order->isOrdering());
  EXPECT_TRUE(order->submitButton()->isEnabled());
}

TEST_F(OrderPage, CommentKeepsFortyFiveCharactersAndSlidesTheScreen) {
  open();
  auto comment = order->commentView();
  const qreal top = order->view()->frame().y();
  // At 44 characters, under the limit, editing slides the view up by 180 design units and clears
  // the placeholder.
  ASSERT_TRUE(screen.type(comment, QString(44, QChar(u'好'))));
  screen.settle();
  EXPECT_NEAR(order->view()->frame().y(), top - ui::d(180), 0.01);
  EXPECT_TRUE(order->placeholder()->text().isEmpty());
  // The 45th character is still accepted without a hint. More input is cut back to exactly 45
  // characters and the hint shows.
  ASSERT_TRUE(screen.type(comment, "好"));
  EXPECT_TRUE(hintOn(*order).isNull());
  ASSERT_TRUE(screen.type(comment, "多了"));
  EXPECT_EQ(comment->text(), QString(45, QChar(u'好')));
  EXPECT_EQ(hintOn(*order), "已超过45字");
  // A tap on the panel ends editing; the screen slides back.
  ASSERT_TRUE(screen.tapAt(QPointF(ui::screenWidth() / 2, ui::d(1100))));
  // Once editing ends, the view must be back at the offset it started from.
  screen.settle();
  EXPECT_NEAR(order->view()->frame().y(), top, 0.01);

  screen.http().onPath("POST", "/promos/points/mall/").json(Value{{"code", 0}, {"id", 5}});
  ASSERT_TRUE(tapCaption(screen, "提交订单"));
  // The comment posted is the 45 characters that were kept.
  EXPECT_EQ(screen.http().findLast("POST", "/points/mall/")->jsonBody["comments"].text(), QString(45, QChar(u'好')));
}

TEST_F(OrderPage, LeaveDialogCancelKeepsTheScreenConfirmPops) {
  open();
  ASSERT_TRUE(screen.tap(order->leftButton()));
  // Back on the order page asks before leaving. Cancel keeps the page and its address.
  EXPECT_TRUE(screen.isShowing("小主，你还没有提交订单，确认\n退出？"));
  screen.snapshot("mall-order-leave");
  ASSERT_TRUE(tapCaption(screen, "取消"));
  EXPECT_FALSE(screen.isShowing("小主，你还没有提交订单，确认\n退出？"));
  EXPECT_EQ(screen.topViewController(), order);
  EXPECT_TRUE(screen.isShowing("王小明"));
  ASSERT_TRUE(screen.tap(order->leftButton()));
  // Confirm pops the order page and returns to the goods detail.
  ASSERT_TRUE(tapCaption(screen, "确认"));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), detail);
}

// The leave dialog lies over the comment's native field: on the window's
// own pixels, where the field's cover paints the dialog at an offset of its
// own, its buttons' captions keep a solid outline all along their border,
// on an ordinary screen and on a dense one.
TEST_F(OrderPage, TheLeaveDialogsCaptionsKeepTheirOutlineOverTheCommentField) {
  open();
  ASSERT_TRUE(screen.tap(order->leftButton()));
  auto* field = order->commentView()->nativeWidget();
  // The check means something only when the native field is visible under the dialog.
  ASSERT_TRUE(field && field->isVisible()) << "the dialog is not over a native field here";
  for (const QString& caption : {QStringLiteral("取消"), QStringLiteral("确认")}) {
    auto label = screen.viewWithText(caption);
    ASSERT_TRUE(label);
    // Each caption must overlap the field in window coordinates, or the overlap would not be
    // tested.
    ASSERT_TRUE(field->geometry().intersects(label->convertRectToView(label->bounds(), nullptr).toAlignedRect()));
    for (const qreal scale : {1.0, 2.0}) {
      SCOPED_TRACE(QStringLiteral("%1 at scale %2").arg(caption).arg(scale).toStdString());
      // At each scale, outline.border must exceed 40 so that a near-empty sample cannot pass, and
      // held must equal it.
      const auto outline = outlineOnWindow(screen, *label, KMLabelb67f2d::outlineColor(), scale);
      ASSERT_GT(outline.border, 40);
      EXPECT_EQ(outline.held, outline.border);
    }
  }
}

class AddressForm : public OrderPage {
 protected:
  // The form page, reached by tapping the order page's address box. By default it opens with no
  // saved address.
  std::shared_ptr<AddArdessViewController> form;
  void openForm(const Value& saved = Value::Map{}) {
    open(saved);
    ASSERT_TRUE(screen.tap(order->addressBox()));
    screen.settle();
    form = screen.topAs<AddArdessViewController>();
    ASSERT_TRUE(form);
  }
  void fill(const QString& name, const QString& mobile, const QString& zone, const QString& detailText) {
    // Sets the four fields directly, without typing.
    form->shouhuoName()->setText(name);
    form->shouhuoMobile()->setText(mobile);
    form->quyuTf()->setText(zone);
    form->detialAddress()->setText(detailText);
  }
};

TEST_F(AddressForm, ChecksInOrderWithTrimmedFields) {
  openForm();
  struct Case {
    QString name, mobile, zone, detail, hint;
  };
  // Checks run in the order name, mobile, region, detail, and the first one that fails gives the
  // hint. A name or detail of blanks counts as empty, and so does a mobile of one space. The
  // 11-digit mobile passes; 10 digits, 12 digits and spaced digits fail.
  const Case cases[] = {
      {"", "", "", "", "收件人不能为空！"},
      {"   ", "13912345678", "浙江省 ", "文三路", "收件人不能为空！"},
      {"王小明", " ", "浙江省 ", "文三路", "需要一个手机号码！"},
      {"王小明", "1391234567", "浙江省 ", "文三路", "请输入合法的手机号码"},
      {"王小明", "139123456789", "浙江省 ", "文三路", "请输入合法的手机号码"},
      {"王小明", "139 1234 5678", "浙江省 ", "文三路", "请输入合法的手机号码"},
      {"王小明", "13912345678", "", "文三路", "请选择所在区域！"},
      {"王小明", "13912345678", "浙江省 ", "  ", "详细地址不能为空！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint.toStdString() + " / " + c.name.toStdString() + c.mobile.toStdString());
    fill(c.name, c.mobile, c.zone, c.detail);
    ASSERT_TRUE(tapCaption(screen, "保存退出"));
    EXPECT_EQ(hintOn(*form), c.hint);
    // A failed check keeps the form on top.
    EXPECT_EQ(screen.topViewController(), form);
  }
}

TEST_F(AddressForm, RegionComesFromThePickerAndTheAddressGoesBack) {
  openForm(kSaved);
  EXPECT_EQ(form->shouhuoMobile()->text(), "13912345678");
  // The region field takes no taps of its own. It is filled from the picker.
  EXPECT_FALSE(form->quyuTf()->isUserInteractionEnabled());
  EXPECT_EQ(form->shouhuoMobile()->keyboardType(), ui::KeyboardType::NumberPad);
  screen.snapshot("mall-address-form");
  // The picker hands its region back before it pops to the form.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  // The zone is set while another page is on top. The form shows it in the field when it
  // reappears.
  form->setZoneString("江苏省 南京市 鼓楼区 ");
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(form->quyuTf()->text(), "江苏省 南京市 鼓楼区 ");
  // An empty region from the picker leaves the field as it was.
  form->setZoneString("");
  // The zone was set to empty before this round trip, and the field keeps the previous region.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(form->quyuTf()->text(), "江苏省 南京市 鼓楼区 ");

  // The name is saved trimmed of its spaces and the region trimmed of its trailing space. The
  // order page shows the region joined to the saved detailed address.
  form->shouhuoName()->setText(" 韩梅梅 ");
  ASSERT_TRUE(tapCaption(screen, "保存退出"));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), order);
  EXPECT_EQ(order->addressPeple(), "韩梅梅");
  EXPECT_EQ(order->addressZone(), "江苏省 南京市 鼓楼区");
  EXPECT_TRUE(screen.isShowing("江苏省 南京市 鼓楼区文三路 100 号"));
}

TEST_F(AddressForm, RegionRowWalksTheDeliveryPickerAndShowsItsRegion) {
  openForm(kSaved);
  auto& http = screen.http();
  // The patterns end in $ so each parent id matches exactly. Parent 3301 answers with an empty
  // list, which ends the walk.
  http.onMatch("GET", "/promos/points/mall/address\\?parent=0$")
      .json(Value::List{Value{{"id", 33}, {"name", "浙江省"}}, Value{{"id", 32}, {"name", "江苏省"}}});
  http.onMatch("GET", "/promos/points/mall/address\\?parent=33$").json(Value::List{Value{{"id", 3301}, {"name", "杭州市"}}});
  http.onMatch("GET", "/promos/points/mall/address\\?parent=3301$").json(Value::List{});
  // Row 2 of the form opens the region picker in delivery mode.
  ASSERT_TRUE(screen.tap(form->row(2)));
  screen.settle();
  auto picker = screen.topAs<ProvinceViewController>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isDeliveryMode());
  // The white region names on their rows, checked as every snapshot is.
  screen.snapshot("mall-region-picker");
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("浙江省")));
  screen.settle();
  ASSERT_TRUE(tapOver(screen, screen.viewWithText("杭州市")));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), form);
  // The picked names are joined, each followed by a space.
  EXPECT_EQ(form->quyuTf()->text(), "浙江省 杭州市 ");
}

// In the window: the form's field holds the keyboard when the form goes;
// the comment box below must not take it by itself and slide the screen up
// (title and back button off the top) on the way back.
TEST_F(AddressForm, ReturningFromTheFormLeavesTheScreenWhereItWas) {
  openForm(kSaved);
  // The window has the keyboard focus, as the student's window has.
  screen.window().activateWindow();
  // Activation may not take effect at once, so events are processed up to 20 times until the
  // window is active.
  for (int i = 0; i < 20 && QApplication::activeWindow() != &screen.window(); ++i) {
    QApplication::processEvents();
    screen.runPending();
  }
  ASSERT_EQ(QApplication::activeWindow(), &screen.window());
  // Captured while the form is on top. The order page must end up at this same offset.
  const qreal top = order->view()->frame().y();
  ASSERT_TRUE(screen.type(form->shouhuoName(), "韩"));
  ASSERT_TRUE(form->shouhuoName()->isFirstResponder());
  // The form field's native widget holds the focus before saving.
  ASSERT_TRUE(form->shouhuoName()->nativeWidget() && form->shouhuoName()->nativeWidget()->hasFocus());
  ASSERT_TRUE(tapCaption(screen, "保存退出"));
  screen.settle();
  ASSERT_EQ(screen.topViewController(), order);
  // Back on the order page, the comment box has not taken focus and the view has not slid.
  EXPECT_FALSE(order->commentView()->isFirstResponder());
  EXPECT_NEAR(order->view()->frame().y(), top, 0.01);
  // The title and the back button are on the screen and the back button
  // takes its tap: the leave dialog.
  const QRectF back = order->leftButton()->convertRectToView(order->leftButton()->bounds(), nullptr);
  // A top below 0 would mean the back button had been pushed off the screen.
  EXPECT_GE(back.top(), 0);
  EXPECT_TRUE(screen.isSeen(*order->titleLab()));
  ASSERT_TRUE(screen.tap(order->leftButton()));
  EXPECT_TRUE(screen.isShowing("小主，你还没有提交订单，确认\n退出？"));
  ASSERT_TRUE(tapCaption(screen, "取消"));
  // The comment box still slides when the student taps it, and back down.
  ASSERT_TRUE(screen.type(order->commentView(), "红色"));
  // Typing into the comment box still slides the view up by the same 180 units.
  screen.settle();
  EXPECT_NEAR(order->view()->frame().y(), top - ui::d(180), 0.01);
  ASSERT_TRUE(screen.tapAt(QPointF(ui::screenWidth() / 2, ui::d(1100))));
  screen.settle();
  EXPECT_NEAR(order->view()->frame().y(), top, 0.01);
}

TEST_F(AddressForm, BackHandsNothingBack) {
  openForm(kSaved);
  fill("别人", "13800000000", "某地", "某街");
  // The form's back button leaves the order's address as it was, and the typed fields are
  // discarded.
  ASSERT_TRUE(screen.tap(form->leftButton()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), order);
  EXPECT_EQ(order->addressPeple(), "王小明");
}

}  // namespace
