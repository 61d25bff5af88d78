#pragma once
// The rewards tab's root ("领赏"): the framed tab-root look with its title
// picture "lingshang", a segment bar over two child pages (the tasks page
// and the rank rewards page) and a red dot over each half of the bar that
// tells whether its page has something to claim. Each time it comes on
// screen it asks the reminders for its dots and sends the two tab-root
// polls; a claim on either page ("RefreashRedNumber") asks again.
//
// It takes the tab controller's guide-tap slot when its view loads; the tab
// controller hands it the claim guide's tap (lingquJinbi) in any case.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/CommonViewController.h"
#include "shell/KMTabBarControllerDelegate.h"

class TaskRewardViewController;
class RankRewardViewController;

class RewardViewController : public CommonViewController, public KMTabBarControllerDelegate {
 public:
  QString className() const override { return QStringLiteral("RewardViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void initSegmentView();
  void initContentView();
  void addSubControllers();
  // The reward tab's own reminder request, for the segment dots.
  void getJsonData();
  // Sets the two segment dots and the rewards tab's dot from a reminder answer.
  void initRedDianWithDict(const platform::Value& dict);
  // A half of the segment bar was tapped (tag 0 tasks, 1 rank rewards).
  void qiehuanAction(const std::shared_ptr<ui::Button>& sender);
  void transitionFromOldViewController(const std::shared_ptr<ui::ViewController>& oldController,
                                       const std::shared_ptr<ui::ViewController>& newController);
  void fitFrameForChildViewController(const std::shared_ptr<ui::ViewController>& child);
  void removeAllChildViewControllers();

  // The claim guide's spotlight was tapped: closes the guide and plays the
  // claim of the first task with its reward panel.
  void lingquJinbi() override;
  // The rank guide belongs to the discovery tab.
  void clickToRank() override {}

  std::shared_ptr<TaskRewardViewController> trvc() const { return trvc_; }
  void setTrvc(const std::shared_ptr<TaskRewardViewController>& c) { trvc_ = c; }
  std::shared_ptr<RankRewardViewController> rrvc() const { return rrvc_; }
  void setRrvc(const std::shared_ptr<RankRewardViewController>& c) { rrvc_ = c; }
  std::shared_ptr<ui::ViewController> currentVC() const { return currentVC_; }
  void setCurrentVC(const std::shared_ptr<ui::ViewController>& c) { currentVC_ = c; }

  std::shared_ptr<ui::ImageView> segmentBar() const { return segmentBar_; }
  std::shared_ptr<ui::Button> segmentButton(int tag) const { return tag == 0 ? tasksHalf_ : rankHalf_; }
  std::shared_ptr<ui::View> contentView() const { return contentView_; }
  // The dots while shown (null otherwise).
  std::shared_ptr<ui::Button> tasksDot() const { return tasksDot_; }
  std::shared_ptr<ui::Button> rankDot() const { return rankDot_; }

 private:
  std::shared_ptr<ui::Button> makeDot(qreal x);
  void takeAwayDot(std::shared_ptr<ui::Button>& dot);

  std::shared_ptr<ui::ImageView> segmentBar_;
  std::shared_ptr<ui::Button> tasksHalf_;
  std::shared_ptr<ui::Button> rankHalf_;
  std::shared_ptr<ui::Button> previousButton_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::Button> tasksDot_;
  std::shared_ptr<ui::Button> rankDot_;
  std::shared_ptr<TaskRewardViewController> trvc_;
  std::shared_ptr<RankRewardViewController> rrvc_;
  std::shared_ptr<ui::ViewController> currentVC_;
};
