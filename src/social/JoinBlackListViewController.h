#pragma once
// The options about another student ("更多"): the switch "加入黑名单" that puts
// the student on the instant-messaging blacklist or takes them off it, and,
// for a friend, "删除好友". Each action returns to the detail page below with
// its result; a removal from the blacklist that fails stays here, turns the
// switch back and says so.
#include "platform/ui/Button.h"
#include "shell/BaseViewController.h"
#include "shell/ComButtom.h"

class JoinBlackListViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("JoinBlackListViewController"); }

  // The other student's account (the card's "faccid") and whether they are a friend (1).
  void setIddd(const QString& account) { iddd_ = account; }
  QString iddd() const { return iddd_; }
  void setTagId(int tagId) { tagId_ = tagId; }
  int tagId() const { return tagId_; }

  void viewDidLoad() override;

  void joinBLAction();
  void deleteFriendAction();
  void back();

  bool isInBlackList() const { return isInBlackList_; }
  std::shared_ptr<ui::Button> blacklistSwitch() const { return switch_; }
  std::shared_ptr<ComButtom> deleteButton() const { return deleteBt_; }
  bool isBusy() const { return busy_; }

 private:
  // Hands the result to the detail page just below and returns to it.
  void returnWith(const QString& result);

  QString iddd_;
  int tagId_ = 0;
  bool isInBlackList_ = false;
  std::shared_ptr<ui::Button> switch_;
  std::shared_ptr<ComButtom> deleteBt_;
  bool busy_ = false;
};
