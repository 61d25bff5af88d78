#pragma once
// The login screen, pushed by the welcome pager: user name (a mobile number
// or an e-mail address) and password, the login button and the "忘记密码"
// link to the password recovery. A successful login fills the session record
// and closes the screen; its return callback hands the token to the pager.
#include "account/ReturnTextOwner.h"
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"
#include "shell/KmButton.h"
#include <memory>

class LoginViewController : public BaseViewController, public ReturnTextOwner {
 public:
  static constexpr int kUserRowTag = 100;
  static constexpr int kPasswordRowTag = 200;
  // The login request waits this long for the service.
  static constexpr double kLoginTimeout = 20.0;

  QString className() const override { return QStringLiteral("LoginViewController"); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void initView();
  // The login button: checks the two fields, then sends the request.
  void login();
  void postJsonDataWithUsername(const QString& username, const QString& password);
  // Fetches the grade list after a successful login.
  void getGrades();
  void clearTf(ui::Button& button);
  void back();
  void forgetPassword();
  // Disables the given button and re-enables the one disabled before.
  void change(const std::shared_ptr<KmButton>& button);

  std::shared_ptr<ui::TextField> mobileTf() const { return mobileTf_; }
  std::shared_ptr<ui::TextField> passwordTf() const { return passwordTf_; }
  std::shared_ptr<ui::Button> loginBt() const { return loginBt_; }
  std::shared_ptr<KMlabel> forgetPsdLab() const { return forgetPsdLab_; }
  // True while a login request is out (the button takes no second tap).
  bool isLoggingIn() const { return loggingIn_; }

 private:
  void handleReply(const platform::Value& reply);
  void setLoggingIn(bool on);

  std::shared_ptr<ui::TextField> mobileTf_;
  std::shared_ptr<ui::TextField> passwordTf_;
  std::shared_ptr<ui::Button> loginBt_;
  std::shared_ptr<KMlabel> forgetPsdLab_;
  std::shared_ptr<KmButton> previousBtn_;
  bool loggingIn_ = false;
};
