// The six guide overlays: spotlight frames on a 375-point screen, the dark
// views around them, the tip pictures, the pulse, replacement, and the taps.
#include "test_launch_shell.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Screen.h"
#include "rewards/FindViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "platform/ui/Snapshot.h"
#include "ShadePixels.h"

#include <cmath>

namespace {

constexpr qreal kSide = 67.525;  // 135.05 on the design, on a 375-point screen

// Frames built from kSide and s have fractional parts, so rectangles are compared to within 1e-6
// on each coordinate rather than exactly.
bool near(const QRectF& a, const QRectF& b) {
  return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 && std::abs(a.width() - b.width()) < 1e-6 &&
         std::abs(a.height() - b.height()) < 1e-6;
}
// Formats a rectangle for failure messages.
std::string str(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class GuideTest : public TabShellTest {
 protected:
  // A stored session and a launch put the tab shell on screen. The width check pins the 375-point
  // screen that all expected frames assume, and s converts units of the 750-wide design to points
  // (0.5).
  void SetUp() override {
    storeSession();
    launch();
    screen.runPending();
    ASSERT_EQ(ui::screenWidth(), 375);
    s = 375.0 / 750.0;
  }
  // The overlay's dark views (every subview but the spotlight, ring and tip).
  std::vector<std::shared_ptr<ui::View>> darkViews() const {
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& v : tabs->blackBgView()->subviews())
      if (!std::dynamic_pointer_cast<ui::ImageView>(v)) out.push_back(v);
    return out;
  }
  // Counts the full-screen subviews of the tab view other than its content view; these are the
  // guide overlays.
  int overlaysOnScreen() const {
    int n = 0;
    for (const auto& v : tabs->view()->subviews())
      if (v->frame() == ui::mainScreenBounds() && v != tabs->contentView()) ++n;
    return n;
  }
  qreal s = 0.5;
};

TEST_F(GuideTest, SixGuidesSpotlightDarkViewsAndTips) {
  // t is the spotlight's side, and every case below is design units times s. For example, guide
  // 1's spotlight sits at x 80 with its top at H - 67.525.
  const qreal W = 375, H = ui::screenHeight(), t = kSide;
  struct Case {
    const char* name;
    void (KMTabBarController::*add)();
    QRectF spot;
    QString tip;
    QRectF tipFrame;
  };
  // Guides 2 and 4 have no tip picture, marked by a null tip name. Tip frames are placed relative
  // to the spotlight: guide 1's tip starts at x 80 + 67.525 - 30 = 117.525 and 90 points above the
  // spotlight's top.
  const Case cases[] = {
      {"1 rewards button", &KMTabBarController::addFirstGuideView, QRectF(160 * s, H - t, t, t), "guide_tip_2",
       QRectF(160 * s + t - 60 * s, H - t - 180 * s, 500 * s, 180 * s)},
      {"2 discovery button", &KMTabBarController::addSecondBgView, QRectF(460 * s, H - t, t, t), QString(), QRectF()},
      {"3 rank entry", &KMTabBarController::addThirdView, QRectF(60 * s, 160 * s, t, t), "guide_tip_12",
       QRectF(60 * s + t - 55 * s, 160 * s + t - 30 * s, 450 * s, 187 * s)},
      {"4 claim button", &KMTabBarController::addLingshangGuideView, QRectF(W - t - 70 * s, 350 * s, t, t), QString(),
       QRectF()},
      {"5 activity", &KMTabBarController::addHuoyueduGaoToZhongGuideView, QRectF(0, 150 * s, t, t),
       "guide_tip_activity1", QRectF(t - 75 * s, 150 * s + t - 15 * s, 504 * s, 176 * s)},
      {"6 accuracy", &KMTabBarController::addZhunquelvGaoToZhongGuideView, QRectF(355 * s, 150 * s, t, t),
       "guide_tip_accuracy", QRectF(355 * s - 240 * s, 150 * s + t - 30 * s, 504 * s, 176 * s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (tabs.get()->*c.add)();
    auto overlay = tabs->blackBgView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), QRectF(0, 0, W, H));
    EXPECT_EQ(overlay->superview(), tabs->view()) << "over everything, bar included";
    EXPECT_TRUE(near(tabs->imageView()->frame(), c.spot)) << str(tabs->imageView()->frame());
    EXPECT_EQ(tabs->imageView()->imageName(), "bbb");
    EXPECT_TRUE(near(tabs->imageView2()->frame(), c.spot));
    EXPECT_EQ(tabs->imageView2()->imageName(), "www");
    // Every guide starts a repeating one-second timer, which drives the ring's pulse.
    ASSERT_TRUE(tabs->timer() && tabs->timer()->isValid());
    EXPECT_EQ(tabs->timer()->interval(), 1.0);

    // The dark views leave the spotlight uncovered, to within the half point
    // by which they meet on whole points.
    qreal area = 0;
    for (const auto& dark : darkViews()) {
      EXPECT_EQ(dark->alpha(), KMTabBarController::kDarkAlpha);
      EXPECT_FALSE(dark->frame().intersects(c.spot.adjusted(0.5 + 1e-6, 0.5 + 1e-6, -0.5 - 1e-6, -0.5 - 1e-6)))
          << str(dark->frame());
      // Summing the dark areas checks that the views neither overlap nor leave a gap: the total
      // must equal the screen less the cut-out.
      area += dark->frame().width() * dark->frame().height();
    }
    // On whole points: the cut-out is the spotlight with its edges rounded.
    const QRectF cut(QPointF(std::round(c.spot.left()), std::round(c.spot.top())),
                     QPointF(std::round(c.spot.right()), std::round(c.spot.bottom())));
    // Take guide 3. Its spotlight spans 30 to 97.525 across and 80 to 147.525 down. Rounded, the
    // cut-out is 68 by 68, so the dark views must cover W * H - 4624.
    EXPECT_NEAR(area, W * H - cut.width() * cut.height(), 1e-6);

    if (c.tip.isNull()) {
      // Without a tip, the overlay holds only the spotlight, the ring and the dark views.
      EXPECT_EQ(overlay->subviews().size(), 2 + darkViews().size());
    } else {
      // The tip is the overlay's last subview, so it is drawn above the dark views.
      auto tip = std::dynamic_pointer_cast<ui::ImageView>(overlay->subviews().back());
      ASSERT_TRUE(tip);
      EXPECT_EQ(tip->imageName(), c.tip);
      EXPECT_TRUE(near(tip->frame(), c.tipFrame)) << str(tip->frame());
      EXPECT_TRUE(ui::Image::exists(c.tip));
    }
    // Clearing drops both the overlay and its timer, so the next case starts with neither.
    tabs->clearBlackBgView();
    EXPECT_FALSE(tabs->blackBgView());
    EXPECT_FALSE(tabs->timer());
  }
  // Guides 6 and 5 keep their tip views on the controller after the overlay is cleared.
  EXPECT_EQ(tabs->zhunquelvGuideImageView()->imageName(), "guide_tip_accuracy");
  EXPECT_EQ(tabs->huoyueduGuideImageView()->imageName(), "guide_tip_activity1");
  // Every image name asked for during the loop must have been found.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

// The dark views of each guide meet without a seam: every pixel of the
// overlay outside the spotlight and the tip picture is darkened alike (two
// views sharing an edge inside a pixel would each cover part of it and leave
// a lighter line, as below the cut-out of the side 67.525).
TEST_F(GuideTest, TheDarkAreaHasNoSeam) {
  void (KMTabBarController::*guides[])() = {
      &KMTabBarController::addFirstGuideView,     &KMTabBarController::addSecondBgView,
      &KMTabBarController::addThirdView,          &KMTabBarController::addLingshangGuideView,
      &KMTabBarController::addHuoyueduGaoToZhongGuideView, &KMTabBarController::addZhunquelvGaoToZhongGuideView};
  int n = 0;
  for (auto add : guides) {
    SCOPED_TRACE(++n);
    (tabs.get()->*add)();
    auto overlay = tabs->blackBgView();
    ASSERT_TRUE(overlay);
    // Edges at fractional points fall differently on the pixel grid at 1x and 2x, so a seam hidden
    // at one scale can show at the other. Both scales are checked.
    for (const qreal scale : {1.0, 2.0}) {
      const shade_pixels::Seams seams = shade_pixels::in(*overlay, scale, KMTabBarController::kDarkAlpha);
      EXPECT_EQ(seams.count, 0) << "scale " << scale << ", first at " << seams.first.x() << "," << seams.first.y()
                                << " alpha " << seams.firstAlpha;
    }
    tabs->clearBlackBgView();
  }
}

TEST_F(GuideTest, TheRingBreathesOnceASecond) {
  tabs->addFirstGuideView();
  auto ring = tabs->imageView2();
  // The ring starts at plain size; its first pulse comes only when the one-second timer fires.
  EXPECT_EQ(ring->transform(), QTransform());
  screen.advance(1.0);  // first pulse: towards 0.85 over 0.5 s
  screen.advance(0.25);
  // m11 is the horizontal scale. The presented transform is what is on screen during an animation,
  // while transform() holds the target.
  const qreal mid = ring->presentedTransform().m11();
  EXPECT_LT(mid, 1.0);
  EXPECT_GT(mid, 0.85);
  screen.advance(0.25);
  EXPECT_NEAR(ring->presentedTransform().m11(), 0.85, 1e-6);
  screen.advance(0.25);  // then back towards 0.97
  // Once the shrink ends, the target becomes 0.97 while the shown scale is still between 0.85 and
  // 0.97.
  EXPECT_NEAR(ring->transform().m11(), 0.97, 1e-6);
  EXPECT_GT(ring->presentedTransform().m11(), 0.85);
  EXPECT_LT(ring->presentedTransform().m11(), 0.97);
  screen.snapshot("guide-first");
  tabs->clearBlackBgView();
}

TEST_F(GuideTest, ARateGuideReplacesTheShownOneOneOverlayOneTimer) {
  tabs->addZhunquelvGaoToZhongGuideView();
  auto firstOverlay = tabs->blackBgView();
  auto firstTimer = tabs->timer();
  // Adding a second guide takes the first overlay off screen and invalidates its timer. A third
  // addition still leaves one overlay, so at most one overlay and one live timer exist at a time.
  tabs->addHuoyueduGaoToZhongGuideView();
  EXPECT_FALSE(firstOverlay->superview());
  EXPECT_FALSE(firstTimer->isValid());
  EXPECT_NE(tabs->blackBgView(), firstOverlay);
  EXPECT_TRUE(tabs->timer()->isValid());
  EXPECT_EQ(overlaysOnScreen(), 1);
  tabs->addLingshangGuideView();
  EXPECT_EQ(overlaysOnScreen(), 1);
  tabs->clearBlackBgView();
  EXPECT_EQ(overlaysOnScreen(), 0);
}

TEST_F(GuideTest, TappingTheDarkAreaOfGuides2To4ClosesThemAndNothingElse) {
  for (auto add : {&KMTabBarController::addSecondBgView, &KMTabBarController::addThirdView,
                   &KMTabBarController::addLingshangGuideView}) {
    const int selected = tabs->selectedIndex();
    const int requests = screen.http().count();
    (tabs.get()->*add)();
    auto timer = tabs->timer();
    // The point (5, 5) lies in the top-left dark area for all three guides, outside every
    // spotlight.
    ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
    EXPECT_FALSE(tabs->blackBgView());
    EXPECT_FALSE(tabs->timer());
    EXPECT_FALSE(timer->isValid());
    // Closing must neither change the selected tab nor send a request: the tap only clears the
    // guide.
    EXPECT_EQ(tabs->selectedIndex(), selected);
    EXPECT_EQ(screen.http().count(), requests);
  }
}

TEST_F(GuideTest, Guide2LeadsToTheDiscoveryTabAndGuide3ToTheRankBoard) {
  tabs->addSecondBgView();
  // Tapping guide 2's spotlight selects the discovery tab (index 3). Guide 3 then appears at 60 *
  // s, 160 * s, which is (30, 80).
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  EXPECT_EQ(tabs->selectedIndex(), 3);
  ASSERT_TRUE(tabs->blackBgView());
  EXPECT_TRUE(near(tabs->imageView()->frame(), QRectF(30, 80, kSide, kSide))) << "guide 3 follows";
  screen.snapshot("guide-rank-entry");

  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_FALSE(tabs->timer());
  // Guide 3's tap clears the overlay and timer and pushes the rank board with its animation on.
  // The board loads with exactly one request.
  auto rank = std::dynamic_pointer_cast<RankViewController>(stack(3)->topViewController());
  ASSERT_TRUE(rank);
  EXPECT_TRUE(rank->ishaveAnimation());
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/board"), 1);
}

// Whichever root loaded its view last, each guide tap reaches its own root.
TEST_F(GuideTest, TheClaimGuideReachesTheRewardsRootAfterTheDiscoveryRootLoaded) {
  // Loading the rewards root and then the discovery root leaves delegate1 pointing at the
  // discovery root. Even so, the claim guide has to reach the rewards root.
  ASSERT_TRUE(tapTab(1));
  ASSERT_TRUE(tapTab(3));
  screen.settle();
  EXPECT_EQ(tabs->delegate1(), std::dynamic_pointer_cast<KMTabBarControllerDelegate>(root<FindViewController>(3)));
  ASSERT_TRUE(tapTab(1));
  tabs->addLingshangGuideView();
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  // The claim goes out once, a reward overlay takes the guide overlay's place, and the discovery
  // stack stays at its root.
  EXPECT_EQ(screen.http().count("GET", "/kemoraapi/v1/users/jobs/1/rewards"), 1) << "the claim of the first task";
  ASSERT_TRUE(tabs->blackBgView()) << "the reward overlay";
  EXPECT_FALSE(tabs->timer()) << "the guide's pulse stopped";
  EXPECT_FALSE(stack(3)->topViewController() != root<FindViewController>(3));
}

TEST_F(GuideTest, TheRankGuideReachesTheDiscoveryRootAfterTheRewardsRootLoaded) {
  // This is the mirror case. The rewards root loads last and holds delegate1, yet the rank guide
  // still pushes the board on the discovery stack and sends no claim.
  ASSERT_TRUE(tapTab(3));
  ASSERT_TRUE(tapTab(1));
  screen.settle();
  EXPECT_EQ(tabs->delegate1(), std::dynamic_pointer_cast<KMTabBarControllerDelegate>(root<RewardViewController>(1)));
  ASSERT_TRUE(tapTab(3));
  tabs->addThirdView();
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<RankViewController>(stack(3)->topViewController()));
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/1/rewards"), 0);
}

}  // namespace
