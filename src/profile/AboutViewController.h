#pragma once
// The about page ("关于知岛"): the application's icon, its slogan and the
// maker's company, web site, public account, service QQ and rights notice,
// in the header of an empty table that does not scroll or bounce.
#include "shell/BaseTableViewController.h"

class AboutViewController : public BaseTableViewController {
 public:
  QString className() const override { return QStringLiteral("AboutViewController"); }

  void viewDidLoad() override;
  void back();
  void content();
};
