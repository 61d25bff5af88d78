// The study tab's header: identity row, figures, the two rate bars and their
// bands, the drop guides and their queue with the first-task guide, the red
// dots and the mailbox badge, and the taps that open pages.
#include "StudyFixture.h"

#include "profile/UserViewController.h"
#include "rewards/RewardViewController.h"
#include "social/NoticeViewController.h"
#include "study/ShuoMingViewController.h"

namespace {

using Band = StudyViewController::Band;

// Bands split at 0.45 and 0.75. Rates below 0.45 are Low, 0.45 to 0.75 inclusive are Medium, and
// rates above 0.75 are High.
TEST(StudyBands, BoundariesInSinglePrecisionAndDropTips) {
  struct Case {
    float rate;
    Band band;
  };
  const Case cases[] = {{0.0f, Band::Low},    {0.4499f, Band::Low},     {0.45f, Band::Medium},
                        {0.75f, Band::Medium}, {0.7501f, Band::High},   {1.0f, Band::High}};
  for (const Case& c : cases) EXPECT_EQ(StudyViewController::bandOf(c.rate), c.band) << c.rate;
  // float(0.45) lies just below the double 0.45. This case holds only if bandOf compares its
  // boundary in single precision.
  EXPECT_EQ(StudyViewController::bandOf(float(0.45)), Band::Medium) << "0.45 read in single precision";

  struct Drop {
    Band before, after;
    const char* activity;
    const char* accuracy;
  };
  // Only falls give tips. High to Medium gives one pair of names, and any fall into Low gives the
  // other pair. Rises and unchanged bands give an empty string for both.
  const Drop drops[] = {
      {Band::High, Band::Medium, "guide_tip_activity2", "guide_tip_accuracy"},
      {Band::High, Band::Low, "guide_tip_activity1", "guide_tip_accuracy1"},
      {Band::Medium, Band::Low, "guide_tip_activity1", "guide_tip_accuracy1"},
      {Band::Low, Band::High, nullptr, nullptr},
      {Band::Medium, Band::Medium, nullptr, nullptr},
      {Band::Low, Band::Low, nullptr, nullptr},
  };
  for (const Drop& d : drops) {
    EXPECT_EQ(StudyViewController::activityDropTip(d.before, d.after), d.activity ? QString(d.activity) : QString());
    EXPECT_EQ(StudyViewController::accuracyDropTip(d.before, d.after), d.accuracy ? QString(d.accuracy) : QString());
  }
}

class StudyHeader : public StudyTest {
 protected:
  void SetUp() override { storeSession(); }
  // Reads the band word, the first KMlabel on a bar's fill. Gives an empty string when there is no
  // fill or no label on it.
  QString bandWordOn(const std::shared_ptr<ui::Button>& fill) {
    auto word = fill ? fill->subviewsOfType<KMlabel>() : std::vector<std::shared_ptr<KMlabel>>{};
    return word.empty() ? QString() : word.front()->text();
  }
  // Stores the rates that the next learning load compares against to find a drop.
  void previousRates(float activity, float accuracy) {
    UserInfo::shareUserInfo().setActivityRate(activity);
    UserInfo::shareUserInfo().setAccuracyRate(accuracy);
  }
};

TEST_F(StudyHeader, FiguresBarsAndBandsOfAFirstLoad) {
  // The learning reply carries activity 0.3, accuracy 0.9 and stamina 12 against a maximum of 10,
  // per the figures checked below.
  serveStudy(threeBooks(), Value::List{}, learning(0.3, 0.9, 12, 10));
  launch();
  auto tab = study();
  const qreal s = ui::screenWidth() / 750;
  EXPECT_EQ(tab->nickNameLabel()->text(), "小明");
  EXPECT_EQ(tab->headView()->belowButton()->kmlabel()->text(), "初一");
  // A short grade name gets the 64 s badge. A long one widens to 120 s in the next test.
  EXPECT_NEAR(tab->headView()->belowButton()->diy_width(), 64 * s, 1e-6) << "a short grade name: the badge";
  EXPECT_EQ(tab->levelXBLabel()->text(), "lv.3");
  ASSERT_TRUE(tab->levelImage());
  EXPECT_EQ(tab->levelImage()->imageName(), "lv_bg");
  EXPECT_EQ(tab->jinbiLabel()->text(), "250");
  // The figures are chained: each icon starts 9 s right of the label before it.
  EXPECT_NEAR(tab->meiliImage()->diy_x(), tab->jinbiLabel()->right() + 9 * s, 1e-6);
  EXPECT_EQ(tab->meiliLabel()->text(), "12");
  EXPECT_NEAR(tab->tiliImage()->diy_x(), tab->meiliLabel()->right() + 9 * s, 1e-6);
  ASSERT_TRUE(tab->tiliLabel() && tab->tiliMaxLabel());
  EXPECT_EQ(tab->tiliLabel()->text(), "12");
  EXPECT_EQ(tab->tiliMaxLabel()->text(), "/10");
  // Stamina over its maximum is drawn in this color; at or under it stays white, as the next test
  // shows.
  EXPECT_EQ(tab->tiliLabel()->textColor(), ui::rgb(147, 252, 255)) << "over the maximum";

  ASSERT_TRUE(tab->huoyueduBt() && tab->rightLvBt());
  const qreal track = tab->huoyueduImage()->diy_width();
  // A fill's width is rate × (track − 38). Activity 0.3 on a 338-point track would give 0.3 × 300
  // = 90 points.
  EXPECT_NEAR(tab->huoyueduBt()->diy_width(), 0.3 * (track - 38), 1e-4);
  EXPECT_EQ(tab->huoyueduBt()->diy_x(), 35);
  EXPECT_EQ(tab->rightLvBt()->diy_x(), 35.3);
  // 0.3 is in the Low band and 0.9 in High. These match the progress1 and progress3 backgrounds
  // checked below.
  EXPECT_EQ(bandWordOn(tab->huoyueduBt()), "低");
  EXPECT_EQ(bandWordOn(tab->rightLvBt()), "高");
  EXPECT_EQ(tab->huoyueduBt()->currentBackgroundImageName(), "home_jinyan_progress1");
  EXPECT_EQ(tab->rightLvBt()->currentBackgroundImageName(), "home_jinyan_progress3");
  // With no rates stored yet there is nothing to compare, so no guide shows. The new rates are
  // then stored as read.
  EXPECT_FALSE(tabs->blackBgView()) << "no rates kept: no guide";
  EXPECT_FLOAT_EQ(float(UserInfo::shareUserInfo().activityRate()), 0.3f);
  EXPECT_FLOAT_EQ(float(UserInfo::shareUserInfo().accuracyRate()), 0.9f);
  // Every image name asked for during the load resolved.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

// A five-character grade stored in the defaults widens the caption to 120 s, centred in the head
// view.
TEST_F(StudyHeader, ALongGradeNameWidensTheCaptionAndRatesAreClamped) {
  auto& store = platform::UserDefaults::standard();
  store.setObject(Value::List{Value{{"id", 7}, {"name", "初中一年级"}}}, "grades");
  store.synchronize();
  // Makes UserInfo read the stored grades afresh.
  UserInfo::resetSharedForTesting();
  serveStudy(threeBooks(), Value::List{}, learning(1.7, -0.2));
  launch();
  auto tab = study();
  const qreal s = ui::screenWidth() / 750;
  auto caption = tab->headView()->belowButton();
  EXPECT_NEAR(caption->diy_width(), 120 * s, 1e-6);
  EXPECT_NEAR(caption->diy_x(), (tab->headView()->diy_width() - 120 * s) / 2, 1e-6);
  const qreal track = tab->huoyueduImage()->diy_width();
  // Activity 1.7 is clamped to 1, giving the full track − 38. Accuracy −0.2 is clamped to 0,
  // giving a zero-width fill, and 0 is what gets stored.
  EXPECT_NEAR(tab->huoyueduBt()->diy_width(), track - 38, 1e-4) << "1.7 is drawn as a full bar";
  EXPECT_EQ(tab->rightLvBt()->diy_width(), 0);
  EXPECT_EQ(UserInfo::shareUserInfo().accuracyRate(), 0.0);
}

// A second active-info load with an unchanged stamina keeps the same label object instead of
// building a new one.
TEST_F(StudyHeader, TheSameStaminaIsNotRebuilt) {
  serveStudy();
  launch();
  auto tab = study();
  auto hp = tab->tiliLabel();
  EXPECT_EQ(hp->textColor(), ui::white());
  tab->getActiveInfo();
  screen.runPending();
  EXPECT_EQ(tab->tiliLabel(), hp);
}

// Each case drops or raises one rate. The other stays 0.5 before and after, so only the chosen
// measure can produce a tip.
TEST_F(StudyHeader, OneDropShowsItsGuideOnceWithItsTip) {
  struct Case {
    float before;
    double after;
    bool activity;
    const char* tip;
  };
  const Case cases[] = {{0.8f, 0.6, true, "guide_tip_activity2"},  {0.8f, 0.3, true, "guide_tip_activity1"},
                        {0.6f, 0.3, true, "guide_tip_activity1"},  {0.8f, 0.5, false, "guide_tip_accuracy"},
                        {0.5f, 0.2, false, "guide_tip_accuracy1"}, {0.3f, 0.8, true, nullptr}};
  serveStudy();
  launch();
  auto tab = study();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip ? c.tip : "a rise");
    // The stored rate is the "before" of the case, in single precision, as UserInfo keeps it.
    previousRates(c.activity ? c.before : 0.5f, c.activity ? 0.5f : c.before);
    screen.http().clearRules();
    serveStudy(threeBooks(), Value::List{}, learning(c.activity ? c.after : 0.5, c.activity ? 0.5 : c.after));
    tab->getUserLearnInfo();
    screen.runPending();
    if (!c.tip) {
      EXPECT_FALSE(tabs->blackBgView());
      continue;
    }
    ASSERT_TRUE(tabs->blackBgView());
    auto tipView = c.activity ? tabs->huoyueduGuideImageView() : tabs->zhunquelvGuideImageView();
    ASSERT_TRUE(tipView);
    EXPECT_EQ(tipView->imageName(), c.tip);
    // The spot, tabs->imageView(), takes taps, so it can close the guide.
    EXPECT_TRUE(tabs->imageView()->isUserInteractionEnabled());
    // The spot closes it; the next load with the same rate shows nothing.
    ASSERT_TRUE(screen.tap(tabs->imageView()));
    EXPECT_FALSE(tabs->blackBgView());
    EXPECT_FALSE(tabs->timer());
    // That load stored the new rate, so loading the same rate again is no drop and shows nothing.
    tab->getUserLearnInfo();
    screen.runPending();
    EXPECT_FALSE(tabs->blackBgView());
  }
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

// Both rates fall into Low. Only the accuracy guide shows, the activity guide is not queued, and
// exactly one overlay lies on the tab controller's view.
TEST_F(StudyHeader, BothRatesDroppingShowTheAccuracyGuideAlone) {
  previousRates(0.8f, 0.8f);
  serveStudy(threeBooks(), Value::List{}, learning(0.3, 0.3));
  launch();
  ASSERT_TRUE(tabs->blackBgView());
  EXPECT_EQ(tabs->zhunquelvGuideImageView()->imageName(), "guide_tip_accuracy1");
  EXPECT_EQ(study()->queuedGuideCount(), 0);
  int overlays = 0;
  for (const auto& v : tabs->view()->subviews()) overlays += v == tabs->blackBgView() ? 1 : 0;
  EXPECT_EQ(overlays, 1);
  // The dark area closes it, and nothing follows.
  ASSERT_TRUE(screen.tapAt(QPointF(5, ui::screenHeight() / 2)));
  EXPECT_FALSE(tabs->blackBgView());
  // Two seconds shows that nothing queued comes after it.
  screen.advance(2);
  EXPECT_FALSE(tabs->blackBgView());
}

// While another overlay is up, a drop guide waits in the tab's queue instead of replacing it.
TEST_F(StudyHeader, ADropGuideWaitsForTheOverlayBeforeIt) {
  serveStudy();
  launch();
  auto tab = study();
  // Another overlay is up (the result screen's guide on the discovery button).
  tabs->addSecondBgView();
  auto first = tabs->blackBgView();
  previousRates(0.8f, 0.5f);
  tab->getUserLearnInfo();
  screen.runPending();
  EXPECT_EQ(tabs->blackBgView(), first) << "not replaced";
  EXPECT_EQ(tab->queuedGuideCount(), 1);
  tabs->clearBlackBgView();  // closed by the tab controller itself
  // Once the earlier overlay is cleared, the queued guide shows within 0.6 seconds. Activity falls
  // from 0.8 into Low, so the tip is activity1, and its timer runs.
  screen.advance(0.6);
  ASSERT_TRUE(tabs->blackBgView());
  EXPECT_EQ(tabs->huoyueduGuideImageView()->imageName(), "guide_tip_activity1");
  EXPECT_EQ(tab->queuedGuideCount(), 0);
  ASSERT_TRUE(tabs->timer() && tabs->timer()->isValid());
}

// Activity falls from 0.8 to 0.3 while accuracy stays 0.5. Only the activity drop guide comes at
// launch.
TEST_F(StudyHeader, TheFirstTaskGuideAndADropGuideQueueAndTheSpotLeadsToTheRewardsTab) {
  previousRates(0.8f, 0.5f);
  // Several jobs with id 1, across both groups, still queue a single first-task guide. Queuing it
  // writes "0" to the "show" default.
  screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(Value{
      {"code", 0},
      {"jobgroups", Value::List{Value{{"jobs", Value::List{Value{{"id", 3}}, Value{{"id", 1}}, Value{{"id", 1}}}}},
                                Value{{"jobs", Value::List{Value{{"id", 1}}}}}}}});
  serveStudy(threeBooks(), Value::List{}, learning(0.3, 0.5));
  launch();
  auto tab = study();
  ASSERT_TRUE(tabs->blackBgView()) << "the activity drop";
  tab->getIdData();
  screen.runPending();
  EXPECT_EQ(tab->queuedGuideCount(), 1) << "one first-task guide for the two matching jobs";
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "0");

  // The drop guide closes through its spot; the first-task guide follows.
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  ASSERT_TRUE(tabs->blackBgView());
  EXPECT_EQ(tab->queuedGuideCount(), 0);
  const qreal t = ui::d(KMTabBarController::kSpotSide);
  EXPECT_NEAR(tabs->imageView()->diy_x(), ui::d(160), 1e-6);
  EXPECT_NEAR(tabs->imageView()->diy_y(), ui::screenHeight() - t, 1e-6);
  screen.snapshot("study-first-task-guide");

  // Tapping this spot selects tab 1, the rewards tab. A further guide then points at the claim
  // button, with its spot at y = d(350).
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  EXPECT_EQ(tabs->selectedIndex(), 1);
  // The selected tab's bar button is disabled.
  EXPECT_FALSE(tabs->barButton(1)->isEnabled()) << "the rewards tab is the selected one";
  ASSERT_TRUE(tabs->blackBgView()) << "the guide on the claim button";
  EXPECT_NEAR(tabs->imageView()->diy_y(), ui::d(350), 1e-6);
}

// The badge shows the remind "messages" plus the chat unread count, so 2 + 3 gives "5". Zero
// messages with no unread hides it, and so does a non-numeric "x". The rewards dot lights when
// jobRewards or messageBonus is non-zero.
TEST_F(StudyHeader, RedDotsAndTheMailboxBadgeFollowBothPolls) {
  struct Case {
    Value remind;
    int unread;
    bool badge;
    QString count;
    bool rewardsDot;
  };
  const Case cases[] = {
      {Value{{"messages", 2}, {"jobRewards", 0}, {"messageBonus", 0}, {"itip", 0}}, 3, true, "5", false},
      {Value{{"messages", 0}, {"jobRewards", 2}, {"messageBonus", 0}, {"itip", 0}}, 0, false, "", true},
      {Value{{"messages", "x"}, {"jobRewards", 0}, {"messageBonus", 1}, {"itip", 0}}, 0, false, "", true},
  };
  serveStudy();
  launch();
  auto tab = study();
  for (const Case& c : cases) {
    // Sets the unread chat count the badge adds to the remind messages.
    im->unread = c.unread;
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(c.remind);
    serveStudy();
    tab->getRedPointJsonData();
    tab->getTaskRedPointJsonData();
    screen.runPending();
    // The badge's visibility must match the case. Its title is checked only when it shows.
    EXPECT_EQ(!tab->xinNoBt()->isHidden(), c.badge);
    if (c.badge) EXPECT_EQ(tab->xinNoBt()->currentTitle(), c.count);
    EXPECT_EQ(tabs->redDot(1)->alpha(), c.rewardsDot ? 1.0 : 0.0);
  }

  // The discovery dot: off only when sign-in is off and no tip waits.
  struct Dot {
    Value active;
    Value itip;
    bool on;
  };
  // The discovery dot is lit when sign_enabled is 1 or the stored itip is not "0". It is off only
  // when both are off.
  const Dot dots[] = {{Value{{"points", 1}, {"sign_enabled", 0}}, Value("0"), false},
                      {Value{{"points", 1}, {"sign_enabled", 1}}, Value("0"), true},
                      {Value{{"points", 1}, {"sign_enabled", 0}}, Value("2"), true}};
  for (const Dot& d : dots) {
    UserInfo::shareUserInfo().setItip(d.itip);
    screen.http().clearRules();
    screen.http().onPath("GET", "/promos/active/").always().json(d.active);
    serveStudy();
    tab->getActiveInfo();
    screen.runPending();
    EXPECT_EQ(tabs->redDot(3)->alpha(), d.on ? 1.0 : 0.0);
  }
}

TEST_F(StudyHeader, TapsOpenThePersonalCentreTheExplanationsAndTheMailboxOnce) {
  serveStudy();
  launch();
  auto tab = study();
  // Views read afresh: the level plate and the stamina figures are rebuilt
  // by the loads of each appearance.
  struct Case {
    // Each view is fetched when tapped, because the level plate and stamina figures are rebuilt on
    // every return to the tab.
    std::function<std::shared_ptr<ui::View>()> view;
    const char* type;
  };
  // Each figure's icon and label open the same explanation type. Types "1" to "6" follow the
  // header from coins to the accuracy bar.
  const Case cases[] = {{[&] { return tab->jinbiImage(); }, "1"},    {[&] { return tab->jinbiLabel(); }, "1"},
                        {[&] { return tab->levelXBLabel(); }, "2"},    {[&] { return tab->meiliImage(); }, "3"},
                        {[&] { return tab->tiliImage(); }, "4"},     {[&] { return tab->tiliLabel(); }, "4"},
                        {[&] { return tab->huoyueduImage(); }, "5"}, {[&] { return tab->rightLvImage(); }, "6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(screen.tap(c.view()));
    screen.settle();
    auto page = screen.topAs<ShuoMingViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), c.type);
    // Returns to the tab with no animation before the next tap.
    stack(0)->popToRootViewControllerAnimated(false);
    screen.settle();
  }
  // A tap on the head view opens the personal centre.
  ASSERT_TRUE(screen.tap(tab->headView()));
  screen.settle();
  EXPECT_TRUE(screen.topAs<UserViewController>());
  stack(0)->popToRootViewControllerAnimated(false);
  screen.settle();

  // Two taps on the mailbox while its load is under way push one page.
  screen.http().clearRules();
  serveStudy();
  ASSERT_TRUE(screen.tap(tab->xinButton()));
  ASSERT_TRUE(screen.tap(tab->xinButton()));
  // A single request for two taps; respond then answers that one pending request.
  EXPECT_EQ(screen.http().count("GET", "/users/messages"), 1);
  ASSERT_TRUE(screen.http().respond("GET", "/users/messages", FakeHttp::Reply::json(Value::List{})));
  screen.settle();
  EXPECT_TRUE(screen.topAs<NoticeViewController>());
  // Exactly one notice page was pushed on top of the tab.
  EXPECT_EQ(stack(0)->viewControllers().size(), 2u);
}

}  // namespace
