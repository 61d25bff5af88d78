/*
 * A tab bar controller that draws its own bar of five buttons along the screen bottom and marks
 * the selected tab by disabling its button. It polls a reminder endpoint when it loads and on
 * every tab change; the reply shows or hides the rewards red dot and can trigger a grade fetch. It
 * also lays out spotlight guides: a full-screen layer with dark views around a spot, an image
 * pulsed by a repeating timer, and taps sent to tab root delegates. The first-task reward flow
 * uses the same blackBgView_ for its overlay, waits for the claim, plays a frame animation and
 * then shows a result panel whose buttons switch tabs. replaceRunningGuide removes the layer and
 * stops the timer.
 */
#include "shell/KMTabBarController.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rewards/TaskRewardViewController.h"
#include "session/ServerClient.h"
#include "session/ServiceRequest.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/ComButtom.h"
#include "shell/GuidePulse.h"
#include "shell/GuideShade.h"
#include "shell/KMlabel.h"

using ui::d;

namespace {

QString apiBase() { return ServiceRequest::api(); }

struct TabSpec {
  const char* normal;
  const char* selected;
  const char* title;
};
// Entries are in bar position order; a tab's position becomes its button tag, its selected index
// and its red-dot slot.
constexpr TabSpec kTabs[KMTabBarController::kTabCount] = {
    {"study_02", "study_01", "学习"},        {"money_02", "money_01", "领赏"},
    {"mall_02", "mall_01", "兑换"},          {"discovery_02", "discovery_01", "发现"},
    {"me_02", "me_01", "我"},
};

}  // namespace

KMTabBarController::KMTabBarController() = default;

KMTabBarController::~KMTabBarController() {
  // The pulse timer repeats, so it is invalidated here to keep it from firing after the controller
  // is gone.
  if (timer_) timer_->invalidate();
}

std::shared_ptr<KMTabBarController> KMTabBarController::create() {
  auto controller = std::make_shared<KMTabBarController>();
  // Registers the new controller as the shared host. current() downcasts that host and returns
  // null when the host is of another type.
  KMTabBarHost::setCurrent(controller);
  return controller;
}

std::shared_ptr<KMTabBarController> KMTabBarController::current() {
  return std::dynamic_pointer_cast<KMTabBarController>(KMTabBarHost::current());
}

// ---- Loading ----

void KMTabBarController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  // A controller made with make_shared rather than create() still becomes the host.
  if (!KMTabBarHost::current()) KMTabBarHost::setCurrent(sharedSelfAs<KMTabBarController>());
  // changeViewController below polls as well, so loading issues two reminder requests.
  getJsonData();

  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  tabBarView_ = ui::ImageView::create(QRectF(0, h - kBarHeight, w, kBarHeight));
  tabBarView_->setBackgroundColor(ui::rgb(23, 67, 69));
  tabBarView_->setUserInteractionEnabled(true);
  view()->addSubview(tabBarView_);

  // Buttons are added to tabBarView_ in index order and nothing else is added to it. barButton
  // relies on this, reading subview i as the button of tab i.
  for (int i = 0; i < kTabCount; ++i)
    createButtonWithNormalName(QString::fromUtf8(kTabs[i].normal), QString::fromUtf8(kTabs[i].selected),
                               QString::fromUtf8(kTabs[i].title), i);

  // The study tab is selected at start, which also disables its button and records it as the
  // previous button.
  changeViewController(barButton(Study));
}

std::shared_ptr<KmButton> KMTabBarController::createButtonWithNormalName(const QString& normal,
                                                                         const QString& selected,
                                                                         const QString& title, int index) {
  // Each tab takes an equal share of the screen width. On a 375-wide screen that is 75 per tab, so
  // tab 2 starts at x 150.
  const qreal w = ui::screenWidth() / kTabCount;
  auto button = KmButton::create(QRectF(index * w, 0, w, kBarHeight));
  button->setTag(index);
  button->setImageNamed(normal, ui::ControlState::Normal);
  button->setImageNamed(selected, ui::ControlState::Disabled);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleFont(ui::Font::system(12));
  button->setTitleColor(ui::white(), ui::ControlState::Normal);
  button->setTitleColor(ui::palette::gold(), ui::ControlState::Disabled);
  // The selected look is the disabled state: it must not be greyed.
  button->setAdjustsImageWhenDisabled(false);
  button->setImageEdgeInsets(ui::EdgeInsets(-12, 12, 0, 0));
  button->setTitleEdgeInsets(ui::EdgeInsets(32, index == Me ? -30 : -28, 0, 0));
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  std::weak_ptr<KmButton> weakButton = button;
  // Weak captures keep the button's closure from holding the controller or the button alive.
  button->onTouchUpInside([weakSelf, weakButton] {
    auto self = weakSelf.lock();
    auto b = weakButton.lock();
    if (self && b) self->changeViewController(b);
  });

  const qreal side = d(16);
  // The red dot sits near the button's top right and stays transparent until setNoForRed shows it.
  auto dot = ui::ImageView::create(QRectF(w - 20, 7, side, side));
  dot->setBackgroundColor(QColor(Qt::red));
  dot->setCornerRadius(side / 2);
  dot->setClipsToBounds(true);
  dot->setAlpha(0);
  button->addSubview(dot);
  if (index >= 0 && index < kTabCount) redDots_[size_t(index)] = dot;

  tabBarView_->addSubview(button);
  return button;
}

std::shared_ptr<ui::Button> KMTabBarController::barButton(int index) const {
  // Returns null when the bar does not exist yet, the index is out of range, or the subview is not
  // a button.
  if (!tabBarView_ || index < 0 || index >= int(tabBarView_->subviews().size())) return nullptr;
  return std::dynamic_pointer_cast<ui::Button>(tabBarView_->subviews()[size_t(index)]);
}

std::shared_ptr<ui::ImageView> KMTabBarController::redDot(int index) const {
  if (index < 0 || index >= kTabCount) return nullptr;
  return redDots_[size_t(index)];
}

// ---- The bar ----

void KMTabBarController::changeViewController(const std::shared_ptr<ui::Button>& button) {
  // A null button (for example from barButton before the view loaded) changes nothing.
  if (!button) return;
  setSelectedIndex(button->tag());
  button->setEnabled(false);
  // The previous button is re-enabled so that only one tab looks selected. Selecting the same tab
  // again leaves it disabled.
  if (previousBtn_ && previousBtn_ != button) previousBtn_->setEnabled(true);
  if (auto km = std::dynamic_pointer_cast<KmButton>(button)) previousBtn_ = km;
  // Every tab change polls reminders again, which refreshes the red dot.
  getJsonData();
}

// The sign carries the action. n from 1 to kTabCount shows the dot of tab n-1, and the same range
// negated hides it. For example, 2 shows tab 1's dot and -2 hides it. Zero and other values are
// only stored.
void KMTabBarController::setNoForRed(long long n) {
  noForRed_ = n;
  if (n >= 1 && n <= kTabCount) {
    if (auto dot = redDot(int(n - 1))) dot->setAlpha(1);
  } else if (n <= -1 && n >= -kTabCount) {
    if (auto dot = redDot(int(-n - 1))) dot->setAlpha(0);
  }
}

void KMTabBarController::setIsShowKMTabbar(bool hide) {
  // true makes the custom bar transparent, and false makes it opaque.
  isShowKMTabbar_ = hide;
  // The platform's own bar stays hidden whatever happens (it always is here).
  if (tabBarView_) tabBarView_->setAlpha(hide ? 0 : 1);
}

void KMTabBarController::returnToStudyTab() { selectTab(Study); }

void KMTabBarController::selectTab(int index) {
  // Loading the view first makes sure the buttons exist; without them barButton returns null and
  // only the selected index would change.
  loadViewIfNeeded();
  setSelectedIndex(index);
  changeViewController(barButton(index));
}

// ---- Reminder poll ----

void KMTabBarController::getJsonData() {
  // The reply's jobRewards and messageBonus drive the dot of tab 1, and gradeInfo equal to 1
  // triggers a grade fetch. The request is tied to lifetime() and the callback to a weak self, so
  // a reply after the controller is gone does nothing.
  const QString url = ServiceRequest::remindUrl();
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const platform::Value reply = Alert::getDict(response.bodyText());
        platform::log(QStringLiteral("获取到的数据为：%1").arg(QString::fromUtf8(reply.toJson())));
        // A missing "itip" clears the stored count.
        ServiceRequest::keepItip(reply);
        // Any job reward, or at least one message bonus, shows the dot; otherwise it is hidden, so
        // a quiet reply clears a dot shown earlier.
        if (reply["jobRewards"].integerValue() > 0 || reply["messageBonus"].integerValue() >= 1)
          self->setNoForRed(2);
        else
          self->setNoForRed(-2);
        if (reply["gradeInfo"].integerValue() == 1) self->getGrades();
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        platform::log(QStringLiteral("Error: %1").arg(error.text));
      },
      lifetime());
}

void KMTabBarController::getGrades() {
  // The success callback does not need the controller; it writes to the shared user record.
  const QString url = apiBase() + QStringLiteral("/grades");
  platform::log(QStringLiteral("URL:%1").arg(url));
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  ServerClient::manager()->get(
      url,
      [](const net::HttpResponse& response) {
        const platform::Value reply = Alert::getDict(response.bodyText());
        // A reply without a list keeps the stored grades.
        if (reply["grades"].isList()) UserInfo::shareUserInfo().setGrades(reply["grades"]);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        // Signed out already (the re-login polls again, and a refused poll
        // could ask for the grades again): there is no session left to end.
        if (self && ServiceRequest::isForbidden(error) &&
            !UserInfo::shareUserInfo().token().textOr(QString()).isEmpty())
          Alert::reLogin(*self);
        // When the error body does not parse, the error text is logged instead.
        const platform::Value body = Alert::getDict(response.bodyText());
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
      },
      lifetime());
}

// ---- Guides ----

void KMTabBarController::replaceRunningGuide() {
  // Removes the guide layer, taking its dark views and spot images off screen with it, and stops
  // the pulse timer. The two spot image fields keep their last views.
  if (blackBgView_) {
    blackBgView_->removeFromSuperview();
    blackBgView_.reset();
  }
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
}

// The layer itself is clear, so the dark views added afterwards do the shading and the spot shows
// through the gap they leave. imageView_ is the tap target, and imageView2_ is pulsed every
// kPulseInterval. beginGuide does not remove an earlier layer or timer by itself.
void KMTabBarController::beginGuide(const QRectF& spot) {
  const QRectF screen = ui::mainScreenBounds();
  blackBgView_ = ui::View::create(screen);
  blackBgView_->setBackgroundColor(ui::clearColor());
  view()->addSubview(blackBgView_);

  imageView_ = ui::ImageView::create(spot);
  imageView_->setImageNamed(QStringLiteral("bbb"));
  blackBgView_->addSubview(imageView_);

  imageView2_ = ui::ImageView::create(spot);
  imageView2_->setImageNamed(QStringLiteral("www"));
  // The pulsed image starts from the identity transform.
  imageView2_->setTransform(QTransform());
  blackBgView_->addSubview(imageView2_);

  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  timer_ = platform::Scheduler::main().scheduleTimer(
      kPulseInterval, true,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->animationAction();
      },
      platform::RunLoopMode::Default, lifetime());
}

// blackBgView_ must already be set, so this is called only after beginGuide.
void KMTabBarController::addDarkView(const QRectF& frame) { GuideShade::add(*blackBgView_, frame); }

// A tap anywhere on the layer closes the guide; a tap on the spot image runs the given member on
// the controller.
void KMTabBarController::attachGuideTaps(void (KMTabBarController::*spotAction)()) {
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  blackBgView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearBlackBgView();
  }));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, spotAction] {
    if (auto self = weakSelf.lock()) (self.get()->*spotAction)();
  }));
}

void KMTabBarController::addFirstGuideView() {
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // The spot is a square on the bar row at x d(160). The three dark views cover everything above
  // that row plus the row to the left and right of the spot.
  const QRectF spot(d(160), H - t, t, t);
  beginGuide(spot);
  addDarkView(QRectF(0, 0, W, H - t));
  addDarkView(QRectF(0, H - t, d(160), t));
  addDarkView(QRectF(spot.right(), H - t, W - spot.right(), t));
  auto tip = ui::ImageView::create(QRectF(spot.right() - d(60), spot.top() - d(180), d(500), d(180)));
  tip->setImageNamed(QStringLiteral("guide_tip_2"));
  blackBgView_->addSubview(tip);
}

void KMTabBarController::addSecondBgView() {
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // Same layout with the spot at x d(460); tapping it moves on to clickTo3.
  const QRectF spot(d(460), H - t, t, t);
  beginGuide(spot);
  addDarkView(QRectF(0, 0, W, H - t));
  addDarkView(QRectF(0, H - t, spot.left(), t));
  addDarkView(QRectF(spot.right(), H - t, W - spot.right(), t));
  attachGuideTaps(&KMTabBarController::clickTo3);
}

namespace {
// The four dark views around a spotlight that floats inside the screen.
std::vector<QRectF> around(const QRectF& spot, qreal W, qreal H) {
  // The dark views are a full-height column left of the spot, a strip above the spot up to the
  // right edge, a block right of the spot from its top down, and a strip under the spot. Together
  // they leave only the spot uncovered.
  return {QRectF(0, 0, spot.left(), H), QRectF(spot.left(), 0, W - spot.left(), spot.top()),
          QRectF(spot.right(), spot.top(), W - spot.right(), H - spot.top()),
          QRectF(spot.left(), spot.bottom(), spot.width(), H - spot.bottom())};
}
}  // namespace

void KMTabBarController::addThirdView() {
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  const QRectF spot(d(60), d(160), t, t);
  beginGuide(spot);
  for (const QRectF& r : around(spot, W, H)) addDarkView(r);
  auto tip = ui::ImageView::create(QRectF(spot.right() - d(55), spot.bottom() - d(30), d(450), d(187)));
  tip->setImageNamed(QStringLiteral("guide_tip_12"));
  blackBgView_->addSubview(tip);
  attachGuideTaps(&KMTabBarController::clickRankPage);
}

void KMTabBarController::addLingshangGuideView() {
  replaceRunningGuide();
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // The spot sits d(70) in from the right edge and d(350) from the top.
  const QRectF spot(W - t - d(70), d(350), t, t);
  beginGuide(spot);
  for (const QRectF& r : around(spot, W, H)) addDarkView(r);
  attachGuideTaps(&KMTabBarController::lingquGolden);
}

void KMTabBarController::addHuoyueduGaoToZhongGuideView() {
  replaceRunningGuide();
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // The spot touches the left edge, so three dark views suffice: above, to the right, and below
  // it.
  const QRectF spot(0, d(150), t, t);
  beginGuide(spot);
  addDarkView(QRectF(0, 0, W, spot.top()));
  addDarkView(QRectF(spot.right(), spot.top(), W - spot.right(), H - spot.top()));
  addDarkView(QRectF(0, spot.bottom(), t, H - spot.bottom()));
  huoyueduGuideImageView_ =
      ui::ImageView::create(QRectF(spot.right() - d(75), spot.bottom() - d(15), d(504), d(176)));
  huoyueduGuideImageView_->setImageNamed(QStringLiteral("guide_tip_activity1"));
  blackBgView_->addSubview(huoyueduGuideImageView_);
}

void KMTabBarController::addZhunquelvGaoToZhongGuideView() {
  replaceRunningGuide();
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // Two full-height columns beside the spot, plus strips above and below it.
  const QRectF spot(d(355), d(150), t, t);
  beginGuide(spot);
  addDarkView(QRectF(0, 0, spot.left(), H));
  addDarkView(QRectF(spot.right(), 0, W - spot.right(), H));
  addDarkView(QRectF(spot.left(), 0, t, spot.top()));
  addDarkView(QRectF(spot.left(), spot.bottom(), t, H - spot.bottom()));
  zhunquelvGuideImageView_ =
      ui::ImageView::create(QRectF(spot.left() - d(240), spot.bottom() - d(30), d(504), d(176)));
  zhunquelvGuideImageView_->setImageNamed(QStringLiteral("guide_tip_accuracy"));
  blackBgView_->addSubview(zhunquelvGuideImageView_);
}

void KMTabBarController::clearBlackBgView() { replaceRunningGuide(); }

// Closes the second guide, switches to the discovery tab, and then opens the third guide there.
void KMTabBarController::clickTo3() {
  clearBlackBgView();
  changeViewController(barButton(Discovery));
  addThirdView();
}

std::shared_ptr<KMTabBarControllerDelegate> KMTabBarController::delegateForTab(int index) const {
  // Each guide tap belongs to one tab root, whichever root loaded its view
  // last: the rewards root claims, the discovery root opens the rank board.
  const auto stacks = viewControllers();
  if (index >= 0 && index < int(stacks.size())) {
    std::shared_ptr<ui::ViewController> root = stacks[size_t(index)];
    // A navigation controller is unwrapped to its root. When that root is not a delegate,
    // delegate1 is used instead.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root)) root = nav->rootViewController();
    if (auto target = std::dynamic_pointer_cast<KMTabBarControllerDelegate>(root)) return target;
  }
  return delegate1();
}

void KMTabBarController::clickRankPage() {
  if (auto target = delegateForTab(Discovery)) target->clickToRank();
}

void KMTabBarController::lingquGolden() {
  if (auto target = delegateForTab(Rewards)) target->lingquJinbi();
}

// Each timer tick pulses the spot image.
void KMTabBarController::animationAction() { GuidePulse::beat(imageView2_); }

// ---- Reward result of the first task ----

void KMTabBarController::addHuluView() {
  // Each claim gets a new generation number, so a reply from an older claim returns early.
  const int generation = ++claimGeneration_;
  auto overlay = ui::View::create(ui::mainScreenBounds());
  overlay->setBackgroundColor(ui::black(kDarkAlpha));
  view()->addSubview(overlay);
  // The overlay becomes blackBgView_, so clearBlackBgView or a new guide closes it. The reply
  // callback checks for that by comparing it with the weak overlay.
  blackBgView_ = overlay;
  Alert::showLoadingView(*this, QStringLiteral("正在领取..."));

  // The panel tells the student what was won, so it waits for the claim.
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  std::weak_ptr<ui::View> weakOverlay = overlay;
  auto claim = std::make_shared<TaskRewardViewController>();
  claim->reloadTable([weakSelf, weakOverlay, generation](const TaskRewardViewController::ClaimResult& result) {
    auto self = weakSelf.lock();
    if (!self || generation != self->claimGeneration_) return;
    Alert::hideLoadingView(*self, false);
    // The overlay may have been closed meanwhile (a re-login, another guide).
    if (weakOverlay.lock() != self->blackBgView_) return;
    switch (result.outcome) {
      case TaskRewardViewController::ClaimOutcome::Claimed:
        self->hongbaoAnimation();
        break;
      case TaskRewardViewController::ClaimOutcome::Refused:
        // An empty server message is replaced by a generic retry text.
        self->showClaimFailure(result.message.isEmpty() ? QStringLiteral("领取失败，请稍后再试") : result.message);
        break;
      case TaskRewardViewController::ClaimOutcome::SignedOut:
        // The claim has run the re-login already; only the overlay is left.
        self->clearBlackBgView();
        break;
      case TaskRewardViewController::ClaimOutcome::Failed:
        self->showClaimFailure(QStringLiteral("网络不给力，请稍后再试"));
        break;
    }
  });
}

void KMTabBarController::showClaimFailure(const QString& message) {
  // The overlay is closed before the hint is shown.
  clearBlackBgView();
  Alert::showHintMessageView(*this, message);
}

void KMTabBarController::hongbaoAnimation() {
  const qreal W = ui::screenWidth(), H = ui::screenHeight();
  auto animation = ui::ImageView::create(QRectF((W - d(428)) / 2, (H - d(659)) / 2, d(428), d(659)));
  std::vector<ui::Image> frames;
  // Frames icon_job1 to icon_job6 play once over one second.
  for (int i = 1; i <= 6; ++i) frames.push_back(ui::Image::named(QStringLiteral("icon_job%1").arg(i)));
  animation->setAnimationImages(frames);
  animation->setAnimationDuration(1.0);
  animation->setAnimationRepeatCount(1);
  view()->addSubview(animation);
  animation->startAnimating();
  hongbaoImageView_ = animation;

  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  std::weak_ptr<ui::View> weakOverlay = blackBgView_;
  // The one-second delay matches the animation's duration.
  platform::Scheduler::main().after(
      1.0,
      [weakSelf, weakOverlay] {
        auto self = weakSelf.lock();
        if (!self) return;
        // After its single run the animation shows nothing; it is no longer needed.
        if (self->hongbaoImageView_) {
          self->hongbaoImageView_->removeFromSuperview();
          self->hongbaoImageView_.reset();
        }
        // The result panel appears only if the same overlay is still the current one.
        if (weakOverlay.lock() && weakOverlay.lock() == self->blackBgView_) self->initResultView();
      },
      lifetime());
}

void KMTabBarController::initResultView() {
  // Does nothing once the overlay has been closed.
  if (!blackBgView_) return;
  const qreal W = ui::screenWidth();
  auto panel = ui::View::create(QRectF(d(50), d(300), W - d(100), d(800)));
  panel->setBackgroundColor(ui::clearColor());
  blackBgView_->addSubview(panel);
  const qreal pw = panel->diy_width();

  auto picture = ui::ImageView::create(QRectF((pw - d(428)) / 2, d(30), d(428), d(385)));
  picture->setImageNamed(QStringLiteral("icon_job"));
  panel->addSubview(picture);

  auto box = ui::ImageView::create(QRectF((pw - d(490)) / 2, picture->bottom() - d(50), d(490), d(218)));
  box->setImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
  panel->addSubview(box);

  auto& store = platform::UserDefaults::standard();
  // The amount is read and removed at once, so each stored amount is shown in only one panel.
  const QString points = store.string(QStringLiteral("rewardPoints"));
  store.remove(QStringLiteral("rewardPoints"));
  store.synchronize();

  auto outlined = [](const QRectF& frame, const QString& text, int alignment) {
    auto label = KMlabel::initWithFrame(frame, ui::rgb(182, 127, 45), d(36), true, false, false, alignment, text);
    label->setColor(ui::white());
    label->setFontFloat(2);
    return label;
  };
  // No stored amount (the tasks page was never drawn): the line still reads well.
  auto label1 = outlined(QRectF(d(50), d(40), d(120), d(38)),
                         points.isEmpty() ? QStringLiteral("获得") : QStringLiteral("获得%1").arg(points), 2);
  box->addSubview(label1);
  auto coin1 = ui::ImageView::create(QRectF(label1->right(), d(35), d(38), d(42)));
  coin1->setImageNamed(QStringLiteral("jinbilogo"));
  box->addSubview(coin1);
  auto label2 = outlined(QRectF(coin1->right(), label1->top(), d(270), label1->diy_height()),
                         QStringLiteral("可以换奖品哦"), 0);
  box->addSubview(label2);
  // The exchange rate: 100 coins are worth 1 yuan.
  auto label3 = outlined(QRectF(d(100), label1->bottom() + d(50), d(100), label1->diy_height()),
                         QStringLiteral("100"), 2);
  box->addSubview(label3);
  auto coin2 = ui::ImageView::create(QRectF(label3->right(), label3->top() - 2, d(38), d(42)));
  coin2->setImageNamed(QStringLiteral("jinbilogo"));
  box->addSubview(coin2);
  auto label4 = outlined(QRectF(coin2->right(), label3->top(), d(160), label3->diy_height()),
                         QStringLiteral(" = 1元钱"), 0);
  box->addSubview(label4);

  struct ButtonSpec {
    const char* caption;
    const char* picture;
    const char* pressed;
    QColor outline;
  };
  const ButtonSpec specs[2] = {{"去看看奖品", "dashang_left", "dashang_left_c", ui::rgb(33, 88, 0)},
                               {"继续赚金币", "dashang_right", "dashang_right_c", ui::palette::brown()}};
  const qreal bw = d(275), bh = d(107);
  // The two buttons split the leftover width into three equal gaps. With pw 650 and bw 275, the
  // gap is 33.3 and the buttons start at 33.3 and 341.7.
  const qreal gap = (pw - 2 * bw) / 3;
  std::weak_ptr<KMTabBarController> weakSelf = weakSelfAs<KMTabBarController>();
  for (int i = 0; i < 2; ++i) {
    auto button = ComButtom::initWithFrame(QRectF(gap + (bw + gap) * i, box->bottom() + d(40), bw, bh),
                                           QString::fromUtf8(specs[i].picture), QString::fromUtf8(specs[i].pressed),
                                           QString(), QString(), QString::fromUtf8(specs[i].caption), d(32), true,
                                           false, ui::white(), specs[i].outline);
    // twoButtonAction reads these tags back.
    button->setTag(100 + i);
    std::weak_ptr<ComButtom> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->twoButtonAction(*b);
    });
    panel->addSubview(button);
  }
}

// The overlay is always closed first. Tag 100 then opens the exchange tab and tag 101 the study
// tab; any other tag only closes.
void KMTabBarController::twoButtonAction(ui::Button& sender) {
  const int tag = sender.tag();
  clearBlackBgView();
  if (tag == 100)
    selectTab(Exchange);
  else if (tag == 101)
    selectTab(Study);
}
