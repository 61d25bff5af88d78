#pragma once
// The nickname editor ("昵称"): the shared form field pre-filled with the
// nickname the personal centre shows, at most 10 characters, and "确 定",
// which sends PUT "/users/<uid>" {"realname": text}. An accepted change goes
// into the session record and the page returns to the one below it.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"

class FixNicknameViewController : public BaseViewController {
 public:
  static constexpr int kMaxLength = 10;

  QString className() const override { return QStringLiteral("FixNicknameViewController"); }

  QString nickname() const { return nickname_; }
  void setNickname(const QString& nickname) { nickname_ = nickname; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void back();
  void submit();
  void postJsonDataOfvcode(const QString& text);
  void clearTf();
  // The length rule, after every change of the field's text.
  void textFiledEditChanged();

  std::shared_ptr<ui::TextField> nicknameField() const { return field_; }
  std::shared_ptr<ui::Button> confirmButton() const { return confirm_; }

 private:
  QString nickname_;
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::Button> confirm_;
  bool sending_ = false;
};
