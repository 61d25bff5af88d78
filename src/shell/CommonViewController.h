#pragma once
// The framed look of the rewards, discovery and me tab roots: the page colour
// 45, 92, 93, a framed panel and a title image button ("me_tittle" unless the
// root gives it another image). The back button stays hidden.
//
// A tab root is a base page: coming on screen hides the custom tab bar like
// any pushed page, so a root calls CommonViewController::viewWillAppear()
// first and then shows the bar again.
#include "shell/BaseViewController.h"

class CommonViewController : public BaseViewController {
 public:
  static QColor tabRootColor() { return QColor(45, 92, 93); }

  void viewDidLoad() override;
  virtual void initBgView();
  virtual void initTitleView();

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  void setBgButton(const std::shared_ptr<ui::Button>& b) { bgButton_ = b; }
  std::shared_ptr<ui::Button> titleButton() const { return titleButton_; }
  void setTitleButton(const std::shared_ptr<ui::Button>& b) { titleButton_ = b; }

 private:
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Button> titleButton_;
};
