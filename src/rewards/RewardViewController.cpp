/*
 * Runs the rewards tab's root: a two-half segment bar switches between the tasks page and the rank
 * rewards page inside a fixed content frame. viewDidLoad builds the bar, then the frame, then the
 * children, since the children's setup reads both. Each appearance and each "RefreashRedNumber"
 * notice fetch the reminders again, and initRedDianWithDict replaces the bar's dots and sets the
 * tab's own dot. A switch goes through qiehuanAction and a short transition that records the page
 * on screen in currentVC_.
 */
#include "rewards/RewardViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "rewards/RankRewardViewController.h"
#include "rewards/RewardRequest.h"
#include "rewards/TaskRewardViewController.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "shell/KMTabBarController.h"
#include "shell/TabRootPolls.h"

using platform::Value;
using ui::d;

namespace {
// Adding one keeps this value apart from its negation even when Rewards is zero, so the two forms
// given to setNoForRed stay distinct.
constexpr long long kRewardsDot = KMTabBarController::Rewards + 1;
}  // namespace

void RewardViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<RewardViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("lingshang"), ui::ControlState::Normal);
  initSegmentView();
  initContentView();
  addSubControllers();
  std::weak_ptr<RewardViewController> weakSelf = weakSelfAs<RewardViewController>();
  // The weak capture keeps the observer from holding the screen alive; a notice that arrives after
  // the screen is gone does nothing.
  platform::NotificationCenter::shared().addObserver(QStringLiteral("RefreashRedNumber"), lifetime(),
                                                     [weakSelf](const Value&) {
                                                       if (auto self = weakSelf.lock()) self->getJsonData();
                                                     });
}

void RewardViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  // Every appearance hides the tab bar and asks the reminders again, so the dots reflect claims
  // made since the last visit.
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
  getJsonData();
  TabRootPolls::poll(*this);
}

void RewardViewController::initSegmentView() {
  const qreal w = ui::screenWidth();
  // The bar is centred horizontally; in design units it spans y 164 to 251, and the content frame
  // below it starts at 263.
  segmentBar_ = ui::ImageView::create(QRectF((w - d(633)) / 2, d(164), d(633), d(87)));
  segmentBar_->setImageNamed(QStringLiteral("lingshang_task_bar"));
  segmentBar_->setUserInteractionEnabled(true);
  view()->addSubview(segmentBar_);

  std::weak_ptr<RewardViewController> weakSelf = weakSelfAs<RewardViewController>();
  // Each half is a button over one half of the bar: tag 0 at x 0 and tag 1 at x half, so a d(633)
  // bar gives halves d(316.5) wide.
  const qreal half = segmentBar_->diy_width() / 2;
  for (int tag = 0; tag < 2; ++tag) {
    auto button = ui::Button::create(QRectF(tag * half, 0, half, segmentBar_->diy_height()));
    button->setTag(tag);
    // The handler holds its button weakly, so the button doesn't keep itself alive through its own
    // closure.
    std::weak_ptr<ui::Button> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->qiehuanAction(b);
    });
    segmentBar_->addSubview(button);
    (tag == 0 ? tasksHalf_ : rankHalf_) = button;
  }
}

void RewardViewController::initContentView() {
  const qreal w = ui::screenWidth();
  contentView_ = ui::View::create(QRectF((w - d(633)) / 2, d(263), d(633), d(909)));
  contentView_->setBackgroundColor(ui::clearColor());
  view()->addSubview(contentView_);
}

void RewardViewController::addSubControllers() {
  trvc_ = std::make_shared<TaskRewardViewController>();
  addChildViewController(trvc_);
  rrvc_ = std::make_shared<RankRewardViewController>();
  addChildViewController(rrvc_);
  // Only the tasks page's view goes into the frame here; the rank rewards page's view first comes
  // in through the transition on the first switch.
  fitFrameForChildViewController(trvc_);
  contentView_->addSubview(trvc_->view());
  trvc_->didMoveToParentViewController(this);
  platform::log(QStringLiteral("tasks page: %1 %2 %3 %4")
                    .arg(trvc_->view()->frame().x())
                    .arg(trvc_->view()->frame().y())
                    .arg(trvc_->view()->frame().width())
                    .arg(trvc_->view()->frame().height()));
  currentVC_ = trvc_;
  segmentBar_->setImageNamed(QStringLiteral("lingshang_task_bar"));
}

void RewardViewController::fitFrameForChildViewController(const std::shared_ptr<ui::ViewController>& child) {
  if (!child || !contentView_) return;
  child->view()->setFrame(QRectF(QPointF(0, 0), contentView_->size()));
}

void RewardViewController::qiehuanAction(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) return;
  // The tapped half is disabled so it can't start its transition again, and the half tapped before
  // is enabled again; at the start no half is disabled.
  sender->setEnabled(false);
  if (previousButton_ && previousButton_ != sender) previousButton_->setEnabled(true);
  previousButton_ = sender;
  if (sender->tag() == 0) {
    segmentBar_->setImageNamed(QStringLiteral("lingshang_task_bar"));
    fitFrameForChildViewController(trvc_);
    transitionFromOldViewController(rrvc_, trvc_);
  } else {
    segmentBar_->setImageNamed(QStringLiteral("lingshang_rank_bar"));
    fitFrameForChildViewController(rrvc_);
    transitionFromOldViewController(trvc_, rrvc_);
  }
}

void RewardViewController::transitionFromOldViewController(const std::shared_ptr<ui::ViewController>& oldController,
                                                           const std::shared_ptr<ui::ViewController>& newController) {
  std::weak_ptr<RewardViewController> weakSelf = weakSelfAs<RewardViewController>();
  std::weak_ptr<ui::ViewController> weakOld = oldController;
  std::weak_ptr<ui::ViewController> weakNew = newController;
  // The transition lasts 0.1 seconds. When it finishes, the new page is told it has moved in and
  // becomes currentVC_; otherwise currentVC_ goes back to the old page.
  transitionFromViewController(oldController, newController, 0.1, [weakSelf, weakOld, weakNew](bool finished) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (finished) {
      if (auto next = weakNew.lock()) {
        next->didMoveToParentViewController(self.get());
        self->currentVC_ = next;
      }
    } else {
      self->currentVC_ = weakOld.lock();
    }
  });
}

void RewardViewController::removeAllChildViewControllers() {
  // The loop runs over a copy, because removeFromParentViewController shrinks the list being
  // walked.
  for (const auto& child : std::vector<std::shared_ptr<ui::ViewController>>(childViewControllers())) {
    child->willMoveToParentViewController(nullptr);
    if (auto v = child->viewIfLoaded()) v->removeFromSuperview();
    child->removeFromParentViewController();
  }
}

// ---------------------------------------------------------------- the dots

void RewardViewController::getJsonData() {
  const QString url = RewardRequest::remindUrl();
  std::weak_ptr<RewardViewController> weakSelf = weakSelfAs<RewardViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = RewardRequest::object(response);
        platform::log(QStringLiteral("获取到的数据为：%1").arg(QString::fromUtf8(reply.toJson())));
        RewardRequest::keepItip(reply);
        self->initRedDianWithDict(reply);
      },
      // On a failure the dots stay as the last answer set them.
      RewardRequest::failureFor(weakSelf),
      lifetime());
}

std::shared_ptr<ui::Button> RewardViewController::makeDot(qreal x) {
  auto dot = ui::Button::create(QRectF(x, d(178), d(20), d(20)));
  dot->setBackgroundColor(QColor(Qt::red));
  // A radius of half the 20-unit side makes the dot a circle.
  dot->setCornerRadius(d(10));
  dot->setClipsToBounds(true);
  dot->setAdjustsImageWhenHighlighted(false);
  // The dot is only a sign: taps go to the half of the bar under it.
  dot->setUserInteractionEnabled(false);
  view()->addSubview(dot);
  return dot;
}

void RewardViewController::takeAwayDot(std::shared_ptr<ui::Button>& dot) {
  if (!dot) return;
  dot->setAlpha(0);
  dot->setHidden(true);
  // Dropping the pointer as well makes tasksDot() or rankDot() return null until a new dot is
  // made.
  dot->removeFromSuperview();
  dot.reset();
}

void RewardViewController::initRedDianWithDict(const Value& dict) {
  const long long jobs = dict["jobRewards"].integerValue();
  const long long bonus = dict["messageBonus"].integerValue();
  // A half never carries two dots: a new one replaces the shown one.
  takeAwayDot(tasksDot_);
  takeAwayDot(rankDot_);
  // A count of one or more shows a dot: the tasks dot at x d(320), the rank dot at d(630), both at
  // y d(178) inside the bar.
  if (jobs >= 1) tasksDot_ = makeDot(d(320));
  if (bonus >= 1) rankDot_ = makeDot(d(630));
  // The tab's dot gets kRewardsDot when either count is nonzero and its negation when both are
  // zero.
  if (auto tabs = KMTabBarController::current()) tabs->setNoForRed(jobs != 0 || bonus != 0 ? kRewardsDot : -kRewardsDot);
}

// ---------------------------------------------------------------- guides

void RewardViewController::lingquJinbi() {
  auto tabs = KMTabBarController::current();
  // Without a current tab controller the tap does nothing.
  if (!tabs) return;
  tabs->clearBlackBgView();
  tabs->addHuluView();
}
