#pragma once
// The grade picker of the personal centre: the grades of the session record,
// one row each, the current one ticked. For now a tap saves the grade at once
// (PUT "/users/<uid>" with {"grade": id}); on "code" "0" the profile is
// reloaded and the study list told to reload ("rfereash_study_list"),
// otherwise the reply's "msg" shows as a hint. The confirmation dialog is
// built on this class.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "shell/BaseViewController.h"

#include <vector>

class ClassViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ClassViewController"); }

  void viewDidLoad() override;

  // The name of the current grade, handed in by the opener.
  QString gradeString() const { return gradeString_; }
  void setGradeString(const QString& name) { gradeString_ = name; }

  // Copies the session record's grades.
  void getData();
  void clickAction(int row);
  void putJsonData(const platform::Value& gradeId);
  // Reloads the student's record (GET "/users/<uid>") into the session record.
  void getStudentInfoData();

  const std::vector<std::shared_ptr<ui::Button>>& rows() const { return rows_; }

 private:
  QString gradeString_;
  platform::Value grades_;
  std::vector<std::shared_ptr<ui::Button>> rows_;
};
