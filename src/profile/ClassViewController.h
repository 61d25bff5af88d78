#pragma once
// The grade picker ("你现在的年级"): the grades of the session record, one
// row each, the current one (handed in by name) ticked. A tap on another
// grade asks in a dialog whether to move up or down ("ord" decides); on
// "确认修改" it sends PUT "/users/<uid>" {"grade": id}, and on "code" 0 tells
// the study list at once ("rfereash_study_list"), reloads the profile and
// returns to the personal centre. A tap on the current grade does nothing.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "shell/AlertView.h"
#include "shell/BaseViewController.h"

#include <vector>

class ClassViewController : public BaseViewController,
                            public AlertViewDelegate,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
 public:
  QString className() const override { return QStringLiteral("ClassViewController"); }

  void viewDidLoad() override;

  // The name of the current grade, handed in by the opener.
  QString gradeString() const { return gradeString_; }
  void setGradeString(const QString& name) { gradeString_ = name; }

  // Copies the session record's grades.
  void getData();
  void initBgView();
  void initTable();
  void clickAction(int row);
  void clickLeft() override;
  void clickRight() override;
  void clearAlertView();
  void putJsonData(const platform::Value& gradeId);
  // Reloads the student's record into the session record.
  void getStudentInfoData();
  void back();

  // "ord" of the handed-in grade (0 when no grade has that name).
  long long currentOrder() const;
  const platform::Value& grades() const { return grades_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<AlertView> dialog() const { return dialog_; }
  // The row buttons shown now, in row order.
  std::vector<std::shared_ptr<ui::Button>> rows() const;

  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  QString gradeString_;
  platform::Value grades_;
  platform::Value chosenId_;
  std::shared_ptr<ui::ImageView> panel_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<AlertView> dialog_;
  qreal rowHeight_ = 0;
  bool sending_ = false;
};
