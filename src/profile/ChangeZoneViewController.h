#pragma once
// The zone (server) list the study tab's zone splash opens: a black page with
// a framed panel ("beijingban"), the header "所有服务器" and one row per zone,
// in the order given. Choosing a row tells the service (POST
// "/users/servers/<id>"); an accepted move hands the zone's name to the study
// tab just below (StudyViewController::setZoneName) and returns to it. A reply
// whose "code" is present and not 0 is a refusal: its "msg" shows and the
// list stays. A tap outside the panel returns without choosing.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class ChangeZoneViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  QString className() const override { return QStringLiteral("ChangeZoneViewController"); }

  void viewDidLoad() override;

  // The zones to show: a list of {"id", "name"} as GET "/users/servers"
  // gives it. Anything else shows an empty list.
  const platform::Value& resultArray() const { return resultArray_; }
  void setResultArray(const platform::Value& zones);

  void initBgView();
  void initHeadView();
  // A tap on the zone of row `tag`.
  void clicktoBack(int tag);
  // A tap outside the panel: back to the study tab without a change.
  void back();

  std::shared_ptr<ui::Button> panel() const { return panel_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }

  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  platform::Value resultArray_;
  std::shared_ptr<ui::Button> panel_;
  std::shared_ptr<ui::TableView> table_;
  qreal rowHeight_ = 0;
  bool sending_ = false;
};
