#pragma once
// The registration screen, pushed by the welcome pager: mobile number, SMS
// code (with its countdown button), password and the user agreement. A
// successful registration fills the session record as a login does, marks
// the first run and closes the screen; its return callback hands the token to
// the pager.
#include "account/ReturnTextOwner.h"
#include "account/SmsCountdown.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"
#include <memory>

class RegViewController : public BaseViewController, public ReturnTextOwner {
 public:
  static constexpr int kMobileRowTag = 100;
  static constexpr int kPasswordRowTag = 200;

  QString className() const override { return QStringLiteral("RegViewController"); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void initView();
  void initGetCodeView(qreal top);
  void initXieYiView();

  // The code button: checks the mobile number, then asks for the code.
  void click();
  void postJsonDataOfvcode(const QString& mobile);
  // One tick of the countdown.
  void daojishi();
  // The agreement check box and link.
  void select(ui::Button& button);
  void toXieyi();
  // The registration button.
  void reg();
  void postJsonDataOfRegWithMobile(const QString& mobile, const QString& code, const QString& password);
  // "AAAAAA": the application is active again; the countdown shows the
  // seconds left against its deadline.
  void applicationDidBecomeActive(const platform::Value& notification);
  void clearTf(ui::Button& button);
  void back();

  std::shared_ptr<ui::TextField> mobileTf() const { return mobileTf_; }
  std::shared_ptr<ui::TextField> codeTf() const { return codeTf_; }
  std::shared_ptr<ui::TextField> passwordTf() const { return passwordTf_; }
  std::shared_ptr<ui::Button> getCodeButton() const { return getCodeButton_; }
  std::shared_ptr<KMlabel> getCodeLabel() const { return countdown_.getCodeLabel(); }
  std::shared_ptr<platform::Timer> timer() const { return countdown_.timer(); }
  long long iTimer() const { return countdown_.iTimer(); }
  QString valid_seconds() const { return countdown_.validSeconds(); }
  std::shared_ptr<ui::Button> regBt() const { return regBt_; }
  std::shared_ptr<KMLabelb67f2d> regLab() const { return regLab_; }
  std::shared_ptr<KMlabel> grayLab() const { return grayLab_; }
  std::shared_ptr<ui::Button> agreeButton() const { return agreeButton_; }
  bool isAgreed() const { return agreed_; }

 private:
  // A refused code request (`forCode`) or registration: the message the
  // service's "code" chooses.
  void showFailure(const net::HttpError& error, const net::HttpResponse& response, bool forCode);
  void handleRegReply(const platform::Value& reply);

  std::shared_ptr<ui::TextField> mobileTf_;
  std::shared_ptr<ui::TextField> codeTf_;
  std::shared_ptr<ui::TextField> passwordTf_;
  std::shared_ptr<ui::Button> getCodeButton_;
  SmsCountdown countdown_;
  std::shared_ptr<ui::Button> regBt_;
  std::shared_ptr<KMLabelb67f2d> regLab_;
  std::shared_ptr<KMlabel> grayLab_;
  std::shared_ptr<ui::Button> agreeButton_;
  bool agreed_ = true;
  bool codeInFlight_ = false;
  bool regInFlight_ = false;
};
