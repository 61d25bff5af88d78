// The sign-in, registration, code and reset buttons look busy (disabled,
// their picture faded) while their request runs, and take taps again once it
// has failed.
#include "AccountTestSupport.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"

using namespace account_test;

namespace {

// Adds nothing to AccountScreens; its SetUp and TearDown are called again for each case in the
// loop below.
class BusyButtons : public AccountScreens {};

TEST_F(BusyButtons, EachRequestButtonIsDisabledWhileItsRequestRuns) {
  struct Case {
    const char* name;
    // Shows the screen, fills it and taps; gives the button that was tapped.
    std::function<std::shared_ptr<ui::Button>(ScreenDriver&)> start;
    const char* path;
  };
  // Each case builds its own screen, so no controller or button carries over from one case to the
  // next.
  const Case cases[] = {
      {"login",
       [](ScreenDriver& s) {
         auto login = std::make_shared<LoginViewController>();
         s.showInNavigation(login);
         s.replaceText(login->mobileTf(), "13800000000");
         s.replaceText(login->passwordTf(), "secret");
         s.tap(login->loginBt());
         return login->loginBt();
       },
       "/auth"},
      {"registration code",
       [](ScreenDriver& s) {
         auto reg = std::make_shared<RegViewController>();
         s.showInNavigation(reg);
         s.replaceText(reg->mobileTf(), "13800000000");
         s.tap(reg->getCodeButton());
         return reg->getCodeButton();
       },
       "/auth/verifymobile"},
      {"registration",
       [](ScreenDriver& s) {
         auto reg = std::make_shared<RegViewController>();
         s.showInNavigation(reg);
         s.replaceText(reg->mobileTf(), "13800000000");
         s.replaceText(reg->codeTf(), "1234");
         s.replaceText(reg->passwordTf(), "secret");
         s.tap(reg->regBt());
         return reg->regBt();
       },
       "/users"},
      {"recovery code",
       [](ScreenDriver& s) {
         auto forget = std::make_shared<ForgetPsdViewController>();
         s.showInNavigation(forget);
         s.replaceText(forget->mobileTf(), "13800000000");
         s.tap(forget->submitBt());
         return forget->submitBt();
       },
       "/auth/verifymobile"},
      {"reset",
       [](ScreenDriver& s) {
         auto fix = std::make_shared<FixPsdViewController>();
         // The reset screen receives the mobile and code through setters, so the only text typed
         // into it is the new password.
         fix->setMobile("13800000000");
         fix->setCode("1234");
         s.showInNavigation(fix);
         s.replaceText(fix->passwordTf(), "secret");
         s.tap(fix->submitBt());
         return fix->submitBt();
       },
       "/auth/forgetpassword/mobile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per TEST_F, not once per case, so each case restarts the driver and repeats
    // SetUp to reset the shared user record and messaging client. The TearDown at the end of the
    // loop pairs with it.
    screen.restart();
    SetUp();
    auto button = c.start(screen);
    // Exactly one pending request shows that one tap sent one request; on failure the message
    // lists everything pending.
    ASSERT_EQ(screen.http().pendingCount(), 1) << screen.http().describe().toStdString();
    EXPECT_TRUE(screen.http().last().path().endsWith(QString::fromLatin1(c.path)));
    EXPECT_FALSE(button->isEnabled()) << "busy while the request runs";
    if (QString::fromLatin1(c.name) == QLatin1String("login")) screen.snapshot("login-busy");
    // A slow network: still busy until the answer comes; the time-out is the request's own.
    screen.advance(10);
    EXPECT_FALSE(button->isEnabled());
    // The timed-out reply goes to the last request by its index. ASSERT stops the case if
    // respond() finds no such request.
    ASSERT_TRUE(screen.http().respond(screen.http().last().index, FakeHttp::Reply::timedOut()));
    // Lets the failure handler run, so the button can be enabled before it is checked.
    screen.runPending();
    EXPECT_TRUE(button->isEnabled()) << "usable again after the failure";
    TearDown();
  }
}

}  // namespace
