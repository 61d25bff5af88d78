#pragma once
// The self-evaluation picker ("学习成绩"): five playful titles stored as
// "achievement" 1 to 5. The row of the student's code is ticked whatever
// variant of its title the opener shows (the personal centre calls code 2
// "帅帅の学星", this list "棒棒の学星"). The right button shows the
// explanation picture over a dark layer.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "profile/ChooserViewController.h"

class LevelViewController : public ChooserViewController {
 public:
  QString className() const override { return QStringLiteral("LevelViewController"); }

  QString levelString() const { return levelString_; }
  void setLevelString(const QString& text) { levelString_ = text; }

  void viewDidLoad() override;
  void rightClick();
  void addBlackView();
  void clearView();
  std::shared_ptr<ui::View> explanationView() const { return blackView_; }

 protected:
  QString titleText() const override { return QStringLiteral("学习成绩"); }
  std::vector<Choice> choices() const override;
  QString key() const override { return QStringLiteral("achievement"); }
  qreal panelTop() const override { return 190; }
  qreal panelHeight() const override { return 550; }
  int rowForHandedText() const override;
  // Back to the personal centre found in the stack (stays when there is none).
  void leave() override;
  bool animatesBack() const override { return false; }

 private:
  QString levelString_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::ImageView> tipsImage_;
  std::shared_ptr<ui::Button> closeButton_;
};
