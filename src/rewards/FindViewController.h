#pragma once
// The discovery tab's root ("发现"): the framed tab-root look with its title
// picture "discovery_tittle". Its entries (sign-in, rank board, gold mine,
// tipping) are built on this class; until then the panel says so.
//
// It takes the tab controller's guide-tap slot when its view loads; the tab
// controller hands it the rank guide's tap (clickToRank) in any case.
#include "shell/CommonViewController.h"
#include "shell/KMTabBarControllerDelegate.h"

class FindViewController : public CommonViewController, public KMTabBarControllerDelegate {
 public:
  QString className() const override { return QStringLiteral("FindViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The rank guide's spotlight was tapped: closes the guide and pushes the
  // rank board with its own arrival guide.
  void clickToRank() override;
  // Not this root's guide.
  void lingquJinbi() override {}
};
