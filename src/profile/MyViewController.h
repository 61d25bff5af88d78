#pragma once
// The me tab's root ("我"): the framed tab-root look with the base title
// picture "me_tittle". The student's card and the entries of the me tab are
// built on this class; until then the panel says so.
#include "shell/CommonViewController.h"

class MyViewController : public CommonViewController {
 public:
  QString className() const override { return QStringLiteral("MyViewController"); }

  void viewDidLoad() override;
  // The base hides the tab bar like any pushed page; a tab root shows it again.
  void viewWillAppear(bool animated) override;

  // The tab-root polls (reminders and promotions state; see TabRootPolls).
  void getTaskRedPointJsonData();
  void getActiveInfo();
};
