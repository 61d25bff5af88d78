#pragma once
// The daily sign-in: the slots of this week, each with its coins, signed
// ("lingqu"), open now (the claim button "lingqubt") or not open yet. The
// service keeps the count and decides which slot is open ("/sign/week");
// the claim ("/sign/signin1") names no slot. Pushed with nothing set from
// the discovery tab and from a task.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"

class QianDaoViewController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  enum Tags { kBackground = 100, kSlotTitle = 101, kCoin = 102, kAmount = 103, kControl = 104 };
  static constexpr const char* kCellId = "aaa";

  QString className() const override { return QStringLiteral("QianDaoViewController"); }

  void viewDidLoad() override;

  void back();
  // GET "/sign/week".
  void getJsonData();
  // The claim of the open slot (the button of row `row`).
  void click(int row);

  const platform::Value& resultArray() const { return resultArray_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  // The control of a row while it shows (null when the row is not drawn).
  std::shared_ptr<ui::Button> controlOfRow(int row) const;

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void signedIn(int row);

  platform::Value resultArray_ = platform::Value::List{};
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Button> titleButton_;
  qreal rowHeight_ = 0;
  qreal ft30_ = 0;
  // A sign-in is on its way (a second tap sends nothing).
  bool signing_ = false;
};
