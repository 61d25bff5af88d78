#pragma once
// Password recovery, third screen: the new password. The mobile number, the
// SMS code and the new password go to the service; on success the stack
// returns to the login screen.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include <memory>

class FixPsdViewController : public BaseViewController {
 public:
  // How long "修改成功" shows before the return to the login screen.
  static constexpr double kReturnDelay = 1.0;

  QString className() const override { return QStringLiteral("FixPsdViewController"); }

  // Set by the second screen before the push.
  void setMobile(const QString& mobile) { mobile_ = mobile; }
  QString mobile() const { return mobile_; }
  void setCode(const QString& code) { code_ = code; }
  QString code() const { return code_; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void submit();
  void postJsonDataWithUsername(const QString& mobile, const QString& password, const QString& code);
  void clearTf();
  void back();

  std::shared_ptr<ui::TextField> passwordTf() const { return passwordTf_; }
  std::shared_ptr<ui::Button> submitBt() const { return submitBt_; }
  bool isSubmitting() const { return submitting_; }

 private:
  void returnToLogin();

  QString mobile_;
  QString code_;
  std::shared_ptr<ui::TextField> passwordTf_;
  std::shared_ptr<ui::Button> submitBt_;
  bool submitting_ = false;
};
