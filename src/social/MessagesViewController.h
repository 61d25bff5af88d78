#pragma once
// The mailbox ("信箱"): the system messages the API keeps for the student,
// thirty more at a time from the footer. A tap on an unread message marks it
// read on the server first, then opens it on the message page; the first page
// is fetched again each time the mailbox comes on screen, so the server's read
// and claimed states show on return. Pushed by the notices page.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"

#include <QSet>
#include <QString>

class MessagesViewController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "taaa";
  enum Tags { kCellView = 1000, kRowButton = 1001 };

  QString className() const override { return QStringLiteral("MessagesViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void getJsonData();
  void loadMore();
  // A row's tap.
  void clickAction(int row);
  void getJsonDataWithMarkread(const QString& messageId);
  void gotoNextPage(const platform::Value& message);

  const platform::Value& msgArray() const { return msgArray_; }
  QString lastId() const { return lastId_; }
  std::shared_ptr<ui::Button> panel() const { return bgButton_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Label> footer() const { return alertLab_; }
  std::shared_ptr<ui::Label> welcomeLabel() const { return welcomeLab_; }
  // Whether a row's unread dot shows.
  bool showsUnreadDot(const platform::Value& message) const;

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void firstPageAnswered(const net::HttpResponse& response);
  void moreAnswered(const net::HttpResponse& response);
  void initFootview();
  void setFooter(const QString& text, bool taps);
  void showWelcome();
  QString cursorOf() const;
  bool isTop() const;

  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::TableView> table_;
  qreal row_height_ = 0;
  platform::Value dict_;
  // Messages marked read here, by id: their dots stay off even when a page
  // fetched before the mark still says unread.
  QSet<QString> readIds_;
  QString lastId_;
  platform::Value msgArray_ = platform::Value::List{};
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<ui::Label> welcomeLab_;
  bool loadingMore_ = false;
  bool ended_ = false;
  bool marking_ = false;
};
