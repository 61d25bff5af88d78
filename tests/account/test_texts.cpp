// What each account screen says: its title, the placeholders of its fields
// in order, and its captions (field titles, explanation lines, buttons, links).
#include "AccountTestSupport.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/GetCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/UpdatePadViewController.h"

using namespace account_test;

namespace {

class AccountTexts : public AccountScreens {};

TEST_F(AccountTexts, EachScreenShowsItsOwnTexts) {
  struct Case {
    std::function<std::shared_ptr<BaseViewController>()> make;
    QString title;
    QStringList placeholders;
    QStringList captions;
  };
  // Placeholders are listed in field order. An empty entry stands for a field with no placeholder,
  // as the login password field and the password-fix field have.
  const Case cases[] = {
      {[] { return std::make_shared<LoginViewController>(); },
       "登录",
       {"手机号/邮箱", ""},
       {"用户名", "密  码", "登 录", "忘记密码"}},
      {[] { return std::make_shared<RegViewController>(); },
       "注册",
       {"请输入手机号", "4位验证码", "请设置密码"},
       {"手机号码", "密  码", "注 册", "我已阅读并同意", "知岛课堂用户协议"}},
      {[] { return std::make_shared<ForgetPsdViewController>(); },
       "忘记密码",
       {"请输入手机号"},
       {"请输入注册手机号码", "提 交"}},
      {[] {
         // The code screen takes the number and the seconds before it appears, because its caption
         // includes the number and its countdown shows "60秒" after the first tick.
         auto code = std::make_shared<GetCodeViewController>();
         code->setMobile("13800000000");
         code->setValid_seconds("60");
         return code;
       },
       "忘记密码",
       {"4位验证码"},
       {"验证码已发送至你的手机: 13800000000", "提 交", "60秒"}},
      {[] { return std::make_shared<FixPsdViewController>(); },
       "修改密码",
       {""},
       {"请设置你的新密码", "密  码", "提 交"}},
      {[] { return std::make_shared<UpdatePadViewController>(); },
       "修改密码",
       {"请输入旧密码", "请输入新密码", "请再次输入新密码"},
       {"确认"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    auto page = c.make();
    // Each case gets its own root, so only this case's fields are collected.
    auto nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(page, false);
    screen.advance(1.0);  // a countdown shows its first second
    EXPECT_EQ(page->titleLab()->text(), c.title);
    EXPECT_TRUE(screen.isShowing(c.title));
    QStringList placeholders;
    // This collects every text field on screen in the order screen.all returns them.
    for (const auto& field : screen.all<ui::TextField>()) placeholders << field->placeholder();
    EXPECT_EQ(placeholders, c.placeholders);
    for (const QString& caption : c.captions)
      EXPECT_TRUE(screen.isShowing(caption)) << caption.toStdString() << " in: "
                                             << screen.visibleTexts().join(" | ").toStdString();
  }
}

}  // namespace
