#pragma once
// A demonstration screen of the application's frame animations: a stretched
// button picture, the two guide figures, the chest opening and the red
// envelope.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

class TestViewController : public ui::ViewController {
 public:
  QString className() const override { return QStringLiteral("TestViewController"); }

  void viewDidLoad() override;

  void btLaShen();
  void leftAnimation();
  void rightAnimation();
  void openBox();
  void hongbaoAnimation();

  std::shared_ptr<ui::Button> stretchButton() const { return stretchButton_; }
  std::shared_ptr<ui::ImageView> leftImageView() const { return leftImageView_; }
  std::shared_ptr<ui::ImageView> rightImageView() const { return rightImageView_; }
  std::shared_ptr<ui::ImageView> baoxiangImageView() const { return baoxiangImageView_; }
  std::shared_ptr<ui::ImageView> huluImageView() const { return huluImageView_; }

 private:
  std::shared_ptr<ui::Button> stretchButton_;
  std::shared_ptr<ui::ImageView> leftImageView_;
  std::shared_ptr<ui::ImageView> rightImageView_;
  std::shared_ptr<ui::ImageView> baoxiangImageView_;
  std::shared_ptr<ui::ImageView> huluImageView_;
};
