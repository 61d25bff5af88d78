#pragma once
// The base of the province, city and school pickers: a prompt line, a framed
// panel with a plain list of rows ("school_cell" with the row's name and an
// arrow), one row per record of the current list. Only a row's button takes
// the tap. Subclasses give the title, the name key of a row and what a tap
// does; they fill the list with setResultArray().
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"

class RegionListViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  void viewDidLoad() override;

  // The rows now shown (records of the last accepted answer).
  const platform::Value& resultArray() const { return resultArray_; }
  void setResultArray(const platform::Value& list);
  std::shared_ptr<KMlabel> promptLabel() const { return prompt_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  // The name a row shows.
  QString nameOf(int row) const;
  // True while a request of this picker runs: taps and back wait for it.
  bool isLoading() const { return loading_; }

  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  virtual QString titleText() const = 0;
  virtual QString promptText() const = 0;
  virtual qreal promptWidth() const { return 690; }  // design units
  virtual qreal labelLeft() const { return 10; }     // points
  // The key of a record's name.
  virtual QString nameKey() const = 0;
  // A tap on the button of row `row`.
  virtual void pick(int row) = 0;
  virtual void back() = 0;

  // GET `url`; a JSON list of records is handed to `done`, anything else is
  // a failure (re-login on "forbidden", otherwise only logged) and `failed`
  // runs. The busy flag is up meanwhile.
  void fetchList(const QString& url, std::function<void(const platform::Value& list)> done,
                 std::function<void()> failed = {});
  void setLoading(bool loading) { loading_ = loading; }

 private:
  platform::Value resultArray_ = platform::Value(platform::Value::List{});
  std::shared_ptr<KMlabel> prompt_;
  std::shared_ptr<ui::ImageView> panel_;
  std::shared_ptr<ui::TableView> table_;
  qreal rowHeight_ = 0;
  bool loading_ = false;
};
