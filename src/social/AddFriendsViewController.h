#pragma once
// The friend requests ("新朋友"): the latest system notifications of the
// instant-messaging client but acceptances, each with the sender's name and
// message and an accept button, or the "added" mark once handled or once the
// sender is a friend. Accepting greets the new friend with a fixed message.
// Pushed by the friend list's "新朋友" row.
#include "platform/services/IMClient.h"
#include "platform/ui/TableView.h"
#include "shell/BaseBgViewViewController.h"

#include <QList>
#include <QSet>

class AddFriendsViewController : public BaseBgViewViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "aaa";
  enum Tags { kAvatar = 1000, kName = 1001, kPostscript = 1002, kAccept = 2000, kAdded = 2001 };
  static QString greeting() { return QStringLiteral("我通过了你的好友请求，现在我们可以开始聊天了~"); }

  QString className() const override { return QStringLiteral("AddFriendsViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The accept button of a row.
  void clickAction(int row);
  void back();

  const QList<services::IMSystemNotification>& notifications() const { return notifications_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  // Whether a row shows the "added" mark instead of the button.
  bool isAdded(int row) const;

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  QList<services::IMSystemNotification> notifications_;
  QSet<QString> accepting_;  // notification ids whose acceptance runs
  std::shared_ptr<ui::TableView> table_;
  qreal row_height_ = 0;
};
