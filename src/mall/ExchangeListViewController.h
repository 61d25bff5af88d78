#pragma once
// The exchange records ("兑换记录"): the student's goods orders and direct
// top-ups in the order the service sends them, twenty more at a time from
// the footer. A row opens its product page; a row whose exchange carries a
// red envelope offers it, and taking it opens the share panel. The exchange
// tab hands over the first page (never empty).
#include "mall/RedEnvelopeOffer.h"
#include "mall/SharePanel.h"
#include "mall/ShareRecord.h"
#include "mall/ShareReplies.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"

class ExchangeListViewController : public BaseViewController,
                                   public ShareReplies,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "aaa";
  enum Tags { kRowButton = 2000, kName = 1001, kPicture = 1002, kPrice = 1003, kTime = 1004, kStatus = 1005,
              kEnvelope = 1006 };

  QString className() const override { return QStringLiteral("ExchangeListViewController"); }

  void setResultArray(const platform::Value& records) { resultArray_ = records.isList() ? records : platform::Value::List{}; }
  const platform::Value& resultArray() const { return resultArray_; }
  QString lastId() const { return lastId_; }

  void viewDidLoad() override;

  void back();
  void shuoming();
  void loadMore();
  // A row's button: the record's product page.
  void clickAction(int row);
  // A row's red-envelope button: the offer of that record's envelope.
  void clickShare(int row);
  void initHongbaoView(const platform::Value& record);
  void tanchuShareView();
  void getShareData();
  void invite();
  void clearViewAnamotion();

  // The status text and colour of a record.
  static QString statusText(const platform::Value& record);
  static QColor statusColor(const platform::Value& record);

  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Label> alertLab() const { return alertLab_; }
  std::shared_ptr<ShareRecord> shareRecord() const { return record_; }
  std::shared_ptr<SharePanel> sharePanel() const { return panel_; }
  std::shared_ptr<RedEnvelopeOffer> offer() const { return offer_; }
  bool isLoading() const { return loading_; }
  bool hasEnded() const { return ended_; }

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void initHeader();
  void initBgView();
  void initFootview();
  void setFooter(const QString& text, bool taps);
  void moreAnswered(const net::HttpResponse& response);
  void moreFailed(const net::HttpError& error, const net::HttpResponse& response);

  platform::Value resultArray_ = platform::Value::List{};
  QString lastId_;
  qreal row_height_ = 0;
  platform::Value id_;
  std::shared_ptr<ShareRecord> record_ = ShareRecord::create();
  QStringList permissions_;
  std::shared_ptr<SharePanel> panel_;
  std::shared_ptr<RedEnvelopeOffer> offer_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<ui::ImageView> refreash_;
  bool loading_ = false;
  bool ended_ = false;
  bool taking_ = false;
};
