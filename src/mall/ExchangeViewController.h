#pragma once
// The exchange tab's root ("兑换"): a plain screen on the tab-root colour with
// the framed panel. The balance, the goods grid and the top-up entries are
// built on this class; until then the panel says so. It leaves the tab bar
// as it is.
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "shell/KMlabel.h"

class ExchangeViewController : public ui::ViewController {
 public:
  QString className() const override { return QStringLiteral("ExchangeViewController"); }

  void viewDidLoad() override;

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<KMlabel> titleLab() const { return titleLab_; }

 private:
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<KMlabel> titleLab_;
};
