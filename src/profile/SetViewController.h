#pragma once
// The settings page ("设置"): one framed panel of seven rows: the
// bullet-comment switch, the version, feedback (a notice with the service
// QQ number), password change, the blacklist, the about page and logout.
//
// The switch shows on while the study tab shows bullet comments (the stored
// "YESorNo" is anything but "NO") and writes "YES" or "NO". Logout sends
// DELETE "<api>/auth"; on "code" 0, or when the service no longer knows the
// session ("forbidden"), the student is signed out here and returned to the
// study tab, which asks for a new sign-in.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/BaseViewController.h"

class SetViewController : public BaseViewController {
 public:
  static constexpr int kSwitchTag = 200;
  static constexpr int kVersionTag = 201;
  static constexpr int kFeedbackTag = 202;
  static constexpr int kPasswordEntryTag = 203;
  static constexpr int kBlacklistTag = 204;
  static constexpr int kAboutTag = 205;
  static constexpr int kLogoutTag = 206;

  QString className() const override { return QStringLiteral("SetViewController"); }

  void viewDidLoad() override;

  void back();
  void setView();
  // The bullet-comment switch: flips the button; a button that was selected
  // stores "NO" under "YESorNo", otherwise "YES".
  void change(ui::Button& sender);
  // The arrow rows, by tag.
  void click(ui::Button& sender);
  // The feedback notice and its removal.
  void mianban();
  void clearView();
  // DELETE "<api>/auth"; signs the student out here when the service agrees.
  void logout();
  bool isLoggingOut() const { return loggingOut_; }

  std::shared_ptr<ui::ImageView> panel() const { return panel_; }
  std::shared_ptr<ui::Button> row(int tag) const;
  std::shared_ptr<ui::Button> switchButton() const { return row(kSwitchTag); }
  std::shared_ptr<ui::Button> passwordEntry() const { return row(kPasswordEntryTag); }
  std::shared_ptr<ui::Button> logoutButton() const { return row(kLogoutTag); }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }

 private:
  void signOutHere();
  std::shared_ptr<ui::ImageView> panel_;
  std::vector<std::shared_ptr<ui::Button>> rows_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::Button> bgButton_;
  bool loggingOut_ = false;
};
