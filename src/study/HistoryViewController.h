#pragma once
// The exercise history "做题历史": the student's finished answering sessions
// in the order the service sends them, twenty more at a time from the
// footer. Each row shows whether the set was a chosen unit ("自") or the
// smart set ("智"), when it was taken and the stars it earned; a tap fetches
// that session's answers and opens the answer review on them.
//
// Created with no arguments and pushed; it fetches everything itself when
// its view loads.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"

#include <QDateTime>
#include <QString>

class HistoryViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "taaa";
  static constexpr int kPageSize = 20;
  // Tags of the views inside a row.
  enum Tags { kBadge = 1001, kDate = 1002, kTime = 1003, kStars = 1004, kRowButton = 1005 };

  QString className() const override { return QStringLiteral("HistoryViewController"); }

  void viewDidLoad() override;

  void back();
  // The first page ("/users/dmes/history").
  void getJsonData();
  // The footer: the next page, or the first one again when none has arrived.
  void loadMore();
  // A row's button: the review of that row's session.
  void clickAction(int row);
  void getResultData();

  // "MM月dd日" and "HH:mm:ss" of a "yyyy-MM-dd HH:mm:ss" time in the device's
  // time zone; two empty texts when it does not parse.
  static std::pair<QString, QString> dateAndTime(const QString& createTime);
  // The stars picture of "achv" (0 to 2 as they are, anything else 3).
  static QString starsImageName(const platform::Value& achv);

  const platform::Value& historyArray() const { return historyArray_; }
  QString lastId() const { return lastId_; }
  QString dmeid() const { return dmeid_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Label> alertLab() const { return alertLab_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void initBgView();
  void initFootview();
  void setFooter(const QString& text, bool taps);
  void showLoadingFooter();
  void endLoadingFooter();
  void pageAnswered(const net::HttpResponse& response, bool firstPage);
  void pageFailed(const net::HttpError& error, const net::HttpResponse& response);

  platform::Value historyArray_ = platform::Value::List{};
  QString lastId_;
  QString dmeid_;
  qreal row_height_ = 0;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::ImageView> refreash_;
  // A page request is on its way (the footer takes no tap meanwhile).
  bool loading_ = false;
  // A first page has arrived: the footer asks for the page after lastId.
  bool firstPageShown_ = false;
  // An empty page arrived: the list is complete.
  bool ended_ = false;
  bool reviewRunning_ = false;
};
