// The gold-coin ledger: the balance, the entries grouped by day (equal day
// keys only), amounts, paging to the end, a next page that is no list, and
// the top inset while the list scrolls.
#include "RewardsTestSupport.h"

#include "rewards/MyGoldenViewController.h"

using namespace rewards_test;

namespace {

// Builds one ledger entry in the form the service sends: id, a cdate timestamp, a name and signed
// points.
Value note(int id, const QString& cdate, const QString& name, int points) {
  return Value{{"id", id}, {"cdate", cdate}, {"name", name}, {"points", points}};
}

class Ledger : public RewardsTest {
 protected:
  // Serves the balance to every points request, seeds the page with the first entries and pushes
  // it onto tab 2's stack. The default balance is 1200.
  std::shared_ptr<MyGoldenViewController> open(const Value::List& first, const Value& balance = Value{{"points", 1200}}) {
    screen.http().onPath("GET", "/promos/points/point").always().json(balance);
    auto page = std::make_shared<MyGoldenViewController>();
    page->setArray(Value(first));
    ledger = push(page, 2);
    return ledger;
  }
  std::shared_ptr<MyGoldenViewController> ledger;
};

TEST_F(Ledger, TheBalanceAndTheEntriesByDay) {
  open({note(9, "2016-03-05 10:00:00", "每日签到", 20), note(8, "2016-03-05 09:00:00", "兑换：QQ币", -500),
        note(7, "2016-03-04 21:00:00", "宝箱奖励", 0), note(6, "2016-03-04 08:00:00", "x", 1)});
  EXPECT_EQ(ledger->titleLab()->text(), "1200金币");
  // Four entries give two days: entries with equal date keys share one section, and days keep the
  // order in which they first appear.
  EXPECT_EQ(ledger->sectionArray(), (QStringList{"2016-03-05", "2016-03-04"}));
  ASSERT_EQ(ledger->rowArray().size(), 2u);
  EXPECT_EQ(ledger->rowArray()[0].size(), 2u);
  // lastid is the id of the last entry, held as text.
  EXPECT_EQ(ledger->lastid(), "6");
  // Positive amounts get a plus sign, negative ones keep their minus sign, and zero shows bare.
  EXPECT_TRUE(screen.isShowing("+20"));
  EXPECT_TRUE(screen.isShowing("-500"));
  EXPECT_TRUE(screen.isShowing("0"));
  EXPECT_TRUE(screen.isShowing("+1"));
  EXPECT_TRUE(screen.isShowing("2016-03-05"));
  EXPECT_FALSE(ledger->navigationBarView()->superview()) << "the picture head replaces the bar";
  screen.snapshot("rewards-ledger");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
  ASSERT_TRUE(screen.tap(ledger->backButton()));
  screen.settle();
  EXPECT_EQ(stack(2)->viewControllers().size(), 1u);
}

TEST_F(Ledger, DaysAreEqualKeysNotSubstrings) {
  // The key is the text before the time, a date-only cdate is kept whole, and an entry without
  // cdate gets the unknown-date placeholder.
  EXPECT_EQ(MyGoldenViewController::dateKey(Value{{"cdate", "2016-03-05 10:00:00"}}), "2016-03-05");
  EXPECT_EQ(MyGoldenViewController::dateKey(Value{{"cdate", "2016-03-05"}}), "2016-03-05");
  EXPECT_EQ(MyGoldenViewController::dateKey(Value::Map{}), "未知日期");
  // "3-5" is inside "2016-3-5" and "2016-3-15": the days stay apart.
  open({note(5, "2016-3-15 10:00:00", "a", 1), note(4, "3-5 10:00:00", "b", 1), note(3, "2016-3-5 10:00:00", "c", 1),
        note(2, "2016-3-15 09:00:00", "d", 1), Value{{"id", 1}, {"name", "没有时间"}, {"points", 3}}});
  // Sections keep the order of first appearance; the entry without cdate comes last.
  EXPECT_EQ(ledger->sectionArray(), (QStringList{"2016-3-15", "3-5", "2016-3-5", "未知日期"}));
  size_t total = 0;
  for (const auto& rows : ledger->rowArray()) total += rows.size();
  EXPECT_EQ(total, 5u) << "every entry once";
  // Both 2016-3-15 entries share section 0 even though two other days lie between them in the
  // list.
  EXPECT_EQ(ledger->rowArray()[0].size(), 2u);
}

TEST_F(Ledger, TheFooterPagesToTheEnd) {
  Value::List first;
  // Ids run from 100 down to 71, in three days of ten: the 20th (ids 100 to 91), the 19th (90 to
  // 81) and the 18th (80 to 71).
  for (int i = 0; i < 30; ++i) first.push_back(note(100 - i, QString("2016-03-%1 10:00:00").arg(20 - i / 10), "签到", 10));
  open(first);
  auto footer = ledger->alertLab();
  EXPECT_EQ(footer->text(), "点击加载更多");
  // Scrolls to the bottom so the footer is on screen before it is tapped.
  ledger->table()->setContentOffset(QPointF(0, ledger->table()->maximumContentOffset().y()));
  screen.runPending();
  ASSERT_TRUE(screen.tap(footer));
  // While loading, the footer shows the loading text and ignores taps, so it cannot send a second
  // request.
  EXPECT_EQ(footer->text(), "正在加载中...");
  EXPECT_FALSE(footer->isUserInteractionEnabled());
  const auto* more = screen.http().findLast("GET", "/points/notes/more");
  ASSERT_TRUE(more);
  // lastid 71 is the last id of the first page, and n=30 is the page size.
  EXPECT_TRUE(more->url.endsWith("/promos/points/notes/more?lastid=71&n=30")) << more->url;
  EXPECT_EQ(more->headers.size(), 1) << "only the token";
  EXPECT_EQ(more->header("Authorization"), "Token tok-1");

  // A page whose first entries belong to the last day shown joins that day.
  ASSERT_TRUE(screen.http().respond("GET", "/points/notes/more",
                                    FakeHttp::Reply::json(Value::List{note(70, "2016-03-18 08:00:00", "宝箱", 5),
                                                                      note(69, "2016-03-17 08:00:00", "宝箱", 5)})));
  screen.runPending();
  EXPECT_EQ(footer->text(), "点击加载更多");
  EXPECT_EQ(ledger->lastid(), "69");
  // Id 70, dated the 18th, joins the third section (10 + 1 = 11 rows); id 69, dated the 17th,
  // opens a fourth section.
  EXPECT_EQ(ledger->sectionArray().size(), 4);
  EXPECT_EQ(ledger->rowArray()[2].size(), 11u);

  // A body that is not JSON: try again.
  ledger->loadMore();
  // A truncated body sent under a JSON content type puts the footer back to tap-to-load and
  // enabled again; a timeout does the same.
  ASSERT_TRUE(screen.http().respond("GET", "/points/notes/more", FakeHttp::Reply::text("{\"x\":", "application/json")));
  screen.runPending();
  EXPECT_EQ(footer->text(), "点击加载更多");
  EXPECT_TRUE(footer->isUserInteractionEnabled());
  ledger->loadMore();
  ASSERT_TRUE(screen.http().respond("GET", "/points/notes/more", FakeHttp::Reply::timedOut()));
  screen.runPending();
  EXPECT_EQ(footer->text(), "点击加载更多");

  // An empty page is the end.
  ledger->loadMore();
  // An empty list marks the end: the footer shows the end text and ignores taps, and a further
  // loadMore sends no request.
  ASSERT_TRUE(screen.http().respond("GET", "/points/notes/more", FakeHttp::Reply::json(Value::List{})));
  screen.runPending();
  EXPECT_EQ(footer->text(), "已经到底了~");
  EXPECT_FALSE(footer->isUserInteractionEnabled());
  const int pages = screen.http().count("GET", "/points/notes/more");
  ledger->loadMore();
  EXPECT_EQ(screen.http().count("GET", "/points/notes/more"), pages);
}

TEST_F(Ledger, TheTopInsetWhileTheListScrolls) {
  Value::List first;
  for (int i = 0; i < 30; ++i) first.push_back(note(100 - i, "2016-03-20 10:00:00", "签到", 10));
  open(first);
  auto table = ledger->table();
  // A scroll to 60 is expected to give a top inset of −40, and a scroll back to 20 restores 0.
  table->setContentOffset(QPointF(0, 60));
  EXPECT_EQ(table->contentInset().top, -40);
  // Pulled down past the top while the inset is -40: it stays -40.
  table->setContentOffset(QPointF(0, -10));
  EXPECT_EQ(table->contentOffset().y(), -10);
  EXPECT_EQ(table->contentInset().top, -40);
  table->setContentOffset(QPointF(0, 20));
  EXPECT_EQ(table->contentInset().top, 0);
}

TEST_F(Ledger, ABalanceThatIsNoFigureLeavesThePlateEmpty) {
  // A points value that is a list, not a number, leaves the title label empty.
  open({note(1, "2016-03-05 10:00:00", "x", 1)}, Value{{"points", Value::List{}}});
  EXPECT_TRUE(ledger->titleLab()->text().isEmpty());
}

}  // namespace
