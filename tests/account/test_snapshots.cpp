// Pictures of the account screens (build/screens/account-*.png), and a check
// that every picture they name is among the resources.
#include "AccountTestSupport.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/GetCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/UpdatePadViewController.h"
#include "platform/ui/Image.h"

using namespace account_test;

namespace {

class AccountPictures : public AccountScreens {};

TEST_F(AccountPictures, EveryScreenDrawsWithItsOwnPictures) {
  // The list of missing names is emptied first, so the final check sees only names asked for
  // during this test.
  ui::Image::clearMissingNames();
  PagerHost host;
  host.present(screen);
  EXPECT_FALSE(screen.snapshot("account-pager").isEmpty());

  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
  screen.runPending();
  EXPECT_FALSE(screen.snapshot("account-login").isEmpty());
  // Going back from the login screen returns to the pager, whose register tag is tapped next.
  ASSERT_TRUE(screen.tap(screen.topAs<LoginViewController>()->leftButton()));
  screen.runPending();

  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kRegisterTag));
  screen.runPending();
  auto reg = screen.topAs<RegViewController>();
  ASSERT_TRUE(reg);
  EXPECT_FALSE(screen.snapshot("account-register").isEmpty());
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
  ASSERT_TRUE(screen.replaceText(reg->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  // Three seconds let the code reply arrive and the countdown run. Unticking the box puts the grey
  // register state into the picture too.
  screen.advance(3);
  ASSERT_TRUE(screen.tap(reg->agreeButton()));
  EXPECT_FALSE(screen.snapshot("account-register-countdown").isEmpty());

  for (const auto& next : std::vector<std::shared_ptr<ui::ViewController>>{
           std::make_shared<ForgetPsdViewController>(), std::make_shared<GetCodeViewController>(),
           std::make_shared<FixPsdViewController>(), std::make_shared<UpdatePadViewController>()}) {
    // Each remaining screen becomes the root of a new navigation, and 1.5 seconds let its timers
    // and any countdown show.
    screen.showInNavigation(next);
    screen.advance(1.5);
    EXPECT_FALSE(screen.snapshot("account-" + next->className()).isEmpty());
  }
  // On failure the message lists every missing name.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ").toStdString();
}

}  // namespace
