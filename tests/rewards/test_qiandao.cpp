// The daily sign-in: the week's records by state, the claim of the open slot
// (a second tap sends nothing), the refusal before 5:00, reused rows, and the
// week asked again after a sign-in.
#include "RewardsTestSupport.h"

#include "rewards/QianDaoViewController.h"

using namespace rewards_test;

namespace {

// Builds a week answer with one record per status. Points run 10, 15, 20 and so on, so the third
// slot is worth +20.
Value week(std::initializer_list<int> statuses) {
  Value::List out;
  int i = 0;
  for (int s : statuses) out.push_back(Value{{"points", 10 + 5 * i++}, {"status", s}});
  return Value(out);
}

class QianDao : public RewardsTest {
 protected:
  // Every week request gets the same answer, and the page is pushed onto the default stack.
  std::shared_ptr<QianDaoViewController> open(const Value& answer) {
    screen.http().onPath("GET", "/promos/sign/week").always().json(answer);
    page = push(std::make_shared<QianDaoViewController>());
    return page;
  }
  std::shared_ptr<QianDaoViewController> page;
};

TEST_F(QianDao, TheWeekShowsEachSlotByItsState) {
  // Status 1 is claimed and shows "lingqu". Status 2 is open and shows "lingqubt"; it is the only
  // tappable slot. Status 0 hides the control.
  open(week({1, 1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(screen.http().findLast("GET", "/sign/week")->header("Authorization"), "Token tok-1");
  for (int row = 0; row < 7; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(screen.isShowing(QString("第%1次签到").arg(row + 1)));
    auto control = page->controlOfRow(row);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->isHidden(), row >= 3);
    if (row < 2) EXPECT_EQ(control->currentImageName(), "lingqu");
    if (row == 2) EXPECT_EQ(control->currentImageName(), "lingqubt");
    EXPECT_EQ(control->isUserInteractionEnabled(), row == 2);
  }
  EXPECT_TRUE(screen.isShowing("+20"));
  EXPECT_TRUE(screen.isShowing("每周一5:00重新计算"));
  const qreal s = ui::screenWidth() / 750;
  // The table is 700*s high (350 when s = 0.5), and seven rows fill it exactly, so there is no
  // vertical scrolling.
  EXPECT_NEAR(page->table()->diy_height(), 700 * s, 1e-9);
  EXPECT_FALSE(page->table()->canScrollVertically()) << "seven rows fill the list exactly";
  screen.snapshot("rewards-sign-in");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(QianDao, SigningInMarksTheSlotAndAsksForTheWeekAgain) {
  open(week({1, 1, 2, 0, 0, 0, 0}));
  auto claim = page->controlOfRow(2);
  // Two taps must send only one signin1 request.
  ASSERT_TRUE(screen.tap(claim));
  ASSERT_TRUE(screen.tap(claim)) << "a second tap while it signs";
  EXPECT_EQ(screen.http().count("GET", "/sign/signin1"), 1);
  const int weeks = screen.http().count("GET", "/sign/week");
  // Dropping the fixed week answer leaves the re-asked week pending so it can be answered by hand
  // below, while answerPolls keeps background polls answered.
  screen.http().clearRules();
  answerPolls();
  ASSERT_TRUE(screen.http().respond("GET", "/sign/signin1", FakeHttp::Reply::json(Value{{"code", 0}})));
  screen.runPending();
  // After code 0 the slot is marked claimed and disabled before the new week arrives, and one more
  // week request has gone out.
  EXPECT_EQ(claim->currentImageName(), "lingqu");
  EXPECT_FALSE(claim->isUserInteractionEnabled());
  EXPECT_EQ(screen.http().count("GET", "/sign/week"), weeks + 1);
  // The week that comes back shows the truth.
  ASSERT_TRUE(screen.http().respond("GET", "/sign/week", FakeHttp::Reply::json(week({1, 1, 1, 0, 0, 0, 0}))));
  screen.runPending();
  EXPECT_EQ(page->controlOfRow(2)->currentImageName(), "lingqu");
}

TEST_F(QianDao, RefusalsAndReplies) {
  struct Case {
    const char* what;
    FakeHttp::Reply reply;
    bool marked;
    QString hint;
  };
  // Only a 409 with code 3 gives the before-5:00 hint. Other refusals, a non-zero code and a code
  // sent as text all leave the slot open with no hint. A 200 answer without any code counts as
  // success.
  const Case cases[] = {
      {"before 5:00", FakeHttp::Reply::withStatus(409, Value{{"code", 3}, {"msg", "x"}}), false,
       "太晚啦，该睡觉了！每天5:00开始签到哦~"},
      {"another refusal", FakeHttp::Reply::withStatus(409, Value{{"code", 2}, {"msg", "今天已经签到过了"}}), false, QString()},
      {"a refusal without code", FakeHttp::Reply::withStatus(400, Value{{"msg", "x"}}), false, QString()},
      {"another code", FakeHttp::Reply::json(Value{{"code", 1}}), false, QString()},
      {"code as a text", FakeHttp::Reply::json(Value{{"code", "false"}}), false, QString()},
      {"no code", FakeHttp::Reply::json(Value{{"msg", "ok"}}), true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case relaunches, starting from fresh state and a fresh page whose first slot is open.
    relaunch();
    open(week({2, 0, 0}));
    screen.http().clearRules();
    answerPolls();
    ASSERT_TRUE(screen.tap(page->controlOfRow(0)));
    ASSERT_TRUE(screen.http().respond("GET", "/sign/signin1", c.reply));
    screen.runPending();
    EXPECT_EQ(page->controlOfRow(0)->currentImageName(), c.marked ? "lingqu" : "lingqubt");
    EXPECT_EQ(hintOn(*page), c.hint);
  }
}

TEST_F(QianDao, AReusedRowShowsOnlyItsOwnControl) {
  Value::List records;
  // Twenty records: row 0 is open, odd rows are claimed, and the remaining even rows carry status
  // 7, which has no known meaning.
  for (int i = 0; i < 20; ++i) records.push_back(Value{{"points", i}, {"status", i == 0 ? 2 : (i % 2 ? 1 : 7)}});
  open(Value(records));
  auto table = page->table();
  // Scrolling to the bottom makes the table reuse cells, so a control shown earlier must not carry
  // over into another row.
  table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
  screen.runPending();
  for (const auto& ip : table->indexPathsForVisibleRows()) {
    auto control = page->controlOfRow(ip.row);
    SCOPED_TRACE(ip.row);
    if (ip.row % 2) {
      EXPECT_FALSE(control->isHidden());
      EXPECT_EQ(control->currentImageName(), "lingqu");
    } else {
      EXPECT_TRUE(control->isHidden()) << "an unknown state shows no control";
    }
  }
}

TEST_F(QianDao, AWeekThatIsNoListShowsNoRowsAndAForbiddenOneSignsOut) {
  // An answer that is a map, not a list, gives zero rows, but the footer text still shows.
  open(Value{{"code", 0}, {"msg", "x"}});
  EXPECT_EQ(page->table()->numberOfRows(0), 0);
  EXPECT_TRUE(screen.isShowing("每周一5:00重新计算"));
  relaunch();
  // A 403 on the week request signs the user out, which clears the token.
  screen.http().onPath("GET", "/promos/sign/week").always().status(403, Value{{"detail", "x"}});
  push(std::make_shared<QianDaoViewController>());
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

}  // namespace
