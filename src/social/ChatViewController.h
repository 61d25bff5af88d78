#pragma once
// One-to-one chat: the last 30 messages with the partner when the page opens,
// then every message sent or received in this conversation while the page
// exists, as bubbles beside the sender's avatar (the student's own on the
// right), with a time line above a message that follows the previous one by
// five minutes or more. A field and "发送" send plain text. What the page
// shows is marked read, so it is not counted unread on the notices page.
//
// Opened from another student's card ("发消息") and from a conversation of
// the notices page; both hand over only the partner's account.
#include "platform/services/IMClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/ComButtom.h"

#include <QList>

class ChatViewController : public BaseBgViewViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
 public:
  enum Tags { kLeftAvatar = 1000, kTimeLine = 1001, kText = 1002, kBubble = 1003, kRightAvatar = 2000 };
  static constexpr int kHistory = 30;
  // A time line shows above a message at least this long after the one before.
  static constexpr long long kTimeGap = 300;
  // How long after editing ends the page comes down again.
  static constexpr double kLowerDelay = 0.3;

  ~ChatViewController() override;
  QString className() const override { return QStringLiteral("ChatViewController"); }

  // The partner's account ("kmim" + user id); set before the page is shown.
  void setFaccid(const QString& account) { faccid_ = account; }
  QString faccid() const { return faccid_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void sendAction();
  void clearJianpan();
  void back();
  // The client's answers.
  void messageSent(const QString& error, const services::IMMessage& message);
  void messageReceived(const services::IMMessage& message);

  // Whether the message is the student's own: sent from the account logged in.
  static bool isOwn(const services::IMMessage& message, const QString& currentAccount);
  // Whether row `row` shows its time line.
  bool showsTime(int row) const;

  const QList<services::IMMessage>& resultArray() const { return resultArray_; }
  const services::IMUser& user() const { return user_; }
  std::shared_ptr<ui::TextField> contentTf() const { return contentTf_; }
  std::shared_ptr<ComButtom> sendButton() const { return sendBt_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  bool isSending() const { return sending_; }
  bool isRaised() const { return raised_; }

  // ui::TextFieldDelegate
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void append(const services::IMMessage& message);
  void scrollToLast(bool animated);
  qreal textWidth() const;
  QSizeF textSize(const QString& text) const;
  void slideBy(qreal dy);

  QString faccid_;
  services::IMUser user_;
  QList<services::IMMessage> resultArray_;
  std::shared_ptr<ui::TextField> contentTf_;
  std::shared_ptr<ComButtom> sendBt_;
  std::shared_ptr<ui::TableView> table_;
  bool sending_ = false;
  bool raised_ = false;
  quint64 lowering_ = 0;
};
