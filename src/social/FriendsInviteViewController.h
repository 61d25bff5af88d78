#pragma once
// The friend request form ("好友请求"): "正在添加 <nickname> 为好友", and the
// name the student gives ("我是" and a field of 2 to 16 characters, prefilled
// with the student's nickname). Sending asks the instant-messaging client to
// request the friendship with "我是<name>", then returns to the detail page
// below with the result for it to show.
#include "platform/core/Value.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"
#include "shell/ComButtom.h"

class FriendsInviteViewController : public BaseViewController {
 public:
  static constexpr int kMinName = 2;
  static constexpr int kMaxName = 16;

  QString className() const override { return QStringLiteral("FriendsInviteViewController"); }

  // The card of the detail page: "faccid" and "nickname" are read.
  void setDictInfo(const platform::Value& card) { dictInfo_ = card; }
  const platform::Value& dictInfo() const { return dictInfo_; }

  void viewDidLoad() override;

  void textFiledEditChanged();
  void clearTf();
  void sendInviteAction();
  void back();

  // Whether a typed name may be sent: 2 to 16 characters, not blanks alone.
  static bool nameFits(const QString& name);

  std::shared_ptr<ui::TextField> nameTf() const { return nameTf_; }
  std::shared_ptr<ComButtom> sendButton() const { return sendBt_; }
  bool isSending() const { return sending_; }

 private:
  platform::Value dictInfo_;
  std::shared_ptr<ui::TextField> nameTf_;
  std::shared_ptr<ComButtom> sendBt_;
  bool sending_ = false;
};
