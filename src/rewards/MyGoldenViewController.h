#pragma once
// The gold-coin ledger: the balance on a picture head, and the history of
// coin movements grouped by day under it, thirty more at a time from the
// footer. The opener (the exchange tab, the me tab) fetches the first page
// ("/points/notes") and hands it over with setArray() before the push; the
// page then asks for the balance ("/points/point") and, on a tap of the
// footer, for the next page ("/points/notes/more?lastid=<id>&n=30") until
// one comes back empty.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"

#include <QStringList>
#include <vector>

class MyGoldenViewController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr int kPageSize = 30;
  enum Tags { kRowBackground = 100, kName = 101, kCoin = 102, kAmount = 103 };
  static constexpr const char* kCellId = "aaa";

  QString className() const override { return QStringLiteral("MyGoldenViewController"); }

  // The first page, a list of ledger entries; set before the view loads.
  void setArray(const platform::Value& array);
  const platform::Value& array() const { return array_; }

  void viewDidLoad() override;

  void back();
  // GET "/points/point": the balance.
  void getJsonData();
  // The footer: the next page.
  void loadMore();
  // Groups every entry loaded so far by its day.
  void chuliArray();

  // The day an entry belongs to: its "cdate" up to the first space.
  static QString dateKey(const platform::Value& entry);
  // "+20" for 1 or more, the amount as it is otherwise.
  static QString amountText(const platform::Value& points);

  QString lastid() const { return lastid_; }
  const QStringList& sectionArray() const { return sectionArray_; }
  const std::vector<std::vector<platform::Value>>& rowArray() const { return rowArray_; }
  std::shared_ptr<ui::Label> alertLab() const { return alertLab_; }
  std::shared_ptr<KMlabel> titleLab() const { return balanceLab_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Button> backButton() const { return backButton_; }

  // ui::TableViewDataSource / Delegate
  int numberOfSections(ui::TableView& tableView) override;
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForHeader(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::View> viewForHeader(ui::TableView& tableView, int section) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void setFooter(const QString& text, bool taps);
  void endLoading();
  void takeLastId();

  platform::Value array_ = platform::Value::List{};
  QString lastid_;
  QStringList sectionArray_;
  std::vector<std::vector<platform::Value>> rowArray_;
  QStringList tmpArray_;
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<KMlabel> balanceLab_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::Button> panel_;
  std::shared_ptr<ui::ImageView> refreash_;
  bool loading_ = false;
  bool ended_ = false;
};
