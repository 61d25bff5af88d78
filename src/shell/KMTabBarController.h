#pragma once
// The window's root controller: the platform tab controller with its own bar
// hidden for good and a 52-point bar of ours drawn over it (five image
// buttons, a red dot on each). It switches the five stacks (study, rewards,
// exchange, discovery, me), lets screens hide and show the bar, lights and
// clears the red dots, and polls "/users/remind" when it loads and on every
// tab switch. It also draws the first-run guide overlays and the reward
// result of the first task over everything, bar included.
//
// Reached by every screen through AppDelegate::kmTabBarController(), or
// KMTabBarHost::current() where only the bar matters.
#include "platform/core/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "shell/GuideShade.h"
#include "shell/KMTabBarControllerDelegate.h"
#include "shell/KMTabBarHost.h"
#include "shell/KmButton.h"

#include <QString>
#include <array>
#include <memory>

class KMTabBarController : public ui::TabBarController, public KMTabBarHost {
 public:
  static constexpr qreal kBarHeight = 52;
  static constexpr int kTabCount = 5;
  // Tab indexes, in the order the stacks are handed over at launch.
  enum Tab { Study = 0, Rewards = 1, Exchange = 2, Discovery = 3, Me = 4 };
  // Seconds of the pulse timer of a guide, and the alpha of its dark views.
  static constexpr double kPulseInterval = 1.0;
  static constexpr qreal kDarkAlpha = GuideShade::kAlpha;
  // The spotlight's side on the 750-point design.
  static constexpr qreal kSpotSide = 135.05;

  KMTabBarController();
  ~KMTabBarController() override;
  // Creates the controller and registers it as the application's tab-bar host.
  static std::shared_ptr<KMTabBarController> create();
  // The application's tab controller (the registered tab-bar host), or null.
  static std::shared_ptr<KMTabBarController> current();
  QString className() const override { return QStringLiteral("KMTabBarController"); }

  void viewDidLoad() override;

  // ---- The bar ----
  // Selects the tab whose index is the button's tag, marks that button as
  // selected (disabled), re-enables the previous one and polls the reminders.
  void changeViewController(const std::shared_ptr<ui::Button>& button);
  // The bar's button of tab `index` (its subview `index`), or null.
  std::shared_ptr<ui::Button> barButton(int index) const;
  std::shared_ptr<KmButton> previousBtn() const { return previousBtn_; }
  std::shared_ptr<KmButton> createButtonWithNormalName(const QString& normal, const QString& selected,
                                                       const QString& title, int index);

  // +n (1..5) lights the red dot of tab n counted from 1, -n clears it; any
  // other value is only stored.
  void setNoForRed(long long n);
  long long noForRed() const { return noForRed_; }
  std::shared_ptr<ui::ImageView> redDot(int index) const;

  // YES (true) hides the bar (alpha 0, no touches), NO shows it.
  void setIsShowKMTabbar(bool hide) override;
  bool isShowKMTabbar() const { return isShowKMTabbar_; }
  bool isIsShowKMTabbar() const { return isShowKMTabbar_; }
  void returnToStudyTab() override;

  std::shared_ptr<ui::ImageView> tabBarView() const { return tabBarView_; }
  void setTabBarView(const std::shared_ptr<ui::ImageView>& v) { tabBarView_ = v; }

  // ---- Reminder poll and grade list ----
  void getJsonData();
  void getGrades();

  // ---- Overlays (guides and the reward result) ----
  std::shared_ptr<ui::View> blackBgView() const { return blackBgView_; }
  void setBlackBgView(const std::shared_ptr<ui::View>& v) { blackBgView_ = v; }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
  void setImageView(const std::shared_ptr<ui::ImageView>& v) { imageView_ = v; }
  std::shared_ptr<ui::ImageView> imageView2() const { return imageView2_; }
  std::shared_ptr<platform::Timer> timer() const { return timer_; }
  void setTimer(const std::shared_ptr<platform::Timer>& t) { timer_ = t; }
  std::shared_ptr<ui::ImageView> huoyueduGuideImageView() const { return huoyueduGuideImageView_; }
  void setHuoyueduGuideImageView(const std::shared_ptr<ui::ImageView>& v) { huoyueduGuideImageView_ = v; }
  std::shared_ptr<ui::ImageView> zhunquelvGuideImageView() const { return zhunquelvGuideImageView_; }
  void setZhunquelvGuideImageView(const std::shared_ptr<ui::ImageView>& v) { zhunquelvGuideImageView_ = v; }

  // The tab root that took the slot last (not owned).
  std::shared_ptr<KMTabBarControllerDelegate> delegate1() const { return delegate1_.lock(); }
  void setDelegate1(const std::shared_ptr<KMTabBarControllerDelegate>& d) { delegate1_ = d; }

  // The six guides. Guides 1, 5 and 6 add no tap handler: their caller does.
  void addFirstGuideView();
  void addSecondBgView();
  void addThirdView();
  void addLingshangGuideView();
  void addHuoyueduGaoToZhongGuideView();
  void addZhunquelvGaoToZhongGuideView();
  // Removes the overlay and stops the pulse, when there are any.
  void clearBlackBgView();
  void clickTo3();
  void clickRankPage();
  void lingquGolden();
  void animationAction();

  // The reward result of the first task.
  void addHuluView();
  void hongbaoAnimation();
  void initResultView();
  void twoButtonAction(ui::Button& sender);
  // The red-envelope animation view while it plays (null after).
  std::shared_ptr<ui::ImageView> hongbaoImageView() const { return hongbaoImageView_; }

 private:
  struct Spot {
    QRectF frame;
  };
  // Steps 2-5 of every guide: the overlay, the spotlight, the ring and the
  // pulse timer. `ringFirst` only changes the order of subviews.
  void beginGuide(const QRectF& spot);
  void addDarkView(const QRectF& frame);
  void replaceRunningGuide();
  void attachGuideTaps(void (KMTabBarController::*spotAction)());
  // The tab root that should receive the overlay tap of tab `index`.
  std::shared_ptr<KMTabBarControllerDelegate> delegateForTab(int index) const;
  void claimFirstTask();
  void showClaimFailure(const QString& message);
  void selectTab(int index);

  std::shared_ptr<KmButton> previousBtn_;
  std::array<std::shared_ptr<ui::ImageView>, kTabCount> redDots_;
  std::shared_ptr<ui::ImageView> imageView2_;
  bool isShowKMTabbar_ = false;
  long long noForRed_ = 0;
  std::shared_ptr<ui::ImageView> tabBarView_;
  std::shared_ptr<ui::View> blackBgView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<ui::ImageView> huoyueduGuideImageView_;
  std::shared_ptr<ui::ImageView> zhunquelvGuideImageView_;
  std::weak_ptr<KMTabBarControllerDelegate> delegate1_;
  std::shared_ptr<ui::ImageView> hongbaoImageView_;
  // Which showing of the reward result a late claim reply belongs to.
  int claimGeneration_ = 0;
};
