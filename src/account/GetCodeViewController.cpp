/*
 * Takes the SMS code and offers a resend. viewDidLoad builds the field, and initGetCodeView adds
 * the resend button through the SmsCountdown member, starting it at once from valid_seconds. The
 * countdown owns the timer and label; this screen only forwards starts, ticks and app reactivation
 * to it. A resend restarts the countdown, blocks input for kResendPause, then sends. submit()
 * checks only that the code is not empty and passes the mobile and code on to
 * FixPsdViewController, which sends them.
 */
#include "account/GetCodeViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "account/FixPsdViewController.h"
#include "account/SmsCodeRequest.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/Alert.h"
#include "session/ServiceReply.h"

using platform::Value;
using ui::d;

void GetCodeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<GetCodeViewController> weakSelf = weakSelfAs<GetCodeViewController>();
  SmsCountdown::observeBecomeActive(*this);
  AccountForm::showTitleWithBack(*this, QStringLiteral("忘记密码"));
  Alert::initAlertViewWithNsstring(*this, QStringLiteral("验证码已发送至你的手机: %1").arg(mobile_));
  codeTf_ = Alert::DIYShortTextfieldWithY(*this, 110, QStringLiteral("4位验证码"), 1, 24, 170);
  initGetCodeView();
  submitBt_ = AccountForm::kitButton(*view(), 660, d(420), QStringLiteral("提 交"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

void GetCodeViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (codeTf_) codeTf_->resignFirstResponder();
}

void GetCodeViewController::initGetCodeView() {
  // The button sits just right of centre, level with the code field at y 110. These coordinates do
  // not go through d().
  getCodeButton_ =
      countdown_.addButton(*this, QRectF(ui::screenWidth() / 2 + 10, 110, 128, 56), QStringLiteral("yanzhengma_gra"));
  initClick();
}

void GetCodeViewController::initClick() { countdown_.start(countdown_.validSecondsValue()); }

void GetCodeViewController::daojishi() { countdown_.tick(); }

// Returning to the foreground lets the countdown recompute its state through refresh().
void GetCodeViewController::applicationDidBecomeActive(const Value&) { countdown_.refresh(); }

void GetCodeViewController::click() {
  // A tap while the countdown runs does nothing. The countdown restarts before the pause, so the
  // button stays guarded through the pause and the request.
  if (countdown_.isRunning()) return;
  initClick();
  // A short pause before the new code is asked for, without holding the
  // main loop: the countdown ticks on, and the screen takes no input.
  view()->setUserInteractionEnabled(false);
  std::weak_ptr<GetCodeViewController> weakSelf = weakSelfAs<GetCodeViewController>();
  platform::Scheduler::main().after(
      kResendPause,
      [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->view()->setUserInteractionEnabled(true);
        // The mobile is read from mobile_ when the pause ends, not captured at tap time.
        self->postJsonDataOfvcode(self->mobile_);
      },
      lifetime());
}

void GetCodeViewController::postJsonDataOfvcode(const QString& mobile) {
  // The reply does not touch the countdown.
  SmsCodeRequest::send(
      *this, mobile, SmsCodeRequest::passwordReset(),
      [](GetCodeViewController& self, const Value& reply) {
        const QString code = AccountHints::codeText(reply);
        if (ServiceReply::succeeded(reply))
          Alert::showHintMessageView(self, "验证码已经发到你手机上，请注意查收");
        else if (code == QLatin1String("1"))
          Alert::showHintMessageView(self, "该手机号码已经被使用过了");
        else
          Alert::showHintMessageView(self, "短信发送失败");
      },
      [](GetCodeViewController& self, const net::HttpError& error, const net::HttpResponse&) {
        AccountHints::showCommonFailure(self, error);
      });
}

void GetCodeViewController::submit() {
  // Only emptiness is checked here; the code is judged by the service when the new password is
  // sent.
  const QString code = codeTf_->text();
  if (code.isEmpty()) {
    Alert::showHintMessageView(*this, "验证码不能为空");
    return;
  }
  auto nav = navigationController();
  // A second tap while the next screen slides in pushes nothing more.
  if (!nav || nav->topViewController().get() != this) return;
  auto next = std::make_shared<FixPsdViewController>();
  next->setMobile(mobile_);
  next->setCode(code);
  nav->pushViewController(next, true);
}

void GetCodeViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
