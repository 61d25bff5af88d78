#pragma once
// The notices page ("信息"): a head row that stands for the mailbox (its most
// recent message and the count of unread mailbox messages), then the recent
// one-to-one conversations of instant messaging, newest first, each with the
// peer's avatar and name, the last message, its time and an unread badge. A
// button opens the friend list; the head row opens the mailbox; a
// conversation opens its chat (marking it read).
//
// The opener sets the title picture size and the mailbox page it fetched,
// then pushes it:
//
//   auto notices = std::make_shared<NoticeViewController>();
//   notices->setTitleImageW(d(364.8));
//   notices->setTitleImageH(d(100));
//   notices->setKmArray(reply);
//   nav->pushViewController(notices, true);
#include "platform/core/Value.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/KMlabel.h"

#include <QList>

class MessageCellView;

class NoticeViewController : public BaseBgViewViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "aaa";
  enum Tags { kAvatar = 1000, kName = 1001, kLastMessage = 1002, kTime = 1003, kBadge = 1004, kRowButton = 1005 };

  ~NoticeViewController() override;
  QString className() const override { return QStringLiteral("NoticeViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The answer of GET "/users/messages": a list of mailbox messages ("msg",
  // "mtype", "mtime"); only the first is shown. Anything but a list counts
  // as empty.
  const platform::Value& kmArray() const { return kmArray_; }
  void setKmArray(const platform::Value& messages) { kmArray_ = messages; }

  // Builds the mailbox head row (once).
  void addTableHeadview();
  // The reminder request, for the head row's badge (only when there is mail).
  void getRedPointJsonData();
  void initFootview();
  void loadMore();
  void clickToMessage();
  void clickToHaoYouList();
  // A conversation row's tap.
  void clickAction(int row);
  // Reads the recent conversations again and reloads the list.
  void reload();
  // Newest last message first; equal times keep the client's order.
  static QList<services::IMRecentSession> sort(QList<services::IMRecentSession> sessions);

  std::shared_ptr<ui::View> headView() const { return headView_; }
  std::shared_ptr<MessageCellView> headCell() const { return headCell_; }
  std::shared_ptr<ui::Button> meilNoBt() const { return meilNoBt_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Label> footer() const { return alertLab_; }
  std::shared_ptr<ui::Button> friendsButton() const { return friendsBt_; }
  const QList<services::IMRecentSession>& shownSessions() const { return shown_; }

  // "系统消息", "排行榜奖励" or "鲜花消息" by "mtype".
  static QString titleForType(const platform::Value& mtype);
  // "yyyy-MM-dd HH:mm:ss" shown as "MM月dd日 HH:mm"; other text as it is.
  static QString shownTime(const QString& mtime);

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void listen();
  bool isTop() const;

  platform::Value kmArray_;
  QList<services::IMRecentSession> shown_;
  std::shared_ptr<ui::TableView> table_;
  qreal row_height_ = 0;
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<ui::Button> meilNoBt_;
  std::shared_ptr<ui::View> headView_;
  std::shared_ptr<MessageCellView> headCell_;
  std::shared_ptr<ui::Button> friendsBt_;
};
