// The rewards screens against the stand-in over loopback HTTP, with the
// program's own HTTP client and the whole application: a new student's first
// run from the study tab's guide through the rewards tab's claim guide to the
// reward panel; then the demo student claims a task, reaches level 10 and
// claims the day's rank reward, signs in for the day, opens the rank board from the discovery tab's guide with
// its own guide and card, and pages the gold-coin ledger to its end.
// Snapshots of each step go to the screens folder.
#include "ShellRoad.h"
#include "account/RegViewController.h"
#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "profile/MyViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/MyGoldenViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankRewardViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "rewards/TaskRewardViewController.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/StudyViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

#include "QStringPrinting.h"

namespace {

using platform::Value;

class RewardsRoad : public ShellRoad {
 protected:
  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ASSERT_TRUE(startStandin("e2e-rewards-key-0123456789abcdef"));
  }
  // The demo student signed in on an earlier launch.
  void signInDemo() {
    const qint64 uid = server->api()->demoUid();
    auto& store = platform::UserDefaults::standard();
    // The token, account id and access token are written as an earlier launch would leave them;
    // accid is kmim followed by the uid, e.g. kmim42 for uid 42.
    store.setObject(world().newSessionToken(uid), "token");
    store.setObject(QString::number(uid), "uid");
    store.setObject("13800000000", "mobilenumber");
    store.setObject("kmim" + QString::number(uid), "accid");
    store.setObject(world().acctoken(uid), "acctoken");
    store.setObject("0", "show");
    store.synchronize();
    // Reset so that the shared UserInfo is rebuilt after these entries are stored.
    UserInfo::resetSharedForTesting();
  }
  std::shared_ptr<ui::Button> taskButton(TaskRewardViewController& page, int id) {
    const Value& groups = page.jobgroups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
      for (qsizetype r = 0; r < groups.at(g)["jobs"].size(); ++r) {
        if (groups.at(g)["jobs"].at(r)["id"].integerValue() != id) continue;
        // Each group takes two table sections, with its jobs in the odd one, so group g row r sits
        // at section 2g+1: group 1 row 3 is section 3, row 3.
        const ui::IndexPath ip{int(2 * g + 1), int(r)};
        // Scrolled into the middle so that a cell exists for the row before it is looked up.
        page.table()->scrollToRow(ip, ui::TableView::ScrollPosition::Middle, false);
        screen.runPending();
        auto cell = page.table()->cellForRow(ip);
        // Null when no cell is on hand or the action view is not a button; the null after the
        // loops means no task has that id.
        return cell ? std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(TaskRewardViewController::kAction))
                    : nullptr;
      }
    }
    return nullptr;
  }
};

TEST_F(RewardsRoad, ANewStudentsFirstRunEndsOnTheRewardPanel) {
  launch();
  auto study = root<StudyViewController>(0);

  // ---- Registration from the welcome pager ----
  ASSERT_NO_FATAL_FAILURE(registerFromPager("13933334444", "secret1"));

  // ---- The three profile pages and the zone splash ----
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("四年级"); }, "the grade page"));
  ASSERT_TRUE(tapCaption("初一"));
  screen.settle();
  ASSERT_TRUE(screen.tap(study->nextBt()));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("你眼中的自己"); }, "the self-evaluation page"));
  ASSERT_TRUE(tapCaption("棒棒の学星"));
  screen.settle();
  ASSERT_TRUE(screen.tap(study->nextBt()));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("你希望在知岛课堂认识"); }, "the last page"));
  // Tags 300 and 402 are taken as they stand; the waits after each tap (sexId becoming -1, then
  // the next button turning on) show that the choice was saved.
  ASSERT_TRUE(screen.tap(study->blueView()->viewWithTag(300)));
  ASSERT_TRUE(waitFor([&] { return study->sexId() == "-1"; }, "the gender save"));
  ASSERT_TRUE(screen.tap(study->blueView()->viewWithTag(402)));
  ASSERT_TRUE(waitFor([&] { return study->nextBt()->isUserInteractionEnabled(); }, "the friend-preference save"));
  screen.settle();
  ASSERT_TRUE(screen.tap(study->nextBt()));
  ASSERT_TRUE(waitFor([&] { return study->huanquLab() && !study->huanquLab()->text().isEmpty(); }, "the zone list"));
  screen.settle();
  // The zone splash's go button; after it, the first-task guide overlay is awaited on the tab
  // controller.
  ASSERT_TRUE(screen.tap(study->goButton()));

  // ---- The study tab's first-task guide leads into the rewards tab ----
  ASSERT_TRUE(waitFor([&] { return tabs->blackBgView() != nullptr; }, "the first-task guide"));
  quiet();
  screen.snapshot("e2e-rewards-first-task-guide");
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Rewards);
  auto rewards = root<RewardViewController>(1);
  ASSERT_TRUE(rewards);
  ASSERT_TRUE(waitFor([&] { return rewards->trvc()->jobgroups().size() > 0; }, "the task list"));
  quiet();
  ASSERT_TRUE(tabs->blackBgView()) << "the claim guide over the rewards tab";
  EXPECT_EQ(platform::UserDefaults::standard().string("rewardPoints"), "50");
  auto claim = taskButton(*rewards->trvc(), 1);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->currentImageName(), "lingqubt");
  // Passing nullptr converts the frame to window coordinates, so its centre can be tested against
  // the spotlight's frame.
  const QRectF button = claim->convertRectToView(claim->bounds(), nullptr);
  EXPECT_TRUE(tabs->imageView()->frame().contains(button.center())) << "the spotlight is over the claim button of task 1";
  EXPECT_TRUE(rewards->tasksDot()) << "something to claim on the tasks page";
  screen.snapshot("e2e-rewards-claim-guide");

  // ---- The spot's tap claims task 1 and shows what it paid ----
  const int before = world().points(world().studentByUsername("13933334444"));
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("可以换奖品哦"); }, "the reward panel"));
  EXPECT_TRUE(screen.isShowing("获得50"));
  EXPECT_EQ(world().points(world().studentByUsername("13933334444")), before + 50);
  screen.snapshot("e2e-rewards-reward-panel");
  ASSERT_TRUE(tapCaption("继续赚金币"));
  screen.settle();
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);

  // Back on the rewards tab, task 1 shows as claimed.
  ASSERT_TRUE(screen.tap(tabs->barButton(1)));
  // The button's image changes from lingqubt to lingqu once the task is claimed; the lookup is
  // retried while the list reloads.
  ASSERT_TRUE(waitFor([&] {
    auto b = taskButton(*rewards->trvc(), 1);
    return b && b->currentImageName() == "lingqu";
  }, "the claimed mark"));
  // Every image the screens named must have been found.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(RewardsRoad, TheDemoStudentClaimsSignsInVisitsTheBoardAndPagesTheLedger) {
  // The services' day at 10:00, when signing in is open and the day's rank
  // reward has been given (this road signs no request); the stand-in starts
  // again then, so that its sample world is made that day.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(platform::Scheduler::main().wallTime() * 1000));
  *serviceOffsetMs = now.msecsTo(QDateTime(now.date(), QTime(10, 0)));
  // The offset above is the gap from now to 10:00 of today's date: at 07:30 it is +9,000,000 ms
  // and at 14:00 it is −14,400,000 ms, so the services read 10:00 whatever the run's time.
  ASSERT_TRUE(startStandin("e2e-rewards-key-0123456789abcdef"));
  signInDemo();
  const qint64 uid = server->api()->demoUid();
  // These are the ledger rows the world holds before launch, the base for the final count.
  const int seeded = world().value("SELECT COUNT(*) FROM points_notes WHERE uid = ?", {uid}).toInt();
  launch();
  quiet();

  // ---- A task ----
  ASSERT_TRUE(screen.tap(tabs->barButton(1)));
  auto rewards = root<RewardViewController>(1);
  ASSERT_TRUE(waitFor([&] { return rewards->trvc()->jobgroups().size() >= 3; }, "the task list"));
  quiet();
  EXPECT_TRUE(rewards->tasksDot());
  // The rank dot stays off until the level is raised below.
  EXPECT_FALSE(rewards->rankDot()) << "a right answer short of level 10: no rank reward";
  screen.snapshot("e2e-rewards-tasks");
  auto claim = taskButton(*rewards->trvc(), 2);
  ASSERT_TRUE(claim);
  ASSERT_EQ(claim->currentImageName(), "lingqubt");
  int points = world().points(uid);
  ASSERT_TRUE(screen.tap(claim));
  ASSERT_TRUE(waitFor([&] { return world().points(uid) == points + 30; }, "the task claim"));
  ASSERT_TRUE(waitFor([&] {
    auto b = taskButton(*rewards->trvc(), 2);
    return b && b->currentImageName() == "lingqu";
  }, "the claimed task"));

  // ---- Today's rank reward, at level 10 (as after its first session) ----
  standin::World::Figures figures = world().figures(uid);
  // Experience is set straight in the world to expForLevel(10), which leaves the claim of today's
  // rank reward to the screens.
  figures.exp = standin::World::expForLevel(10);
  world().setFigures(uid, figures);
  ASSERT_TRUE(screen.tap(rewards->segmentButton(1)));
  ASSERT_TRUE(waitFor([&] { return rewards->rrvc()->scrollView() != nullptr; }, "the rank rewards"));
  quiet();
  EXPECT_TRUE(screen.isShowingPart("排行榜奖励"));
  screen.snapshot("e2e-rewards-rank-rewards");
  // The last button on screen that still shows the unclaimed image is taken as the rank reward's.
  std::shared_ptr<ui::Button> open;
  for (const auto& b : screen.all<ui::Button>())
    if (b->currentImageName() == "lingqubt") open = b;
  ASSERT_TRUE(open);
  points = world().points(uid);
  ASSERT_TRUE(screen.tap(open));
  ASSERT_TRUE(waitFor([&] { return open->currentImageName() == "lingqu"; }, "the rank reward claim"));
  // The amount actually given is read from the bonus table, and it must match the change in
  // points.
  const int given = world().value("SELECT bnum FROM rewards_bonus WHERE uid = ?", {uid}).toInt();
  EXPECT_GT(given, 0);
  EXPECT_EQ(world().points(uid), points + given);
  ASSERT_TRUE(waitFor([&] { return !rewards->rankDot(); }, "the rank dot to go"));

  // ---- The sign-in of the day ----
  ASSERT_TRUE(screen.tap(tabs->barButton(3)));
  screen.settle();
  auto find = root<FindViewController>(3);
  // An alpha above 0 means the sign-in dot is showing.
  ASSERT_TRUE(waitFor([&] { return find->qiandaoRedImage() && find->qiandaoRedImage()->alpha() > 0; }, "the sign-in dot"));
  screen.snapshot("e2e-rewards-discovery");
  ASSERT_TRUE(screen.tap(find->entryButton(FindViewController::kQiandao)));
  screen.settle();
  auto signIn = top<QianDaoViewController>(3);
  ASSERT_TRUE(signIn);
  ASSERT_TRUE(waitFor([&] { return signIn->resultArray().size() == 7; }, "the week"));
  quiet();
  // Today's slot follows those of the days of this week before today.
  int today = 0;
  while (today < 7 && signIn->resultArray().at(today)["status"].intValue() == 1) ++today;
  // today counts the leading slots with status 1: 1,1,0,0,0,0,0 gives 2, and a week already fully
  // signed fails here.
  ASSERT_LT(today, 7);
  auto slot = signIn->controlOfRow(today);
  ASSERT_TRUE(slot);
  ASSERT_EQ(slot->currentImageName(), "lingqubt");
  screen.snapshot("e2e-rewards-sign-in");
  points = world().points(uid);
  const int slotPoints = signIn->resultArray().at(today)["points"].intValue();
  ASSERT_GT(slotPoints, 0);
  ASSERT_TRUE(screen.tap(slot));
  ASSERT_TRUE(waitFor([&] { return world().points(uid) == points + slotPoints; }, "the sign-in"));
  ASSERT_TRUE(waitFor([&] { return signIn->controlOfRow(today)->currentImageName() == "lingqu"; }, "the signed mark"));
  // Tomorrow's slot, when it falls in this week, is hidden.
  if (today + 1 < 7) EXPECT_EQ(signIn->controlOfRow(today + 1)->isHidden(), true) << "tomorrow's slot";
  ASSERT_TRUE(screen.tap(signIn->leftButton()));
  screen.settle();

  // ---- The rank board from the discovery tab's guide (open from level 10 on) ----
  tabs->addThirdView();
  // addThirdView above puts the discovery guide up by hand, and tapping its spot opens the board.
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  screen.settle();
  auto board = top<RankViewController>(3);
  ASSERT_TRUE(board);
  ASSERT_TRUE(waitFor([&] { return board->guideLayer() != nullptr; }, "the board's guide"));
  // A student at level 10 is expected to get the WithUser layout.
  EXPECT_EQ(board->layout(), RankViewController::Layout::WithUser);
  EXPECT_TRUE(screen.isShowingPart("保持当前排名今日可获得"));
  screen.snapshot("e2e-rewards-board-guide");
  ASSERT_TRUE(screen.tap(board->spotView()));
  EXPECT_TRUE(screen.isShowing("小明"));
  EXPECT_TRUE(screen.isShowing("杭州市第一中学"));
  screen.snapshot("e2e-rewards-board-card");
  ASSERT_TRUE(screen.tap(board->popupViews().back()));
  ASSERT_TRUE(screen.tap(board->rightButton()));
  screen.settle();
  EXPECT_TRUE(screen.isShowing("每天5:00按排名发放金币"));
  screen.snapshot("e2e-rewards-board-rules");
  ASSERT_TRUE(screen.tap(board->popupViews().back()));
  ASSERT_TRUE(screen.tap(board->leftButton()));
  screen.settle();

  // ---- The ledger from the me tab, paged to its end ----
  ASSERT_TRUE(screen.tap(tabs->barButton(4)));
  screen.settle();
  auto me = root<MyViewController>(4);
  // The ledger entry is found by tag and must be a button.
  auto golden = std::dynamic_pointer_cast<ui::Button>(me->view()->viewWithTag(MyViewController::kGoldenTag));
  ASSERT_TRUE(golden);
  ASSERT_TRUE(screen.tap(golden));
  ASSERT_TRUE(waitFor([&] { return bool(top<MyGoldenViewController>(4)); }, "the ledger"));
  auto ledger = top<MyGoldenViewController>(4);
  ASSERT_TRUE(waitFor([&] { return !ledger->titleLab()->text().isEmpty(); }, "the balance"));
  EXPECT_EQ(ledger->titleLab()->text(), QString("%1金币").arg(world().points(uid)));
  // The first page holds 30 rows, and the sign-in, earned last, heads them.
  EXPECT_EQ(ledger->array().size(), 30);
  EXPECT_EQ(ledger->array().at(0)["name"].text(), "每日签到") << "the newest first";
  quiet();
  screen.snapshot("e2e-rewards-ledger");
  // At most four more pages are loaded: each round scrolls to the bottom and taps the label to
  // load the next, and it passes if rows were added or the end text shows.
  for (int page = 0; page < 4 && ledger->alertLab()->text() != "已经到底了~"; ++page) {
    ledger->table()->setContentOffset(QPointF(0, ledger->table()->maximumContentOffset().y()));
    screen.runPending();
    const auto before = ledger->array().size();
    ASSERT_TRUE(screen.tap(ledger->alertLab()));
    // The loading text going away marks the page's reply as handled.
    ASSERT_TRUE(waitFor([&] { return ledger->alertLab()->text() != "正在加载中..."; }, "a page"));
    EXPECT_TRUE(ledger->array().size() > before || ledger->alertLab()->text() == "已经到底了~");
  }
  EXPECT_EQ(ledger->alertLab()->text(), "已经到底了~");
  const int earned = 3;  // the task, the rank reward, the sign-in
  // The full ledger is the rows seeded before launch plus the three earned here, e.g. 95 seeded
  // gives 98.
  EXPECT_EQ(ledger->array().size(), seeded + earned);
  screen.snapshot("e2e-rewards-ledger-end");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

}  // namespace
