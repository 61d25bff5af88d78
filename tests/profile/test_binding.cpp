// Phone and QQ binding: the QQ number's length rules, the two confirmations
// (a panel closed by its overlay counts as a cancel), the wording for a
// phone number, the PUT, and the personal centre's "绑定成功" shown once.
#include "ProfileFixture.h"

#include "platform/ui/TextField.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/MakerInfo.h"
#include "profile/UserViewController.h"

#include "platform/core/Settings.h"
#include "platform/ui/Screen.h"

using namespace profile_test;

namespace {

class BindingTest : public ProfileTest {
 protected:
  std::shared_ptr<AddQQMobileViewController> openBinding(int type) {
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
    centre = std::make_shared<UserViewController>();
    auto page = std::make_shared<AddQQMobileViewController>();
    page->setType(type);
    root = std::make_shared<ui::ViewController>();
    nav = screen.showInNavigation(root);
    nav->pushViewController(centre, false);
    nav->pushViewController(page, false);
    screen.settle();
    return page;
  }
  ::testing::AssertionResult submit(const std::shared_ptr<AddQQMobileViewController>& page, const QString& number) {
    auto typed = screen.replaceText(page->numberField(), number);
    if (!typed) return typed;
    return screen.tap(page->confirmButton());
  }
  std::shared_ptr<UserViewController> centre;
};

TEST_F(BindingTest, AQQNumberNeedsEightToTenCharacters) {
  auto page = openBinding(AddQQMobileViewController::kQQ);
  EXPECT_TRUE(screen.isShowing("QQ"));
  const struct {
    const char* number;
    const char* hint;  // null: the first panel opens
  } cases[] = {{"", "QQ号码不能为空"},
               {"1234", "QQ号码格式不正确"},
               {"12345678901", "QQ号码格式不正确"},
               {"123456", nullptr},
               {"12345678", nullptr},
               {"1234567890", nullptr}};
  for (const auto& c : cases) {
    ASSERT_TRUE(submit(page, c.number));
    if (QString(c.number) == "123456") {
      EXPECT_EQ(hintOn(*page), "QQ号码异常，请联系知岛客服QQ：" + MakerInfo::serviceQQ());
      EXPECT_FALSE(page->panel());
    } else if (c.hint) {
      EXPECT_EQ(hintOn(*page), c.hint) << c.number;
      EXPECT_FALSE(page->panel());
    } else {
      ASSERT_TRUE(page->panel()) << c.number;
      EXPECT_TRUE(screen.isShowingPart(QString("你确定绑定QQ %1 吗？").arg(c.number)));
      page->clearView();
    }
  }
  EXPECT_EQ(count("PUT", "/users/"), 0);
}

TEST_F(BindingTest, TheNumberIsSentOnlyAfterTwoConfirmations) {
  auto page = openBinding(AddQQMobileViewController::kQQ);
  auto tapPanel = [&](int tag) { return screen.tap(page->panel()->viewWithTag(tag)); };

  // "取消" on either panel closes it and sends nothing.
  ASSERT_TRUE(submit(page, "12345678"));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kCancelTag));
  EXPECT_FALSE(page->panel());
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  EXPECT_TRUE(screen.isShowing("绑定二次确认"));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kCancelTag));

  // Closing the second panel by its overlay is no confirmation either.
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));  // the dark overlay around the panel
  EXPECT_FALSE(page->panel());
  EXPECT_TRUE(page->queren().isNull());
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  EXPECT_EQ(count("PUT", "/users/"), 0) << "the first panel again asks for a second confirmation";
  EXPECT_TRUE(screen.isShowing("绑定二次确认"));

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  screen.settle();
  const auto* put = screen.http().find("PUT", "/users/101");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->jsonBody, Value(Value::Map{{"qq", "12345678"}}));
  EXPECT_EQ(user().qq(), Value("12345678"));
  EXPECT_EQ(top(), centre);
  EXPECT_EQ(hintOn(*centre), "绑定成功");

  // Later returns from other screens do not repeat it.
  screen.advance(3);
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_TRUE(hintOn(*centre).isNull());
}

TEST_F(BindingTest, APhoneNumberIsAnyTextAndItsPanelsSpeakOfThePhone) {
  auto page = openBinding(AddQQMobileViewController::kMobile);
  EXPECT_TRUE(screen.isShowing("编辑电话号码"));
  EXPECT_TRUE(screen.isShowing("请输入你的电话号码"));
  ASSERT_TRUE(submit(page, ""));
  EXPECT_EQ(hintOn(*page), "电话号码不能为空");
  ASSERT_TRUE(submit(page, "110"));
  ASSERT_TRUE(page->panel());
  EXPECT_TRUE(screen.isShowingPart("手机号 110"));
  for (const QString& text : screen.visibleTexts()) EXPECT_FALSE(text.contains("QQ")) << text;
  ASSERT_TRUE(screen.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  for (const QString& text : screen.visibleTexts()) EXPECT_FALSE(text.contains("QQ")) << text;

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 2}, {"msg", "该号码已被绑定"}});
  ASSERT_TRUE(screen.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  screen.settle();
  EXPECT_EQ(hintOn(*page), "该号码已被绑定");
  EXPECT_TRUE(user().mobilenumber().isNothing());
  EXPECT_EQ(top(), page);
  EXPECT_EQ(screen.http().last().jsonBody, Value(Value::Map{{"mobilenumber", "110"}}));
}

// The explanation, the number field and the confirm button lie apart at
// every width (their places mix points and design units), and each takes
// its own taps, up to its edges.
TEST_F(BindingTest, TheExplanationFieldAndButtonNeverOverlap) {
  struct KeepScreen {
    QSize saved = platform::Settings::current().screen;
    ~KeepScreen() { platform::Settings::current().screen = saved; }
  } keepScreen;
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    for (const int type : {AddQQMobileViewController::kMobile, AddQQMobileViewController::kQQ}) {
      SCOPED_TRACE(QStringLiteral("%1 points, kind %2").arg(size.width()).arg(type).toStdString());
      platform::Settings::current().screen = size;
      screen.restart();
      SetUp();
      auto page = openBinding(type);
      ASSERT_EQ(ui::screenWidth(), size.width());
      auto onWindow = [](const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
      std::vector<std::pair<const char*, QRectF>> parts = {
          {"field", onWindow(*page->numberField()->superview())}, {"button", onWindow(*page->confirmButton())}};
      if (type == AddQQMobileViewController::kMobile) {
        auto explanation = screen.viewWithText("请输入你的电话号码");
        ASSERT_TRUE(explanation);
        parts.insert(parts.begin(), {"explanation", onWindow(*explanation)});
      }
      for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_GE(parts[i].second.top(), 64) << parts[i].first << " under the navigation bar";
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(parts[i].second.intersects(parts[j].second)) << parts[i].first << " and " << parts[j].first;
      }

      // The field's edges take the keyboard; the button's edges its action.
      const QRectF field = onWindow(*page->numberField());
      for (const QPointF& p : {QPointF(field.center().x(), field.top() + 1), QPointF(field.center().x(), field.bottom() - 1)}) {
        page->numberField()->resignFirstResponder();
        ASSERT_TRUE(screen.tapAt(p));
        EXPECT_TRUE(page->numberField()->isFirstResponder()) << p.y();
        EXPECT_TRUE(hintOn(*page).isNull()) << p.y();
      }
      const QRectF button = onWindow(*page->confirmButton());
      for (const QPointF& p : {QPointF(button.center().x(), button.top() + 1), button.center()}) {
        ASSERT_TRUE(screen.replaceText(page->numberField(), ""));
        ASSERT_TRUE(screen.tapAt(p));
        EXPECT_EQ(hintOn(*page), type == AddQQMobileViewController::kMobile ? "电话号码不能为空" : "QQ号码不能为空") << p.y();
        screen.advance(3);
      }
      if (type == AddQQMobileViewController::kMobile && size.width() == 320) screen.snapshot("profile-binding-phone-320");
    }
  }
}

}  // namespace
