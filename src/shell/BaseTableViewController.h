#pragma once
// A page with a table under the navigation bar. A tap on the bar or its
// title scrolls the table to the top.
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"

class BaseTableViewController : public BaseViewController {
 public:
  void viewDidLoad() override;

  void toTop();
  // A null type makes a new plain table, "group" a new grouped one, any
  // other text keeps the current one; the table gets the page's settings and
  // is added to the root view. (A replaced table stays in the view tree.)
  void viewDidLoadWithTableType(const QString& type);

  std::shared_ptr<ui::TableView> table() const { return table_; }
  void setTable(const std::shared_ptr<ui::TableView>& t) { table_ = t; }

 private:
  QRectF tableFrame() const;
  void applySettings();
  std::shared_ptr<ui::TableView> table_;
};
