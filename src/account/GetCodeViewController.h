#pragma once
// Password recovery, second screen: the SMS code, with a countdown that
// guards the resend button.
#include "account/SmsCountdown.h"
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include <memory>

class GetCodeViewController : public BaseViewController {
 public:
  // The resend waits this long before it asks for a new code; the screen
  // takes no input meanwhile.
  static constexpr double kResendPause = 2.0;

  QString className() const override { return QStringLiteral("GetCodeViewController"); }

  // Set by the first screen before the push.
  void setMobile(const QString& mobile) { mobile_ = mobile; }
  QString mobile() const { return mobile_; }
  void setValid_seconds(const QString& seconds) { countdown_.setValidSeconds(seconds); }
  QString valid_seconds() const { return countdown_.validSeconds(); }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void initGetCodeView();
  // Starts the countdown from valid_seconds.
  void initClick();
  // The resend button.
  void click();
  void daojishi();
  void postJsonDataOfvcode(const QString& mobile);
  void submit();
  void applicationDidBecomeActive(const platform::Value& notification);
  void back();

  std::shared_ptr<ui::TextField> codeTf() const { return codeTf_; }
  std::shared_ptr<ui::Button> getCodeButton() const { return getCodeButton_; }
  std::shared_ptr<KMlabel> getCodeLabel() const { return countdown_.getCodeLabel(); }
  std::shared_ptr<platform::Timer> timer() const { return countdown_.timer(); }
  long long iTimer() const { return countdown_.iTimer(); }
  std::shared_ptr<ui::Button> submitBt() const { return submitBt_; }

 private:
  QString mobile_;
  SmsCountdown countdown_;
  std::shared_ptr<ui::TextField> codeTf_;
  std::shared_ptr<ui::Button> getCodeButton_;
  std::shared_ptr<ui::Button> submitBt_;
};
