#pragma once
// The zone (server) list: a black page with a framed panel ("beijingban"),
// the header "所有服务器" and one row per zone. Choosing a row tells the
// service (POST "/users/servers/<id>"), hands the zone's name to the study
// tab just below (StudyViewController::setZoneName) and returns to it.
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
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

  std::shared_ptr<ui::TableView> table() const { return table_; }

  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  platform::Value resultArray_;
  std::shared_ptr<ui::ImageView> panel_;
  std::shared_ptr<ui::TableView> table_;
};
