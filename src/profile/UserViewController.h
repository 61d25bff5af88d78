#pragma once
// The personal centre: the signed-in student's profile and the entries to its
// editors. The study tab pushes it as it is; the page fills itself from the
// session record. The editors are built on this class; until then the page
// shows the student's name, grade and public number.
#include "platform/ui/Label.h"
#include "shell/BaseViewController.h"

class UserViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("UserViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  void fill();
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> gradeLabel_;
  std::shared_ptr<ui::Label> numberLabel_;
};
