#pragma once
// A page with a framed panel ("kuang") and a title image centred on the
// panel's top edge. The creator sets titleImageName, titleImageW and
// titleImageH before the view loads.
#include "shell/BaseViewController.h"

class BaseBgViewViewController : public BaseViewController {
 public:
  void viewDidLoad() override;

  // The panel, and the title image straddling its top edge.
  virtual void initBgView();
  virtual void initTitleView();
  // A new full-screen black overlay (0.8) on top; blackView() is the newest.
  void showBlackView();

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  void setBgButton(const std::shared_ptr<ui::Button>& b) { bgButton_ = b; }
  QString titleImageName() const { return titleImageName_; }
  void setTitleImageName(const QString& name) { titleImageName_ = name; }
  qreal titleImageW() const { return titleImageW_; }
  void setTitleImageW(qreal w) { titleImageW_ = w; }
  qreal titleImageH() const { return titleImageH_; }
  void setTitleImageH(qreal h) { titleImageH_ = h; }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  void setBlackView(const std::shared_ptr<ui::View>& v) { blackView_ = v; }

  // "kuang" stretched with cap insets 25, 10, 25, 10 (the frame of every panel).
  static ui::Image panelImage();

 private:
  std::shared_ptr<ui::Button> bgButton_;
  QString titleImageName_;
  qreal titleImageW_ = 0;
  qreal titleImageH_ = 0;
  std::shared_ptr<ui::View> blackView_;
};
