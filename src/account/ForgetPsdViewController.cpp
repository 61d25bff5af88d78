/*
 * Takes the registered mobile number, checks it, and asks SmsCodeRequest for a password-reset
 * code. On success it pushes GetCodeViewController with the mobile and the reply's valid_seconds,
 * then shows the "sent" hint on that new screen. requesting_ and the disabled submit button keep
 * one request out at a time. Both reply handlers clear them before doing anything else.
 */
#include "account/ForgetPsdViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "account/GetCodeViewController.h"
#include "account/SmsCodeRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "session/ServiceReply.h"

using platform::Value;
using ui::d;

void ForgetPsdViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<ForgetPsdViewController> weakSelf = weakSelfAs<ForgetPsdViewController>();
  AccountForm::showTitleWithBack(*this, QStringLiteral("忘记密码"));
  Alert::initAlertViewWithNsstring(*this, QStringLiteral("请输入注册手机号码"));
  mobileTf_ = Alert::DIYTextfieldWithY(*this, 110, QStringLiteral("请输入手机号"), 1);
  AccountForm::connectClearButtons(mobileTf_, 0, [weakSelf](ui::Button&) {
    if (auto self = weakSelf.lock()) self->clearTf();
  });
  submitBt_ = AccountForm::kitButton(*view(), 660, d(420), QStringLiteral("提 交"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

void ForgetPsdViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (mobileTf_) mobileTf_->resignFirstResponder();
}

void ForgetPsdViewController::clearTf() { mobileTf_->setText(QString()); }

void ForgetPsdViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ForgetPsdViewController::submit() {
  if (requesting_) return;  // one request at a time
  const QString mobile = mobileTf_->text();
  if (mobile.isEmpty()) {
    Alert::showHintMessageView(*this, "手机号码不能为空");
    return;
  }
  // Empty input is checked first so it gets its own hint; ToolUtils::checkPhone decides everything
  // about the format.
  if (!ToolUtils::checkPhone(mobile)) {
    Alert::showHintMessageView(*this, "请输入合法的手机号码");
    return;
  }
  postJsonDataOfvcode(mobile);
}

void ForgetPsdViewController::postJsonDataOfvcode(const QString& mobile) {
  requesting_ = true;
  AccountForm::showBusy(submitBt_, true);
  SmsCodeRequest::send(
      *this, mobile, SmsCodeRequest::passwordReset(),
      [mobile](ForgetPsdViewController& self, const Value& reply) {
        self.requesting_ = false;
        AccountForm::showBusy(self.submitBt_, false);
        const QString code = AccountHints::codeText(reply);
        if (ServiceReply::succeeded(reply)) {
          auto next = std::make_shared<GetCodeViewController>();
          // A reply without valid_seconds passes an empty string on to the next screen's
          // countdown.
          next->setValid_seconds(reply["valid_seconds"].textOr(QString("")));
          next->setMobile(mobile);
          // Without a navigation controller the flag is still cleared, but no screen and no hint
          // appear.
          if (auto nav = self.navigationController()) {
            nav->pushViewController(next, true);
            // On the screen that comes, where the student will read it.
            Alert::showHintMessageView(*next, "验证码已经发到你手机上，请注意查收");
          }
        } else if (code == QLatin1String("1")) {
          Alert::showHintMessageView(self, "该手机号码已经被使用过了");
        } else if (code == QLatin1String("3")) {
          Alert::showHintMessageView(self, "手机号码不存在");
        } else {
          Alert::showHintMessageView(self, "短信发送失败");
        }
      },
      [](ForgetPsdViewController& self, const net::HttpError& error, const net::HttpResponse&) {
        self.requesting_ = false;
        AccountForm::showBusy(self.submitBt_, false);
        // The result is ignored. An error that is neither refused nor a transport failure shows
        // nothing and only re-enables the button.
        AccountHints::showCommonFailure(self, error);
      });
}
