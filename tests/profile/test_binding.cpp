// Phone and QQ binding: the QQ number's length rules, the two confirmations
// (a panel closed by its overlay counts as a cancel), the wording for a
// phone number, the PUT, and the personal centre's "绑定成功" shown once.
#include "ProfileFixture.h"

#include "platform/ui/TextField.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/MakerInfo.h"
#include "profile/UserViewController.h"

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

}  // namespace
