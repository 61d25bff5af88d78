// Every rewards screen with its replies mutated one at a time (ReplyChecks):
// no crash, no spinner left, no success shown for a refusal, a way off.
#include "RewardsTestSupport.h"

#include "ReplyChecks.h"
#include "platform/core/NotificationCenter.h"
#include "rewards/DaShangViewController.h"
#include "rewards/DashangYulanViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/MyGoldenViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankRewardViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "rewards/TaskRewardViewController.h"

using namespace rewards_test;

namespace {

class RewardReplies : public TabShellTest {
 protected:
  // A signed-in student's application, with the promotions poll answered.
  void start(ScreenDriver& s, const Value& active = Value{{"code", 0}, {"sign_enabled", 1}, {"itip_enabled", 1}}) {
    // start() prepares the test web engine, a reset image loader and no share clients. It then
    // answers the promotions poll with active, stores a session, launches, and drains the startup
    // work.
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    net::ImageLoader::shared().reset();
    // A null share client is set for each of the three services.
    for (auto service : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(service, nullptr);
    // The default active reply has "code" 0 and both sign_enabled and itip_enabled set to 1.
    s.http().onPath("GET", "/promos/active/").always().json(active);
    storeSession();
    launch();
    s.runPending();
  }
  // hook() ties ReplyChecks to this fixture. prepare rebuilds the services before each run.
  // cleanup drops the delegate, the tabs, the IM client and the shared user info, so the next run
  // starts over.
  void hook(ReplyChecks& checks, int leaveTab = 0) {
    checks.prepare([this](ScreenDriver&) { setUpServices(); }).cleanup([this](ScreenDriver&) {
      delegate.reset();
      tabs.reset();
      services::IMClient::setShared(nullptr);
      UserInfo::resetSharedForTesting();
    });
    // A tab root is left by another tab's button; a pushed page by its back button.
    checks.leaveBy([this, leaveTab](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
      // A screen that is not the root of the selected tab's stack counts as pushed, so it leaves
      // by its back button.
      if (stack(tabs->selectedIndex())->rootViewController() != screen) return ReplyChecks::tapBackButton(s, screen);
      // leaveTab names the tab whose button is used to leave a tab root. If that tab is already
      // selected, tab 4 is used instead. For example, with leaveTab 1, tab 1 leaves by tab 4 and
      // tab 3 leaves by tab 1.
      return s.tap(tabs->barButton(tabs->selectedIndex() == leaveTab ? 4 : leaveTab));
    });
    // A refused session ends in the sign-in, never in a dead tab.
    checks.invariant("signed out means asked to sign in", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
      // The checks run this invariant on every mutated run: a missing token is allowed only while
      // the welcome pager shows.
      if (UserInfo::shareUserInfo().token().isNothing() && !welcomePagerShown(s))
        return ::testing::AssertionFailure() << "signed out, but nothing asks to sign in again";
      return ::testing::AssertionSuccess();
    });
  }
  // Returns the top controller of a tab's stack cast to T, or null when it is of another type.
  template <class T>
  std::shared_ptr<T> topOf(int tab) {
    return std::dynamic_pointer_cast<T>(stack(tab)->topViewController());
  }
};

TEST_F(RewardReplies, RewardTabTasksAndRankRewards) {
  // "RefreashRedNumber" posts counted, and their count once the task's claim
  // was answered (the rank reward's claim posts it too).
  auto refreshes = std::make_shared<int>(0);
  auto afterTaskClaim = std::make_shared<int>(0);
  ReplyChecks checks(screen);
  checks.scenario([this, refreshes, afterTaskClaim](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    *refreshes = 0;
    *afterTaskClaim = 0;
    platform::NotificationCenter::shared().addObserver("RefreashRedNumber", refreshes,
                                                       [refreshes](const Value&) { ++*refreshes; });
    // Only task 2's status changes between the two job lists.
    auto list = [](int status) {
      return jobList({group("新手任务", {task(1, "注册", 2, 0, 0, 50), task(2, "完成第一次练习", status, 0, 8, 30)}),
                      group("每日任务", {task(11, "完成3次练习", 0, 1, 8, 20, 1, 1, 3)})});
    };
    // The first jobs load gets status 1, and every later load gets status 2, so the reload after
    // the claim sees task 2 as changed.
    s.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").json(list(1));
    s.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(list(2));
    s.http().onPath("GET", "/kemoraapi/v1/users/jobs/2/rewards").json(Value{{"code", 0}, {"msg", "领取成功"}});
    s.http().onPath("GET", "/kemoraapi/v1/users/ranks/bonus").json(
        Value{{"tips", "每天5:00发奖励"},
              {"rankBonus", Value::List{Value{{"id", 7}, {"bonusDate", "2016-07-03"}, {"msg", "恭喜<br/>第3名"}, {"bnum", 20}, {"status", 0}}}},
              {"footNote", "年级越高奖励越多"}});
    s.http().onPath("GET", "/kemoraapi/v1/users/ranks/rewards").json(Value{{"code", 0}});
    start(s);
    tapTab(1);
    s.settle();
    auto tab = root<RewardViewController>(1);
    // Section 1, row 1 holds task 2, the first group's second task. The lookup is guarded because
    // a mutated reply may leave no such row.
    if (auto cell = tab->trvc()->table()->cellForRow(ui::IndexPath{1, 1}))
      s.tap(cell->contentView()->viewWithTag(TaskRewardViewController::kAction));
    s.runPending();
    *afterTaskClaim = *refreshes;
    s.tap(tab->segmentButton(1));
    s.settle();
    // 7 is the id of the only rank record.
    if (auto claim = tab->rrvc()->controlFor(7)) s.tap(claim);
    s.runPending();
    return tab;
  });
  hook(checks, 1);
  // Mutations are limited to these requests. Where a number follows, it picks out one of several
  // requests to the same path.
  checks.only("GET", "/kemoraapi/v1/users/jobs/v2", 1)
      .only("GET", "/kemoraapi/v1/users/jobs/v2", 2)
      .only("GET", "/kemoraapi/v1/users/jobs/2/rewards")
      .only("GET", "/kemoraapi/v1/users/ranks/bonus")
      .only("GET", "/kemoraapi/v1/users/ranks/rewards")
      .only("GET", "/kemoraapi/v1/users/remind", 3);
  // A claim counts once the service said "code" 0, or left "code" out: the
  // dots are asked again.
  checks.success("GET", "/kemoraapi/v1/users/jobs/2/rewards", [afterTaskClaim](ScreenDriver&) { return *afterTaskClaim > 0; })
      .code();
  // The rank claim counts as a success when record 7's control shows lingqu. Unlike the task
  // claim, a reply without "code" must not count here, as the rank page tests require.
  checks.success("GET", "/kemoraapi/v1/users/ranks/rewards", [this](ScreenDriver&) {
    auto claim = root<RewardViewController>(1)->rrvc()->controlFor(7);
    return claim && claim->currentImageName() == "lingqu";
  }).code("code", false);
  EXPECT_TRUE(checks.run());
}

TEST_F(RewardReplies, RankBoardWithItsGuideCardAndRules) {
  ReplyChecks checks(screen);
  checks.scenario([this, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // rankid must match one of the user entries for the guide to find the student's own row.
    s.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").json(
        Value{{"rankid", 52},
              {"bounsPoints", 20},
              {"ruleDesc", "按学分排名\n每天发奖励"},
              {"ruleDetail", "<p>规则</p>"},
              {"top", Value::List{entry(1, 1, "第一名"), entry(2, 2, "第二名")}},
              {"user", Value::List{entry(50, 20, "甲"), entry(51, 21, "乙"), entry(52, 22, "我"), entry(53, 23, "丁")}}});
    start(s);
    tapTab(3);
    s.settle();
    auto board = std::make_shared<RankViewController>();
    board->setIshaveAnimation(true);
    stack(3)->pushViewController(board, false);
    s.runPending();
    s.advance(1.0);
    checks.checkpoint();
    // Every step is guarded, because a mutated board reply may leave out the spot, the popups or
    // the table.
    if (board->spotView()) s.tap(board->spotView());
    if (!board->popupViews().empty()) s.tap(board->popupViews().back());
    s.tap(board->rightButton());
    s.settle();
    if (!board->popupViews().empty()) s.tap(board->popupViews().back());
    // A row is tapped only if section 2 exists and has rows.
    if (board->table() && board->table()->numberOfSections() > 2 && board->table()->numberOfRows(2) > 0)
      board->table()->tapRow(ui::IndexPath{2, 0});
    return board;
  });
  hook(checks, 3);
  checks.maxDepth(2);
  // The guide stands over the student's own row only.
  checks.success("GET", "/kemoraapi/v1/users/ranks/board", [this](ScreenDriver&) {
    auto board = topOf<RankViewController>(3);
    return board && board->guideLayer() != nullptr;
  }).needs({"rankid", "user"});
  EXPECT_TRUE(checks.run());
}

TEST_F(RewardReplies, DiscoveryEntriesAndTheirProbes) {
  ReplyChecks checks(screen);
  checks.scenario([this, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").json(Value{{"rankid", 1}, {"top", Value::List{entry(1, 1, "我")}}});
    s.http().onPath("GET", "/promos/points/").json(Value{{"code", 0}, {"invitations", Value{{"currentBalance", 5}}}});
    s.http().onPath("GET", "/promos/itips/entries").json(Value{{"itype", 6}, {"msg", "可以求打赏"}, {"ruleDesc", "<p>规则</p>"}});
    start(s);
    tapTab(3);
    s.settle();
    auto find = root<FindViewController>(3);
    // Each entry is opened in turn, and the stack is popped back to the discovery root in between.
    if (auto rank = find->entryButton(FindViewController::kRank)) s.tap(rank);
    s.settle();
    checks.checkpoint();
    stack(3)->popToRootViewControllerAnimated(false);
    s.settle();
    if (auto mine = find->entryButton(FindViewController::kGoldMine)) s.tap(mine);
    s.settle();
    stack(3)->popToRootViewControllerAnimated(false);
    s.settle();
    if (auto tips = find->entryButton(FindViewController::kDashang)) s.tap(tips);
    s.settle();
    return find;
  });
  hook(checks, 3);
  checks.only("GET", "/promos/active/").only("GET", "/promos/itips/entries").only("GET", "/promos/points/");
  // Only the first board request is mutated.
  checks.only("GET", "/kemoraapi/v1/users/ranks/board", 1);
  // The board counts as reached if a RankViewController is anywhere in tab 3's stack, not only on
  // top.
  checks.success("GET", "/kemoraapi/v1/users/ranks/board", [this](ScreenDriver&) {
    for (const auto& vc : stack(3)->viewControllers())
      if (std::dynamic_pointer_cast<RankViewController>(vc)) return true;
    return false;
  }).anyBody();
  checks.success("GET", "/promos/itips/entries", [this](ScreenDriver&) { return bool(topOf<DaShangViewController>(3)); });
  EXPECT_TRUE(checks.run());
}

TEST_F(RewardReplies, DailySignIn) {
  ReplyChecks checks(screen);
  checks.scenario([this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // Each week has seven days worth 10 to 16 points. The first two days have status 1, the third
    // has the given status, and the rest have 0.
    auto weekOf = [](int third) {
      Value::List out;
      for (int i = 0; i < 7; ++i) out.push_back(Value{{"points", 10 + i}, {"status", i < 2 ? 1 : (i == 2 ? third : 0)}});
      return Value(out);
    };
    // The week loads before the claim with day 3 at status 2, and after it with status 1.
    s.http().onPath("GET", "/promos/sign/week").json(weekOf(2));
    s.http().onPath("GET", "/promos/sign/week").json(weekOf(1));
    s.http().onPath("GET", "/promos/sign/signin1").json(Value{{"code", 0}, {"msg", "签到成功"}});
    start(s);
    tapTab(3);
    s.settle();
    auto page = std::make_shared<QianDaoViewController>();
    stack(3)->pushViewController(page, false);
    s.runPending();
    // Row 2 is day 3, the day being claimed.
    if (auto claim = page->controlOfRow(2)) s.tap(claim);
    s.runPending();
    return page;
  });
  hook(checks, 3);
  checks.only("GET", "/promos/sign/week", 1).only("GET", "/promos/sign/signin1");
  checks.success("GET", "/promos/sign/signin1", [this](ScreenDriver&) {
    auto page = topOf<QianDaoViewController>(3);
    auto claim = page ? page->controlOfRow(2) : nullptr;
    // Success means day 3's control is visible and shows lingqu.
    return claim && !claim->isHidden() && claim->currentImageName() == "lingqu";
  }).code("code", true);
  EXPECT_TRUE(checks.run());
}

TEST_F(RewardReplies, LedgerBalanceAndPages) {
  ReplyChecks checks(screen);
  checks.scenario([this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/points/point").json(Value{{"code", 0}, {"points", 1200}});
    // The first "more" page brings one record and the second brings an empty list, which ends the
    // paging.
    s.http().onPath("GET", "/promos/points/notes/more").json(
        Value::List{Value{{"id", 4}, {"cdate", "2016-03-04 10:00:00"}, {"name", "宝箱"}, {"points", 5}}});
    s.http().onPath("GET", "/promos/points/notes/more").json(Value::List{});
    start(s);
    tapTab(3);
    s.settle();
    auto ledger = std::make_shared<MyGoldenViewController>();
    // One record is seeded before the push, so loadMore() has a page to follow.
    ledger->setArray(Value::List{Value{{"id", 5}, {"cdate", "2016-03-05 10:00:00"}, {"name", "签到"}, {"points", 20}}});
    stack(3)->pushViewController(ledger, false);
    s.runPending();
    ledger->loadMore();
    s.runPending();
    ledger->loadMore();
    s.runPending();
    return ledger;
  });
  hook(checks, 3);
  checks.only("GET", "/promos/points/point").only("GET", "/promos/points/notes/more");
  checks.success("GET", "/promos/points/point", [this](ScreenDriver&) {
    auto ledger = topOf<MyGoldenViewController>(3);
    // The balance from the first request must reach the title as 1200金币.
    return ledger && ledger->titleLab()->text() == "1200金币";
  }).needs({"points"});
  EXPECT_TRUE(checks.run());
}

TEST_F(RewardReplies, TippingPreviewAndTheWeChatMessage) {
  ReplyChecks checks(screen);
  checks.scenario([this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/itips/info").json(Value{{"title", "请老妈打赏"},
                                                             {"wxcontent", "妈妈：请给我打赏"},
                                                             {"buttontext", "发给老妈"},
                                                             {"tooltip", "点击发送"},
                                                             {"footnote", "付款后到账"}});
    s.http().onPath("GET", "/promos/itips/shareinfo").json(Value{{"shareImage", ""},
                                                                  {"shareTitle", "请老妈给我打赏"},
                                                                  {"shareSummary", "我完成了目标"},
                                                                  {"shareLink", "http://web.example/tip"}});
    start(s);
    tapTab(3);
    s.settle();
    auto page = std::make_shared<DaShangViewController>();
    page->setDict(Value{{"itype", 6}, {"msg", "可以求打赏"}});
    stack(3)->pushViewController(page, false);
    s.settle();
    // The caption is the title from the info reply; tapping it opens the preview.
    tapCaption(s, "请老妈打赏");
    s.settle();
    if (auto preview = topOf<DashangYulanViewController>(3)) {
      s.tap(preview->sendButton());
      s.runPending();
      // Two rounds are drained: one for the share-info request and one for the message it
      // produces.
      s.runPending();
      return preview;
    }
    return page;
  });
  hook(checks, 3);
  checks.success("GET", "/promos/itips/info", [this](ScreenDriver&) { return bool(topOf<DashangYulanViewController>(3)); });
  // The share-info request succeeds when a message reaches the outbox. A reply without shareLink
  // is not expected to send one.
  checks.success("GET", "/promos/itips/shareinfo", [](ScreenDriver&) { return !outbox().isEmpty(); }).needs({"shareLink"});
  EXPECT_TRUE(checks.run());
}

}  // namespace
