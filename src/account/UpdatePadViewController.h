#pragma once
// The password change ("修改密码"), reached from the settings screen: old
// password, new password twice, and a confirm button. On success the stack
// returns to the settings screen.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include <memory>

class UpdatePadViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("UpdatePadViewController"); }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void back();
  // The confirm button: checks the three entries, then sends the change.
  void submit();
  void putJsonData(const QString& oldPassword, const QString& newPassword);
  void clearTf1();
  void clearTf2();
  void clearTf3();

  std::shared_ptr<ui::TextField> oldTf() const { return oldTf_; }
  std::shared_ptr<ui::TextField> newTf() const { return newTf_; }
  std::shared_ptr<ui::TextField> new2Tf() const { return new2Tf_; }
  std::shared_ptr<ui::Button> submitBt() const { return submitBt_; }
  bool isSubmitting() const { return submitting_; }

 private:
  void returnToSettings();

  std::shared_ptr<ui::TextField> oldTf_;
  std::shared_ptr<ui::TextField> newTf_;
  std::shared_ptr<ui::TextField> new2Tf_;
  std::shared_ptr<ui::Button> submitBt_;
  bool submitting_ = false;
};
