#pragma once
// The charm page ("魅力"): the navigation bar with its title and back
// button, and the flower picture. It fetches nothing and is handed nothing;
// no screen opens it yet (the charm figure of the study tab's header has its
// own explanation page).
#include "platform/ui/ImageView.h"
#include "shell/BaseViewController.h"

class MeiliShowViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("MeiliShowViewController"); }

  void viewDidLoad() override;
  // Pops the page at once, without the slide.
  void back();

  std::shared_ptr<ui::ImageView> flowerView() const { return flower_; }

 private:
  std::shared_ptr<ui::ImageView> flower_;
};
