#pragma once
// The settings page (a base page on the me tab's stack). For now it carries
// the bullet-comment switch (change), the entry "修改密码" (tag 203) and the
// logout; the rest of the settings page is built on this class.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/BaseViewController.h"

class SetViewController : public BaseViewController {
 public:
  static constexpr int kPasswordEntryTag = 203;

  QString className() const override { return QStringLiteral("SetViewController"); }

  void viewDidLoad() override;

  // The bullet-comment switch: flips the button; a button that was selected
  // stores "NO" under "YESorNo", otherwise "YES".
  void change(ui::Button& sender);
  // The entry "修改密码": opens the password change.
  void clickPasswordEntry(ui::Button& sender);
  // DELETE "<api>/auth" with the session token; on "code" "0" signs the
  // student out here and returns to the study tab.
  void logout();

  std::shared_ptr<ui::Button> switchButton() const { return switchButton_; }
  std::shared_ptr<ui::Button> passwordEntry() const { return passwordEntry_; }
  std::shared_ptr<ui::Button> logoutButton() const { return logoutButton_; }

 private:
  void signOutHere();
  std::shared_ptr<ui::Button> switchButton_;
  std::shared_ptr<ui::Button> passwordEntry_;
  std::shared_ptr<ui::ImageView> passwordArrow_;
  std::shared_ptr<ui::Button> logoutButton_;
};
