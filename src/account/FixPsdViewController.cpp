/*
 * Lets the student set a new password after the SMS code step. viewDidLoad builds the title, one
 * secure field and the submit button. submit() checks the length, and postJsonDataWithUsername
 * sends the mobile, the MD5 of the password and the code set through setMobile and setCode.
 * submitting_, together with the disabled button, keeps a second request from going out. On
 * success the flag stays set, a hint shows and, after kReturnDelay, the stack pops back to the
 * login screen. The callbacks hold the screen weakly and are tied to lifetime().
 */
#include "account/FixPsdViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "account/LoginViewController.h"
#include "platform/core/Characters.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "session/ServiceReply.h"

using platform::Value;
using ui::d;

void FixPsdViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The closures are held weakly because the views this screen owns keep them, so a strong capture
  // would keep the screen alive.
  std::weak_ptr<FixPsdViewController> weakSelf = weakSelfAs<FixPsdViewController>();
  AccountForm::showTitleWithBack(*this, QStringLiteral("修改密码"));
  Alert::initAlertViewWithNsstring(*this, QStringLiteral("请设置你的新密码"));
  passwordTf_ = Alert::DIYTextfieldWithY(*this, 110, QStringLiteral("密  码"), QString(""), 0, false);
  passwordTf_->setSecureTextEntry(true);
  AccountForm::connectClearButtons(passwordTf_, 0, [weakSelf](ui::Button&) {
    if (auto self = weakSelf.lock()) self->clearTf();
  });
  submitBt_ = AccountForm::kitButton(*view(), 683, d(420), QStringLiteral("提 交"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

void FixPsdViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (passwordTf_) passwordTf_->resignFirstResponder();
}

void FixPsdViewController::clearTf() { passwordTf_->setText(QString()); }

void FixPsdViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FixPsdViewController::submit() {
  if (submitting_) return;  // one reset at a time, and none after it succeeded
  const QString password = passwordTf_->text();
  // An empty field gets its own hint before the length check is made.
  if (password.isEmpty()) {
    Alert::showHintMessageView(*this, "密码不能为空");
    return;
  }
  // Both ends are inclusive: a count of 2 or 16 passes, while a count of 1 or 17 shows the length
  // hint and sends nothing.
  const int length = platform::Characters::count(password);
  if (length < 2 || length > 16) {
    Alert::showHintMessageView(*this, "密码必须设置为2-16位");
    return;
  }
  postJsonDataWithUsername(mobile_, password, code_);
}

void FixPsdViewController::postJsonDataWithUsername(const QString& mobile, const QString& password,
                                                    const QString& code) {
  // This is set before the post, so a tap made while the request is out returns at the guard in
  // submit().
  submitting_ = true;
  AccountForm::showBusy(submitBt_, true);
  const Value body = Value::Map{{QStringLiteral("mobile"), mobile},
                                {QStringLiteral("password"), ToolUtils::md5HexDigest(password)},
                                {QStringLiteral("verifycode"), code}};
  const QString url = platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1") +
                      QStringLiteral("/auth") + QStringLiteral("/forgetpassword/mobile");
  std::weak_ptr<FixPsdViewController> weakSelf = weakSelfAs<FixPsdViewController>();
  ServerClient::manager()->post(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = AccountHints::parse(response);
        // A reply that parses but is not a success re-enables the form and only logs the service's
        // msg. The student sees no hint for it.
        if (!ServiceReply::succeeded(reply)) {
          self->submitting_ = false;
          AccountForm::showBusy(self->submitBt_, false);
          platform::log(QStringLiteral("重置密码未成功: %1").arg(reply["msg"].text()));
          return;
        }
        // Stays "submitting": the screen is about to go.
        Alert::showHintMessageView(*self, "修改成功");
        // The delayed return holds the screen weakly, and it is also tied to lifetime(). If the
        // screen is popped within kReturnDelay, nothing runs.
        std::weak_ptr<FixPsdViewController> again = self;
        platform::Scheduler::main().after(
            kReturnDelay,
            [again] {
              if (auto screen = again.lock()) screen->returnToLogin();
            },
            self->lifetime());
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->submitting_ = false;
        AccountForm::showBusy(self->submitBt_, false);
        // An error that showCommonFailure leaves alone, neither refused nor a transport failure,
        // is read as a wrong code when it carried a body. Without a body, only the form is
        // re-enabled.
        if (!AccountHints::showCommonFailure(*self, error) && !response.body.isEmpty())
          Alert::showHintMessageView(*self, "验证码错误");
      },
      lifetime());
}

void FixPsdViewController::returnToLogin() {
  auto nav = navigationController();
  if (!nav) return;
  // The stack pops to the first LoginViewController found in viewControllers(). If there is none,
  // nothing changes.
  for (const auto& screen : nav->viewControllers()) {
    if (std::dynamic_pointer_cast<LoginViewController>(screen)) {
      nav->popToViewController(screen, true);
      return;
    }
  }
}
