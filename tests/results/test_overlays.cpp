// The reward overlays of the result screen: the chest that drops, shakes and
// opens on a tap, the prize with its rays and caption, the level-up panel,
// and the guide to a newly unlocked feature with its pulse.
#include "ResultsTestSupport.h"
#include "ShadePixels.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "shell/GuideShade.h"
#include "shell/KMTabBarController.h"

#include <cmath>

using namespace results_test;
using ui::d;

namespace {

// Builds a finish bonus. `hp` is set only when given. `features` is a one-entry list when
// `feature` is true, otherwise empty.
Value bonus(long long level, long long lastLevel, const Value& hp = Value(), bool feature = false) {
  Value b = Value::Map{{"level", level}, {"lastLevel", lastLevel}};
  if (!hp.isAbsent()) b.set("hp", hp);
  b.set("features", feature ? Value(Value::List{Value::Map{{"fname", "排行榜"}}}) : Value(Value::List{}));
  return b;
}

class Overlays : public ResultsScreens {
 protected:
  // Opens the chest and lets the prize and its caption come in.
  void openChest(ResultViewController& r) {
    ASSERT_TRUE(r.blackView());
    ASSERT_TRUE(screen.tap(r.blackView()));
    // Taps the chest overlay, then advances 1.35 s in total, long enough for the prize and its
    // caption to be in place.
    screen.advance(0.5 + 0.3 + 0.5 + 0.05);
  }
};

TEST_F(Overlays, TheChestDropsShakesAndOpensOnATapOnly) {
  Stack st = finishWith(finishReply({1, 1, 0}, ranks(5, 1), Value::Map{{"t", 3}, {"points", 20}, {"exp", 5}}, noLevelUp()));
  auto& r = *st.result;
  auto overlay = r.blackView();
  auto chest = r.chestImage();
  ASSERT_TRUE(overlay && chest);
  EXPECT_EQ(overlay->backgroundColor(), ui::black(0.9));
  EXPECT_EQ(chest->imageName(), "chest_box");
  // Before any time passes, the chest's presented frame starts `d(300)` above the top of the
  // screen.
  EXPECT_EQ(chest->presentedFrame().top(), -d(300));
  // After 0.71 s the chest has come to the overlay's vertical centre and is shaking, offset (2,
  // -2).
  screen.advance(0.71);
  EXPECT_DOUBLE_EQ(chest->center().y(), overlay->diy_height() / 2);
  EXPECT_TRUE(chest->animationKeys().contains("earthquake"));
  EXPECT_EQ(chest->transform(), QTransform::fromTranslate(2, -2));
  // The stars keep the overlay on top while they come.
  EXPECT_EQ(r.view()->subviews().back(), overlay);

  // A tap on the shaking chest opens it.
  ASSERT_TRUE(screen.tap(chest));
  // The tap removes the first overlay and puts up a new one with no gesture recognizers, so taps
  // on it are ignored during the opening.
  EXPECT_FALSE(overlay->superview());
  auto opening = r.blackView();
  ASSERT_TRUE(opening && opening != overlay);
  EXPECT_EQ(opening->gestureRecognizers().size(), 0u);
  // Taps during the opening, the fan and the slide do nothing.
  for (double t : {0.2, 0.4, 0.3, 0.3}) {
    screen.advance(t);
    ASSERT_TRUE(screen.tapAt(QPointF(10, 10)));
    EXPECT_EQ(r.blackView(), opening);
  }
  screen.advance(0.3);
  // Coins come first in the caption; the rays fan out behind the prize.
  EXPECT_EQ(r.prizeImage()->imageName(), "result_jinbi");
  EXPECT_EQ(r.headingImage()->imageName(), "result_huode");
  EXPECT_EQ(r.wordLabel()->text(), "金币");
  // With 20 points and 5 exp in the chest, coins are the caption, shown as `"+20"`.
  EXPECT_EQ(r.amountLabel()->text(), "+20");
  EXPECT_DOUBLE_EQ(r.wordLabel()->left(), d(68));
  EXPECT_DOUBLE_EQ(r.amountLabel()->left(), r.wordLabel()->right() + d(10));
  // The six rays are expected at rotations of ±0.33, ±0.7 and ±1.0 radians, alternating in sign.
  const double angles[] = {0.33, -0.33, 0.7, -0.7, 1.0, -1.0};
  for (int i = 0; i < 6; ++i) {
    const QTransform t = r.rays()[i]->transform();
    // For a pure rotation, atan2(m12, m11) recovers the angle from the transform.
    EXPECT_NEAR(std::atan2(t.m12(), t.m11()), angles[i], 1e-6) << i;
    EXPECT_EQ(r.rays()[i]->anchorPoint(), QPointF(0.5, 0.9));
  }
  const auto& order = opening->subviews();
  // Rays earlier in the subview order than the prize are drawn behind it.
  EXPECT_LT(std::find(order.begin(), order.end(), r.rays()[5]) - order.begin(),
            std::find(order.begin(), order.end(), r.prizeImage()) - order.begin());
  // The prize grows to 1.3 and settles at 1.04.
  screen.advance(0.7);
  // After 0.7 more seconds, the prize's horizontal scale has settled at 1.04.
  EXPECT_NEAR(r.prizeImage()->transform().m11(), 1.04, 1e-9);

  // Now a tap dismisses it and the level step lays out the final screen.
  ASSERT_TRUE(screen.tapAt(QPointF(10, 10)));
  EXPECT_FALSE(r.blackView());
  EXPECT_EQ(r.baoxiangType()->alpha(), 1);
  // Once the overlay is gone, the result button sits `d(260)` above the bottom of the screen.
  EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
}

TEST_F(Overlays, ThePrizeAndItsCaptionFollowTheirOwnOrder) {
  const Value biao = Value::List{Value::Map{{"id", 3}, {"name", "延长时间卡"}, {"n", 2}}};
  const Value dui = Value::List{Value::Map{{"id", 1}, {"name", "自动答对卡"}, {"n", 1}}};
  const Value other = Value::List{Value::Map{{"id", 7}, {"name", "卡"}, {"n", 1}}};
  const struct {
    Value chest;
    const char* prize;
    const char* word;
    const char* amount;
    qreal wordWidth;
  } cases[] = {
      {Value::Map{{"points", 20}, {"exp", 5}}, "result_jinbi", "金币", "+20", 300},
      {Value::Map{{"points", 10}, {"hp", 3}}, "result_jinbi", "金币", "+10", 300},
      {Value::Map{{"items", biao}, {"exp", 5}}, "result_biao", "延长时间卡", "+2", 420},
      {Value::Map{{"items", dui}}, "result_dui", "自动答对卡", "+1", 420},
      {Value::Map{{"items", other}}, "", "卡", "+1", 300},
      {Value::Map{{"exp", 8}}, "result_shu", "学分", "+8", 300},
      {Value::Map{{"hp", 2}}, "result_tili", "体力", "+2", 300},
      {Value::Map{}, "result_tili", "", "", 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chest.toJson().toStdString());
    // The driver and session are restarted for each case, so one case's overlays and rules do not
    // carry into the next.
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 0, 0}, ranks(5, 1), c.chest, noLevelUp()));
    auto& r = *st.result;
    openChest(r);
    EXPECT_EQ(r.prizeImage()->imageName(), c.prize);
    ASSERT_TRUE(r.wordLabel());
    EXPECT_EQ(r.wordLabel()->text(), c.word);
    EXPECT_EQ(r.amountLabel()->text(), c.amount);
    EXPECT_DOUBLE_EQ(r.wordLabel()->diy_width(), d(c.wordWidth));
    // A 420-wide caption starts at `d(50)` and a 300-wide one at `d(68)`.
    EXPECT_DOUBLE_EQ(r.wordLabel()->left(), d(c.wordWidth == 300 ? 68 : 50));
  }
}

TEST_F(Overlays, TheLevelUpPanelShowsBothLevelsCentredInItsBand) {
  Stack st = finishWith(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(5, 4, 20)));
  auto& r = *st.result;
  ASSERT_TRUE(r.shengjiImage());
  // With a level rise the overlay is at 0.8 black, and the result button sits higher, at `d(500)`
  // from the bottom, while the panel is up.
  EXPECT_EQ(r.blackView()->backgroundColor(), ui::black(0.8));
  EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(500));
  EXPECT_EQ(r.hpLable()->text(), "+20");
  // After 0.85 s the panel has come down to `d(360)`.
  screen.advance(0.1 + 0.2 + 0.2 + 0.3 + 0.05);
  EXPECT_DOUBLE_EQ(r.shengjiImage()->top(), d(360));
  ASSERT_TRUE(r.oldRank() && r.newRank());
  EXPECT_EQ(r.oldRank()->text(), "4");
  EXPECT_EQ(r.newRank()->text(), "5");
  // The pieces run left to right with `d(10)` between them: label, old level, arrow, new level.
  EXPECT_DOUBLE_EQ(r.oldRank()->left(), r.shengjiLv()->right() + d(10));
  EXPECT_DOUBLE_EQ(r.shengjiJiantou()->left(), r.oldRank()->right() + d(10));
  EXPECT_DOUBLE_EQ(r.newRank()->left(), r.shengjiJiantou()->right() + d(10));
  const qreal band = r.shengjiBgImage()->diy_width();
  // The left margin equals the band's width minus the right end of the last piece, which is the
  // check that the row is centred.
  EXPECT_NEAR(r.shengjiLv()->left(), band - r.newRank()->right(), 1e-6);
  // With no feature in the bonus, neither the unlock picture nor the guide appears.
  EXPECT_FALSE(r.shengjijiesuo());
  EXPECT_FALSE(r.whiteView());

  ASSERT_TRUE(screen.tap(r.blackView()));
  EXPECT_FALSE(r.blackView());
  EXPECT_FALSE(r.shengjiImage());
  EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
}

TEST_F(Overlays, StaminaShowsOnlyWhenTheBonusCarriesIt) {
  const struct {
    Value hp;
    const char* text;
  } cases[] = {{Value(0), "+0"}, {Value(), nullptr}, {Value::null(), nullptr}};
  for (const auto& c : cases) {
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(2, 1, c.hp)));
    auto& r = *st.result;
    ASSERT_TRUE(r.shengjiImage());
    if (c.text)
      EXPECT_EQ(r.hpLable()->text(), c.text);
    else
      EXPECT_FALSE(r.hpLable());
  }
}

TEST_F(Overlays, NoPanelWithoutARiseOfLevel) {
  // Level 4 over last level 4 is no rise, so no panel or overlay appears and the final layout is
  // used at once.
  Stack st = finishWith(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(4, 4, 5)));
  auto& r = *st.result;
  EXPECT_FALSE(r.shengjiImage());
  EXPECT_FALSE(r.blackView());
  EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
}

TEST_F(Overlays, TapsOnTheLevelUpOverlayWhileItDropsLeaveNothingBehind) {
  // A tap on the overlay while the panel is still dropping, followed by 2 s, must remove all of
  // the panel's pieces and leave the guide with its five subviews.
  Stack st = finishWith(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(3, 2, 5, true)));
  auto& r = *st.result;
  ASSERT_TRUE(r.blackView());
  ASSERT_TRUE(screen.tap(r.blackView()));
  screen.advance(2.0);
  EXPECT_FALSE(r.shengjiImage());
  EXPECT_FALSE(r.shengjiBgImage());
  EXPECT_FALSE(r.blackView());
  // The guide is left, with its spotlight bands.
  ASSERT_TRUE(r.whiteView());
  EXPECT_EQ(r.whiteView()->subviews().size(), 5u);
}

class Guide : public Overlays {
 protected:
  std::shared_ptr<KMTabBarController> tabs;
  std::vector<std::shared_ptr<ui::NavigationController>> stacks;

  // The result screen on the study stack of the real tab controller.
  std::shared_ptr<ResultViewController> openOnStudyTab(const Value& reply) {
    // Builds the real tab controller with one navigation stack per tab, answers its remind
    // request, selects Study and pushes the result screen on the first stack.
    tabs = KMTabBarController::create();
    std::vector<std::shared_ptr<ui::ViewController>> roots;
    for (int i = 0; i < KMTabBarController::kTabCount; ++i) {
      stacks.push_back(ui::NavigationController::create(std::make_shared<ui::ViewController>()));
      roots.push_back(stacks.back());
    }
    tabs->setViewControllers(roots);
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value::Map{{"code", 0}});
    screen.show(tabs);
    tabs->setSelectedIndex(KMTabBarController::Study);
    screen.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(reply);
    auto result = std::make_shared<ResultViewController>();
    result->setDmeid("77");
    result->setUnitid("12");
    stacks[0]->pushViewController(result, false);
    screen.runPending();
    return result;
  }
};

TEST_F(Guide, AfterTheLevelUpTheGuideSpotlightsTheBackWay) {
  auto r = openOnStudyTab(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(3, 2, 5, true)));
  ASSERT_TRUE(r->whiteView());
  // The level-up panel lies over the guide.
  const auto& top = r->view()->subviews();
  // The guide comes earlier in the subview order than the overlay, so the level-up panel is drawn
  // over it.
  EXPECT_LT(std::find(top.begin(), top.end(), r->whiteView()) - top.begin(),
            std::find(top.begin(), top.end(), r->blackView()) - top.begin());
  screen.advance(1.0);
  ASSERT_TRUE(r->shengjijiesuo());
  EXPECT_EQ(r->shengjijiesuo()->imageName(), "shengji_jiesuo");
  ASSERT_TRUE(r->timer());

  ASSERT_TRUE(screen.tap(r->blackView()));
  // Three dark bands around the hint picture: above, right, below.
  const QRectF hint = r->imageView()->frame();
  // The spotlight is the hint picture's frame rounded to whole points. The bands are expected to
  // meet it on those rounded edges.
  const QRectF spot(QPointF(std::round(hint.left()), std::round(hint.top())),
                    QPointF(std::round(hint.right()), std::round(hint.bottom())));
  std::vector<QRectF> bands;
  for (const auto& v : r->whiteView()->subviews())
    if (v != r->imageView() && v != r->imageView2()) bands.push_back(v->frame());
  ASSERT_EQ(bands.size(), 3u);
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  // The top band spans the full width above the spot. The right band runs from the spot's top to
  // the bottom of the screen. The lower band covers only the spot's width below it.
  EXPECT_EQ(bands[0], QRectF(0, 0, w, spot.top()));
  EXPECT_EQ(bands[1], QRectF(spot.right(), spot.top(), w - spot.right(), h - spot.top()));
  EXPECT_EQ(bands[2], QRectF(spot.left(), spot.bottom(), spot.width(), h - spot.bottom()));
  // So they meet without a lighter line, as drawn at either scale.
  for (const qreal scale : {1.0, 2.0})
    EXPECT_EQ(shade_pixels::in(*r->whiteView(), scale, GuideShade::kAlpha).count, 0) << "scale " << scale;

  // The pulse: 0.85 then 0.97 each second.
  screen.advance(1.5);
  // After 1.5 s the pulsing picture's presented scale is near 0.85, within 0.01.
  EXPECT_NEAR(r->imageView2()->presentedTransform().m11(), 0.85, 0.01);
  screen.advance(0.5);

  // The hint picture leads back to the study tab, with the discovery spotlight.
  ASSERT_TRUE(screen.tap(r->imageView()));
  screen.settle();
  EXPECT_FALSE(r->whiteView());
  EXPECT_FALSE(r->timer());
  EXPECT_EQ(stacks[0]->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);
  EXPECT_TRUE(tabs->blackBgView());
  // That spotlight view is cleared so it does not stay over the tabs.
  tabs->clearBlackBgView();
}

TEST_F(Guide, WithoutALevelUpOnlyTheHintPictureAnswers) {
  auto r = openOnStudyTab(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(3, 3, Value(), true)));
  ASSERT_TRUE(r->whiteView());
  EXPECT_FALSE(r->blackView());
  // Without a level rise the guide holds two subviews and no bands.
  EXPECT_EQ(r->whiteView()->subviews().size(), 2u);
  // The final layout is under the guide, and nothing under it can be tapped.
  EXPECT_EQ(r->lookResultBt()->top(), ui::screenHeight() - d(260));
  screen.advance(1.0);
  EXPECT_EQ(r->view()->subviews().back(), r->whiteView());
  // With the guide last in the subview order, taps on the back button and the result button are
  // expected to fail, and no segments request is sent.
  EXPECT_FALSE(screen.tap(r->leftButton()));
  EXPECT_FALSE(screen.tap(r->lookResultBt()));
  EXPECT_EQ(screen.http().count("GET", "/segments"), 0);
}

TEST_F(Guide, TheRightBandDismissesTheGuideAndStopsItsPulse) {
  auto r = openOnStudyTab(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(3, 2, Value(), true)));
  screen.advance(1.0);
  ASSERT_TRUE(screen.tap(r->blackView()));
  auto timer = r->timer();
  ASSERT_TRUE(timer && timer->isValid());
  const QRectF spot = r->imageView()->frame();
  // A point at the right edge, 40 below the spot, lies inside the right band, which runs from the
  // spot's top to the bottom of the screen.
  ASSERT_TRUE(screen.tapAt(QPointF(ui::screenWidth() - 10, spot.bottom() + 40)));
  EXPECT_FALSE(r->whiteView());
  // Dismissing the guide also invalidates the pulse timer.
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(stacks[0]->topViewController(), r);
  // The screen answers again.
  EXPECT_TRUE(screen.tap(r->lookResultBt()));
}

TEST_F(Guide, ThePulseStopsWhenTheScreenGoesAway) {
  auto r = openOnStudyTab(finishReply({1, 0, 0}, ranks(5, 1), Value(), bonus(3, 3, Value(), true)));
  auto timer = r->timer();
  ASSERT_TRUE(timer && timer->isValid());
  stacks[0]->popToRootViewControllerAnimated(false);
  screen.settle();
  EXPECT_FALSE(timer->isValid());
  // Once the local pointer is released, the controller is expected to be freed, so neither the
  // stopped timer nor anything else keeps it alive.
  std::weak_ptr<ResultViewController> gone = r;
  r.reset();
  screen.settle();
  EXPECT_TRUE(gone.expired());
}

TEST_F(Overlays, TheChestThatOpensInPlaceAndTheBounceRunAsBuilt) {
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  screen.settle();
  auto& r = *st.result;

  r.openBox();
  auto box = r.baoxiangImageView();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->superview(), r.view());
  // The box is 135 by 120, centred across the screen at y 250.
  EXPECT_EQ(box->frame(), QRectF((ui::screenWidth() - 135) / 2, 250, 135, 120));
  QStringList frames;
  for (const auto& image : box->animationImages()) frames << image.name();
  EXPECT_EQ(frames, QStringList({"chest_box", "chest_box_1", "chest_box_2", "chest_box_3"}));
  EXPECT_EQ(box->animationDuration(), 1.5);
  EXPECT_EQ(box->animationRepeatCount(), 1);
  EXPECT_TRUE(box->isAnimating());
  // At 1.4 s the 1.5 s animation is still running. At 1.55 s it has finished and shows the open
  // chest.
  screen.advance(1.4);
  EXPECT_TRUE(box->isAnimating());
  EXPECT_NE(box->displayedImage().name(), "chest_box_open");
  screen.advance(0.15);
  EXPECT_FALSE(box->isAnimating());
  EXPECT_EQ(box->displayedImage().name(), "chest_box_open");
  EXPECT_TRUE(ui::Image::exists("chest_box_open"));
  screen.snapshot("result-open-box");

  r.huanchongAnimation(box);
  ASSERT_TRUE(box->animationKeys().contains("earthquake"));
  // The bounce starts 5 up. Every 0.07 s it swings to the other side.
  EXPECT_NEAR(box->presentedTransform().dy(), -5, 1e-6);
  screen.advance(0.07);
  EXPECT_NEAR(box->presentedTransform().dy(), 5, 0.5);
  screen.advance(0.07);
  EXPECT_NEAR(box->presentedTransform().dy(), -5, 0.5);
  // Six runs there and back, then the view stands still where it was.
  screen.advance(6 * 2 * 0.07);
  EXPECT_FALSE(box->animationKeys().contains("earthquake"));
  EXPECT_EQ(box->presentedTransform(), QTransform());
}

}  // namespace
