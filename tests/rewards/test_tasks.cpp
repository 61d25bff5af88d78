// The tasks page: rows by status and "jtype", reward icons, groups without
// tasks, where "atype" leads, claims (granted, refused, without "code",
// twice), a group of more than ten tasks, "rewardPoints" of task 1, and the
// scroll to a group with something to claim.
#include "RewardsTestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "profile/UserViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "rewards/TaskRewardViewController.h"
#include "social/FriendViewController.h"
#include "study/HistoryViewController.h"

using namespace rewards_test;

namespace {

class Tasks : public RewardsTest {
 protected:
  // The list address. A rule on this path answers every reload of the list, and tests change what
  // later loads return by replacing it after clearRules.
  const char* jobsPath = "/kemoraapi/v1/users/jobs/v2";

  // Shows the rewards tab with the list answered by `list`.
  std::shared_ptr<TaskRewardViewController> show(const Value& list) {
    // The rule answers every request, so reloads the page makes itself (after a claim, or on
    // coming back to the tab) get the same list until the rule is replaced.
    screen.http().onPath("GET", jobsPath).always().json(list);
    EXPECT_TRUE(tapTab(1));
    screen.settle();
    // The task list sits inside the rewards controller at the root of tab 1. It is kept in the
    // fixture so the helpers below can reach its table.
    page = root<RewardViewController>(1)->trvc();
    return page;
  }
  // Returns null when the table has no cell for that row, for instance one scrolled out of view.
  // Callers therefore scroll first when the row may be off screen.
  std::shared_ptr<ui::TableViewCell> cell(int section, int row) { return page->table()->cellForRow(ui::IndexPath{section, row}); }
  // Finds the row's button by its tag inside the cell. A missing cell and a view of another type
  // both yield null, which the tests assert against.
  std::shared_ptr<ui::Button> action(int section, int row) {
    auto c = cell(section, row);
    return c ? std::dynamic_pointer_cast<ui::Button>(c->contentView()->viewWithTag(TaskRewardViewController::kAction)) : nullptr;
  }
  QString status(int section, int row) {
    auto c = cell(section, row);
    auto l = c ? std::dynamic_pointer_cast<ui::Label>(c->contentView()->viewWithTag(TaskRewardViewController::kStatus)) : nullptr;
    // Returns "?" rather than an empty string when no label is found. A missing label then never
    // passes for a row whose status text is meant to be empty.
    return l ? l->text() : QString("?");
  }
  int refreshes() const { return *refreshCount; }

  void SetUp() override {
    RewardsTest::SetUp();
    // Each "RefreashRedNumber" post bumps the counter. The counter pointer is the observer key,
    // and the closure holds its own copy of the shared pointer, so the count stays readable for
    // the whole test.
    platform::NotificationCenter::shared().addObserver("RefreashRedNumber", refreshCount,
                                                       [count = refreshCount](const Value&) { ++*count; });
  }

  std::shared_ptr<TaskRewardViewController> page;
  // Starts at 0 in every test because the fixture is built anew; the refused-claim test relies on
  // this when it expects exactly 0.
  std::shared_ptr<int> refreshCount = std::make_shared<int>(0);
};

// There is only one group, so its header is section 0 and its nine tasks are rows 0 to 8 of
// section 1.
TEST_F(Tasks, RowsShowTheirActionByStatusAndJtype) {
  show(jobList({group("新手任务", {task(1, "领取这个", 1), task(2, "已经领过", 2), task(3, "去完成", 0, 0, 8),
                                  task(4, "完成 3 次练习", 0, 1, 0, 20, 1, 3, 5), task(5, "排名进入前 10 名", 0, 1, 0, 100, 0, 37, 10),
                                  task(6, "还没开始", 0, 2), task(7, "没有上榜", 0, 3), task(8, "说不清", 0, 9),
                                  task(9, "状态奇怪", 5)})}));
  struct Row {
    int row;
    QString image;  // null: hidden
    QString status;
    bool taps;
  };
  // The expected look of each row. A null image means the button is hidden (alpha 0) and the
  // status label carries the text. Rows 1 and 8 share the claimed image although their inputs
  // differ, and no hidden row is tappable.
  const Row rows[] = {
      {0, "lingqubt", "", true},     {1, "lingqu", "", false},   {2, "quwancheng", "", true},
      {3, QString(), "3/5", false},  {4, QString(), "37", false}, {5, QString(), "未开始", false},
      {6, QString(), "未上榜", false}, {7, QString(), "未知", false}, {8, "lingqu", "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    auto b = action(1, r.row);
    ASSERT_TRUE(b);
    // QString() is null while "" is not, which lets the table tell a hidden button apart from one
    // shown with an empty status.
    if (r.image.isNull()) {
      EXPECT_EQ(b->alpha(), 0.0);
    } else {
      EXPECT_EQ(b->alpha(), 1.0);
      EXPECT_EQ(b->currentImageName(), r.image);
    }
    EXPECT_EQ(b->isUserInteractionEnabled(), r.taps);
    EXPECT_EQ(status(1, r.row), r.status);
  }
  // Layout is given on a 750-wide design grid scaled by s. On a 375-point screen s is 0.5, so the
  // button is expected at x = 159 + 42.5 + 36 = 237.5, y = (50 − 38) / 2 = 6, with size 57.5 by
  // 32.5.
  const qreal s = ui::screenWidth() / 750;
  auto header = cell(0, 0);
  ASSERT_TRUE(header);
  EXPECT_TRUE(screen.isShowing("新手任务"));
  EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(header->contentView()->viewWithTag(1000))->image().name(), "bg_2");
  auto b = action(1, 0);
  EXPECT_TRUE(near(b->frame(), QRectF(318 * s + 85 * s + 36, (100 * s - 76 * s) / 2, 115 * s, 65 * s)));
  auto st = cell(1, 0)->contentView()->viewWithTag(TaskRewardViewController::kStatus);
  // adjusted moves the left edge by −4, the right edge by +2, and both top and bottom by +3. The
  // status label is therefore 3 lower and 6 wider than the button, with the same height.
  EXPECT_TRUE(near(st->frame(), b->frame().adjusted(-4, 3, 2, 3)));
  EXPECT_EQ(cell(1, 0)->tag(), 10);
  screen.snapshot("rewards-tasks-rows");
}

TEST_F(Tasks, RewardIconsAndAmounts) {
  // Unknown reward types, whether another number (7) or text, fall back to the same icon as type
  // 0.
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(0)), "shuoming_jinbilogo");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(1)), "shuoming_jingyanshu");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(2)), "shuoming_tililogo");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(21)), "dadui");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(23)), "shijian");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value(7)), "shuoming_jinbilogo");
  EXPECT_EQ(TaskRewardViewController::rewardIconName(Value("x")), "shuoming_jinbilogo");
  // The amount of the single task shows as "+3". missingNames catches any icon name that had no
  // image behind it.
  show(jobList({group("任务", {task(1, "卡片", 0, 0, 0, 3, 21)})}));
  EXPECT_TRUE(screen.isShowing("+3"));
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(Tasks, GroupsWithoutTasksShowNothing) {
  // The list has two empty groups, one group with a task, one whose "jobs" is text, and one entry
  // that is not an object. Only the task group is drawn, as a header section plus a row section.
  show(jobList({group("空的一组", {}), group("也是空的", {}), group("有任务", {task(3, "做题", 0)}),
                Value{{"name", "不是列表"}, {"jobs", "x"}}, Value("不是一组")}));
  EXPECT_EQ(page->table()->numberOfSections(), 2);
  EXPECT_FALSE(screen.isShowing("空的一组"));
  EXPECT_FALSE(screen.isShowing("也是空的"));
  EXPECT_TRUE(screen.isShowing("有任务"));

  // A reply without groups says nothing new; groups that are all empty are
  // the new list, and the old rows with their buttons go.
  const Value nothingNew[] = {Value{{"code", 0}, {"jobgroups", Value::List{}}}, Value{{"code", 0}},
                              Value{{"code", 0}, {"jobgroups", Value::List{Value("不是一组")}}}};
  // Each reply is loaded over the two-section table, and the table must stay as it was.
  // answerPolls puts back the other answers that clearRules removed.
  for (const Value& reply : nothingNew) {
    screen.http().clearRules();
    answerPolls();
    screen.http().onPath("GET", jobsPath).always().json(reply);
    page->getJsonData();
    screen.settle();
    EXPECT_EQ(page->table()->numberOfSections(), 2) << reply.toJson().toStdString();
  }
  screen.http().clearRules();
  answerPolls();
  // Groups are present here but all empty, and that counts as a new list: every section goes,
  // header included.
  screen.http().onPath("GET", jobsPath).always().json(jobList({group("空的一组", {}), group("也是空的", {})}));
  page->getJsonData();
  screen.settle();
  EXPECT_EQ(page->table()->numberOfSections(), 0);
  EXPECT_FALSE(screen.isShowing("有任务"));
  EXPECT_FALSE(screen.isShowing("做题"));
}

TEST_F(Tasks, AnUnfinishedTaskLeadsWhereItIsDone) {
  Value::List jobs;
  // Ten tasks with atype 1 to 10, so row atype − 1 holds the task with that atype.
  for (int atype = 1; atype <= 10; ++atype) jobs.push_back(task(100 + atype, QString("去处 %1").arg(atype), 0, 0, atype));
  show(jobList({group("成长任务", jobs)}));
  // The atype 9 destination fetches this address, and answering it lets that case reach its page.
  screen.http().onPath("GET", "/promos/points/").always().json(Value{{"invitations", Value{{"invitees", Value::List{}}}}});
  struct Case {
    int atype;
    std::function<bool()> went;
  };
  // Wraps a check on the top controller of tab 1's stack into a no-argument test, so stack cases
  // and tab cases fit in one table.
  auto topIs = [this](auto probe) { return [this, probe] { return bool(probe(stack(1)->topViewController())); }; };
  // Atypes 3, 7 and 10 are expected to stay on the task list, 2 and 6 to switch tabs, and the rest
  // to push a page onto tab 1's stack.
  const Case cases[] = {
      {1, topIs([](auto vc) { return std::dynamic_pointer_cast<UserViewController>(vc); })},
      {2, [this] { return tabs->selectedIndex() == 0; }},
      {3, [this] { return stack(1)->viewControllers().size() == 1 && tabs->selectedIndex() == 1; }},
      {4, topIs([](auto vc) {
         auto board = std::dynamic_pointer_cast<RankViewController>(vc);
         return board && !board->ishaveAnimation();
       })},
      {5, topIs([](auto vc) { return std::dynamic_pointer_cast<QianDaoViewController>(vc); })},
      {6, [this] { return tabs->selectedIndex() == 2; }},
      {7, [this] { return stack(1)->viewControllers().size() == 1 && tabs->selectedIndex() == 1; }},
      {8, topIs([](auto vc) { return std::dynamic_pointer_cast<HistoryViewController>(vc); })},
      {9, [this] {
         auto mine = std::dynamic_pointer_cast<FriendViewController>(stack(1)->topViewController());
         // Expects exactly one request to the points address and the friend page opened with its
         // invitation title image.
         return countPath(screen.http(), "GET", "/promos/points/") == 1 && mine && mine->titleImageName() == "invate_title";
       }},
      {10, [this] { return stack(1)->viewControllers().size() == 1 && tabs->selectedIndex() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atype);
    // An earlier case may have switched tabs or pushed a page. Returning to tab 1 and popping to
    // root makes each tap start from the task list.
    if (tabs->selectedIndex() != 1) ASSERT_TRUE(tapTab(1));
    stack(1)->popToRootViewControllerAnimated(false);
    screen.settle();
    // Lower rows may have no cell until scrolled into view, and action would then return null.
    page->table()->scrollToRow(ui::IndexPath{1, c.atype - 1}, ui::TableView::ScrollPosition::Middle, false);
    screen.runPending();
    auto b = action(1, c.atype - 1);
    ASSERT_TRUE(b);
    ASSERT_TRUE(screen.tap(b));
    screen.runPending();
    EXPECT_TRUE(c.went());
    screen.settle();
  }
  // The fragment matches the claim address of any task, since every claim address ends in
  // "/rewards".
  EXPECT_EQ(screen.http().count("GET", "/rewards"), 0) << "no claim for unfinished tasks";
}

TEST_F(Tasks, AGrantedClaimShowsTheClaimedMarkAtOnceRefreshesTheDotsAndReloads) {
  // Both tasks are claimable. Their ids 2 and 3 make rows 0 and 1 claim /users/jobs/2/rewards and
  // /users/jobs/3/rewards.
  show(jobList({group("新手任务", {task(2, "完成第一次练习", 1, 0, 8, 30), task(3, "完成第二次练习", 1, 0, 8, 30)})}));
  // The reload after the claim answers with no groups: the claimed mark stays.
  screen.http().clearRules();
  answerPolls();
  screen.http().onPath("GET", jobsPath).always().json(Value{{"code", 0}, {"jobgroups", Value::List{}}});
  struct Case {
    const char* what;
    int row;
    Value reply;
  };
  const Case cases[] = {
      {"code 0", 0, Value{{"code", 0}, {"msg", "ok"}}},
      {"no code at all", 1, Value{{"msg", "领取成功"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counts are taken per case because both cases run in one test and the counts accumulate.
    const int lists = screen.http().count("GET", "/users/jobs/v2");
    const int dots = refreshes();
    // Row 0 maps to id 2 and row 1 to id 3.
    const QString claim = QString("/users/jobs/%1/rewards").arg(c.row + 2);
    ASSERT_TRUE(screen.tap(action(1, c.row)));
    // The claim is still unanswered, so this tap must not send another request.
    ASSERT_TRUE(screen.tap(action(1, c.row))) << "a second tap while the claim runs";
    EXPECT_EQ(screen.http().count("GET", claim), 1) << "one claim only";
    // respond answers the pending claim by hand, which lets the test look at the state between the
    // tap and the reply.
    ASSERT_TRUE(screen.http().respond("GET", claim, FakeHttp::Reply::json(c.reply)));
    screen.runPending();
    // A granted claim posts the red-dot refresh once and asks for the list once more.
    EXPECT_EQ(refreshes(), dots + 1);
    EXPECT_EQ(screen.http().count("GET", "/users/jobs/v2"), lists + 1);
    screen.settle();
    // The button switches to the claimed image and stops taking taps without waiting for a list
    // that says so.
    EXPECT_EQ(action(1, c.row)->currentImageName(), "lingqu");
    EXPECT_FALSE(action(1, c.row)->isUserInteractionEnabled());
  }
}

TEST_F(Tasks, ARefusedOrFailedClaimIsNoSuccess) {
  show(jobList({group("新手任务", {task(2, "完成第一次练习", 1, 0, 8, 30)})}));
  struct Case {
    const char* what;
    FakeHttp::Reply reply;
  };
  // Only code 0 or no code at all count as granted. False, null, any other code, a non-object body
  // and an HTML error page must all be treated as refused.
  const Case cases[] = {
      {"another code", FakeHttp::Reply::json(Value{{"code", 1}, {"msg", "任务还没有完成"}})},
      {"code as false", FakeHttp::Reply::json(Value{{"code", false}})},
      {"code as null", FakeHttp::Reply::json(Value{{"code", Value::null()}})},
      {"a list instead of an object", FakeHttp::Reply::json(Value::List{1, 2})},
      {"an error page", FakeHttp::Reply::text("<html>oops</html>", "text/html", 500)},
  };
  // Every case taps the same row, so a refused claim must leave the button tappable for the next
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int lists = screen.http().count("GET", "/users/jobs/v2");
    ASSERT_TRUE(screen.tap(action(1, 0)));
    ASSERT_TRUE(screen.http().respond("GET", "/users/jobs/2/rewards", c.reply));
    screen.runPending();
    // No case posts a refresh; the counter started at 0 in this test.
    EXPECT_EQ(refreshes(), 0);
    EXPECT_EQ(screen.http().count("GET", "/users/jobs/v2"), lists);
    screen.settle();
    EXPECT_EQ(action(1, 0)->currentImageName(), "lingqubt") << "the button keeps its look";
  }
}

TEST_F(Tasks, EveryTaskOfALongGroupClaimsItself) {
  Value::List first, second;
  // Twelve claimable tasks with ids 100 to 111, so row i of section 1 claims id 100 + i.
  for (int i = 0; i < 12; ++i) first.push_back(task(100 + i, QString("第%1个").arg(i + 1), 1));
  second.push_back(task(500, "另一组的第一个", 1));
  show(jobList({group("长长的一组", first), group("另一组", second)}));
  page->table()->scrollToRow(ui::IndexPath{1, 11}, ui::TableView::ScrollPosition::Middle, false);
  screen.runPending();
  // Row 11 must claim the group's own twelfth task, not the first task of the next group.
  ASSERT_TRUE(screen.tap(action(1, 11)));
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/111/rewards"), 1);
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/500/rewards"), 0);
  // Row 10 must too, so both rows past the tenth map into the same group.
  ASSERT_TRUE(screen.tap(action(1, 10)));
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/110/rewards"), 1);
}

TEST_F(Tasks, IdsArePercentEncodedInTheClaimAddress) {
  // The id is text containing slashes and dots, and it must stay a single path segment in the
  // claim address.
  show(jobList({group("组", {Value{{"id", "7/../../x"}, {"name", "怪id"}, {"status", 1}}})}));
  ASSERT_TRUE(screen.tap(action(1, 0)));
  const auto* claim = screen.http().find("GET", "/rewards");
  ASSERT_TRUE(claim);
  // Only the slashes become %2F; the dots stay as they are.
  EXPECT_TRUE(claim->url.endsWith("/users/jobs/7%2F..%2F..%2Fx/rewards")) << claim->url;
}

TEST_F(Tasks, RewardPointsIsTheAmountOfTaskOne) {
  auto& store = platform::UserDefaults::standard();
  // Task 1 is the second row of the first group, with amount 50. The rows around it carry 99 and
  // 20, so a last-drawn value would be wrong.
  show(jobList({group("新手任务", {task(3, "别的", 1, 0, 0, 99), task(1, "注册", 1, 0, 0, 50)}),
                group("每日任务", {task(11, "每日", 1, 0, 0, 20)})}));
  // The amount is stored as text.
  EXPECT_EQ(store.string("rewardPoints"), "50") << "not the last row drawn";
  // A list without task 1 leaves the stored amount alone.
  screen.http().clearRules();
  answerPolls();
  screen.http().onPath("GET", jobsPath).always().json(jobList({group("每日任务", {task(11, "每日", 1, 0, 0, 20)})}));
  page->getJsonData();
  screen.runPending();
  EXPECT_EQ(store.string("rewardPoints"), "50");
}

TEST_F(Tasks, AfterALoadTheListScrollsToTheOnlyLaterGroupWithSomethingToClaim) {
  // Builds eight tasks with consecutive ids starting at `from`, all with the same status.
  auto many = [](int from, int status) {
    Value::List jobs;
    for (int i = 0; i < 8; ++i) jobs.push_back(task(from + i, QString("任务%1").arg(from + i), status));
    return jobs;
  };
  // Only the second group has something to claim, and it comes after the first, so the list is
  // expected to scroll to it.
  show(jobList({group("第一组", many(10, 0)), group("第二组", many(30, 1))}));
  // Time is let pass before the offset is read.
  screen.advance(0.5);
  screen.settle();
  // Section 3 holds the second group's rows, because each group takes a header section and a row
  // section. The offset centres row 0 in the table: a centre at 900 in a 600-high table gives 600,
  // unless the maximum offset is smaller.
  const QRectF row = page->table()->rectForRow(ui::IndexPath{3, 0});
  const qreal middle = row.center().y() - page->table()->diy_height() / 2;
  EXPECT_NEAR(page->table()->contentOffset().y(), std::min(middle, page->table()->maximumContentOffset().y()), 0.5);

  // Three groups with something to claim only in the second: no scroll.
  relaunch();
  show(jobList({group("第一组", many(10, 0)), group("第二组", many(30, 1)), group("第三组", many(50, 1))}));
  screen.advance(0.5);
  screen.settle();
  // With two later groups to claim from there is no single target, and the list stays at the top.
  EXPECT_EQ(page->table()->contentOffset().y(), 0);
  // Coming back scrolls to the top again before the list arrives.
  page->table()->setContentOffset(QPointF(0, 100));
  ASSERT_TRUE(tapTab(0));
  ASSERT_TRUE(tapTab(1));
  screen.settle();
  EXPECT_EQ(page->table()->contentOffset().y(), 0);
}

TEST_F(Tasks, TheGoldMineTaskWaitsForItsRequestAndSignsOutWhenRefused) {
  show(jobList({group("组", {task(9, "邀请好友", 0, 0, 9)})}));
  ASSERT_TRUE(screen.tap(action(1, 0)));
  // The second tap comes while the first points request is running and must not send another.
  ASSERT_TRUE(screen.tap(action(1, 0)));
  EXPECT_EQ(countPath(screen.http(), "GET", "/promos/points/"), 1);
  ASSERT_TRUE(respondPath(screen.http(), "GET", "/promos/points/", FakeHttp::Reply::withStatus(403, Value{{"detail", "x"}})));
  screen.runPending();
  screen.settle();
  // A 403 on the points request clears the stored token, which signs the student out.
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

}  // namespace
