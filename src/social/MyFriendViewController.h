#pragma once
// The friend list ("好友列表"), or the blacklist ("黑名单") when `type` is set:
// the people the instant-messaging client holds, sorted and sectioned by the
// pinyin initial of their names, with a section index and a large letter
// while the index is used. In friend mode a first row "新朋友" leads to the
// friend requests, with a red dot while one waits. A person opens another
// student's detail page.
//
// The notices page pushes it with nothing set; settings set `type`
// ("friends") for the blacklist.
#include "platform/core/Scheduler.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/BaseBgViewViewController.h"

#include <QList>
#include <QStringList>

class MyFriendViewController : public BaseBgViewViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "aaa";
  enum Tags { kAvatar = 1000, kName = 1001 };

  // One row: what it shows and whose it is. The account is kept beside the
  // name, never read back out of the text shown.
  struct Row {
    QString name;
    QString account;
    QString key;  // the sort key of the name and account
    QString avatarUrl;
    int gender = services::IMGenderGirl;
  };

  ~MyFriendViewController() override;
  QString className() const override { return QStringLiteral("MyFriendViewController"); }

  // Not set (null): the friend list; any text: the blacklist.
  QString type() const { return type_; }
  void setType(const QString& type) { type_ = type; }
  bool isBlacklistMode() const { return !type_.isNull(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void addTableHeadview();
  void addNewFriends();
  void showSectionTitle(const QString& letter);
  void timerHandler();
  void back();

  // The rows of a list of people, sorted, in sections by initial.
  static QList<QList<Row>> sections(const QList<services::IMUser>& people, QStringList* letters);
  // Whether a friend request from someone who is not a friend yet waits
  // among the latest notifications.
  static bool requestWaits(const QList<services::IMSystemNotification>& notifications, const QStringList& friends);

  const QList<services::IMUser>& resultArray() const { return resultArray_; }
  const QStringList& indexArray() const { return indexArray_; }
  const QList<QList<Row>>& letterSortArray() const { return letterSortArray_; }
  std::shared_ptr<ui::View> redBt() const { return redBt_; }
  std::shared_ptr<ui::Label> noFriendsLable() const { return noFriendsLable_; }
  std::shared_ptr<ui::Label> sectionTitleView() const { return sectionTitleView_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::View> headRow() const { return headRow_; }

  // ui::TableViewDataSource / Delegate
  int numberOfSections(ui::TableView& tableView) override;
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  QStringList sectionIndexTitles(ui::TableView& tableView) override;
  int sectionForSectionIndexTitle(ui::TableView& tableView, const QString& title, int index) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForHeader(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::View> viewForHeader(ui::TableView& tableView, int section) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void reloadList();
  void updateRedDot();
  bool isTop() const;

  QString type_;
  QList<services::IMUser> resultArray_;
  QStringList indexArray_;
  QList<QList<Row>> letterSortArray_;
  std::shared_ptr<ui::Button> redBt_;
  std::shared_ptr<ui::Label> noFriendsLable_;
  std::shared_ptr<ui::Label> sectionTitleView_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::View> headRow_;
  qreal row_height_ = 0;
  qreal section_height_ = 0;
};
