#pragma once
// The rewards tab's root ("领赏"): the framed tab-root look with its title
// picture "lingshang". The tasks and rank-reward pages are built on this
// class; until then the panel says that they are coming.
//
// It takes the tab controller's guide-tap slot when its view loads; the tab
// controller hands it the claim guide's tap (lingquJinbi) in any case.
#include "shell/CommonViewController.h"
#include "shell/KMTabBarControllerDelegate.h"

class RewardViewController : public CommonViewController, public KMTabBarControllerDelegate {
 public:
  QString className() const override { return QStringLiteral("RewardViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The claim guide's spotlight was tapped: closes the guide and opens the
  // reward result of the first task.
  void lingquJinbi() override;
  // Not this root's guide.
  void clickToRank() override {}
};
