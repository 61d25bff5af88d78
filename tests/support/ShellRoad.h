#pragma once
// A road of the whole application against the stand-in (AppShell over
// StandinRoad), and the steps that several roads take alike on its screens.
// Only programs that link the stand-in include it.
#include "AppShell.h"
#include "StandinRoad.h"

#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/ZheZhaoViewController.h"

#include <QString>
#include <gtest/gtest.h>

class ShellRoad : public AppShell<StandinRoad<>> {
 protected:
  // A new student registers from the welcome pager, with the SMS code the
  // stand-in sent; returns once the pager has gone. Call it as
  // ASSERT_NO_FATAL_FAILURE(registerFromPager(...)).
  void registerFromPager(const QString& mobile, const QString& password) {
    ASSERT_FALSE(screen.presentedControllers().empty());
    ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kRegisterTag));
    screen.settle();
    auto reg = screen.topAs<RegViewController>();
    ASSERT_TRUE(reg);
    ASSERT_TRUE(screen.replaceText(reg->mobileTf(), mobile));
    ASSERT_TRUE(screen.tap(reg->getCodeButton()));
    ASSERT_TRUE(waitFor([&] { return !lastSmsCode("1").isEmpty(); }, "the SMS code"));
    ASSERT_TRUE(screen.replaceText(reg->codeTf(), lastSmsCode("1")));
    ASSERT_TRUE(screen.replaceText(reg->passwordTf(), password));
    ASSERT_TRUE(screen.tap(reg->regBt()));
    ASSERT_TRUE(waitFor([&] { return screen.presentedControllers().empty(); }, "the registration"));
  }

  // The demo student signs in from the welcome pager (the study tab's gate)
  // with the stand-in's demo mobile and password; returns once the pager has
  // gone. Call it as ASSERT_NO_FATAL_FAILURE(signInAsDemoFromPager()).
  void signInAsDemoFromPager() {
    ASSERT_FALSE(screen.presentedControllers().empty());
    ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
    screen.settle();
    auto login = screen.topAs<LoginViewController>();
    ASSERT_TRUE(login);
    ASSERT_TRUE(screen.replaceText(login->mobileTf(), server->demoMobile()));
    ASSERT_TRUE(screen.replaceText(login->passwordTf(), server->demoPassword()));
    ASSERT_TRUE(screen.tap(login->loginBt()));
    ASSERT_TRUE(waitFor([&] { return screen.presentedControllers().empty(); }, "the sign-in"));
  }
};
