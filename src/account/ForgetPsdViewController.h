#pragma once
// Password recovery, first screen: the registered mobile number; the SMS code
// for a reset is asked for and the code screen follows.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include <memory>

class ForgetPsdViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ForgetPsdViewController"); }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void submit();
  void postJsonDataOfvcode(const QString& mobile);
  void clearTf();
  void back();

  std::shared_ptr<ui::TextField> mobileTf() const { return mobileTf_; }
  std::shared_ptr<ui::Button> submitBt() const { return submitBt_; }
  bool isRequesting() const { return requesting_; }

 private:
  std::shared_ptr<ui::TextField> mobileTf_;
  std::shared_ptr<ui::Button> submitBt_;
  bool requesting_ = false;
};
