// The exercise history: the first page, the footer that loads twenty more
// until an empty page ends the list, the rows (badge, date and 24-hour time,
// stars), the review a row opens, and the failures on the way.
#include "ResultsTestSupport.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "study/HistoryViewController.h"
#include "study/LookResultViewController.h"

using namespace results_test;

namespace {

// Builds one history record with the four fields the rows read.
Value record(long long id, long long unitid, const QString& time, const Value& achv) {
  return Value::Map{{"id", id}, {"unitid", unitid}, {"createTime", time}, {"achv", achv}};
}

// Builds `count` records with ids falling from `firstId`. `unitid` alternates 0 and 1, the hour
// runs 10 to 19, and `achv` cycles 0 to 3. For example, `page(100, 20)` holds ids 100 down to 81.
Value page(long long firstId, int count) {
  Value list = Value::List{};
  for (int i = 0; i < count; ++i)
    list.append(record(firstId - i, i % 2, QString("2015-06-01 1%1:30:00").arg(i % 10), Value(i % 4)));
  return list;
}

class History : public ResultsScreens {
 protected:
  // Registers the first-page reply, then opens the screen so its load finds it.
  std::shared_ptr<HistoryViewController> open(const Value& firstPage) {
    screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").json(firstPage);
    return openPending();
  }
  // Pushes the history over a root so the screen has somewhere to go back to. `runPending` lets
  // the first-page request go out and be answered.
  std::shared_ptr<HistoryViewController> openPending() {
    auto root = std::make_shared<ui::ViewController>();
    auto nav = screen.showInNavigation(root);
    auto history = std::make_shared<HistoryViewController>();
    nav->pushViewController(history, false);
    screen.runPending();
    return history;
  }
  std::shared_ptr<ui::TableViewCell> cell(HistoryViewController& h, int row) {
    // Layout runs first so the table has built the cell asked for.
    h.table()->layoutIfNeeded();
    return h.table()->cellForRow(ui::IndexPath::forRow(row, 0));
  }
  // Scrolls the list to its end, where the footer is.
  std::shared_ptr<ui::Label> footer(HistoryViewController& h) {
    h.table()->layoutIfNeeded();
    // Scrolling to the largest offset brings the footer on screen so a tap can reach it.
    h.table()->setContentOffset(h.table()->maximumContentOffset());
    h.table()->layoutIfNeeded();
    return h.alertLab();
  }
  QString text(const std::shared_ptr<ui::TableViewCell>& c, int tag) {
    auto label = std::dynamic_pointer_cast<ui::Label>(c->contentView()->viewWithTag(tag));
    return label ? label->text() : QString("<none>");
  }
};

// Records of unit 0, 31 and 5 are expected to show one badge for 0 and another for both 31 and 5.
// An `achv` of 4 and of -1 both show `my_history_item_3`, and a createTime that does not parse
// leaves date and time empty.
TEST_F(History, LoadsTheFirstPageWithTheTokenAloneAndShowsEachRecord) {
  auto h = open(Value::List{record(9, 0, "2015-06-01 15:30:00", 2), record(8, 31, "2015-12-24 08:05:09", 4),
                            record(7, 5, "not a time", -1)});
  ASSERT_EQ(screen.http().count(), 1);
  const auto& get = screen.http().at(0);
  EXPECT_EQ(get.url, api("/users/dmes/history"));
  // Only the Authorization header is sent on the first page.
  EXPECT_EQ(get.headers.keys(), QStringList{"Authorization"});
  EXPECT_EQ(get.header("Authorization"), QString("Token ") + kToken);
  EXPECT_TRUE(screen.isShowing("做题历史"));

  ASSERT_EQ(h->table()->numberOfRows(0), 3);
  const struct {
    const char* badge;
    const char* date;
    const char* time;
    const char* stars;
  } rows[] = {{"智", "06月01日", "15:30:00", "my_history_item_2"},
              {"自", "12月24日", "08:05:09", "my_history_item_3"},
              {"自", "", "", "my_history_item_3"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto c = cell(*h, i);
    ASSERT_TRUE(c);
    // Each cell's tag is expected to equal its row index.
    EXPECT_EQ(c->tag(), i);
    EXPECT_EQ(text(c, HistoryViewController::kBadge), rows[i].badge);
    EXPECT_EQ(text(c, HistoryViewController::kDate), rows[i].date);
    EXPECT_EQ(text(c, HistoryViewController::kTime), rows[i].time);
    auto stars = std::dynamic_pointer_cast<ui::ImageView>(c->contentView()->viewWithTag(HistoryViewController::kStars));
    EXPECT_EQ(stars->imageName(), rows[i].stars);
  }
  // The paging cursor is the id of the last record shown, here 7.
  EXPECT_EQ(h->lastId(), "7");
  // Fewer than twenty: the footer still offers more.
  EXPECT_EQ(h->alertLab()->text(), "点击加载更多");
  EXPECT_TRUE(h->alertLab()->isUserInteractionEnabled());
}

TEST_F(History, TheFooterPagesOnFromTheLastIdUntilAnEmptyPage) {
  // `page(100, 20)` ends at id 81, which becomes the `lastid` of the next request.
  auto h = open(page(100, 20));
  ASSERT_TRUE(screen.tap(footer(*h)));
  // While the page loads the footer takes no tap.
  EXPECT_FALSE(screen.tap(h->alertLab()));
  // A second tap while the page is loading is refused, so exactly one request goes out.
  EXPECT_EQ(screen.http().count("GET", "/history/more"), 1);
  const auto* more = screen.http().findLast("GET", "/history/more");
  ASSERT_TRUE(more);
  EXPECT_EQ(more->url, api("/users/dmes/history/more?lastid=81&n=20"));
  EXPECT_EQ(more->header("os"), "iOS");
  EXPECT_EQ(h->alertLab()->text(), "正在加载中...");
  EXPECT_FALSE(h->alertLab()->isUserInteractionEnabled());
  ASSERT_EQ(h->alertLab()->subviews().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(h->alertLab()->subviews()[0])->imageName(), "refreash");

  // `respond` delivers the held request. `page(80, 5)` adds ids 80 to 76, giving 25 rows with id
  // 80 at row 20, and moves the cursor to 76.
  ASSERT_TRUE(screen.http().respond("GET", "/history/more", FakeHttp::Reply::json(page(80, 5))));
  EXPECT_EQ(h->table()->numberOfRows(0), 25);
  EXPECT_EQ(h->historyArray().at(20)["id"].text(), "80");
  EXPECT_EQ(h->lastId(), "76");
  EXPECT_EQ(h->alertLab()->text(), "点击加载更多");
  EXPECT_TRUE(h->alertLab()->subviews().empty());

  // A failed page leaves the list and offers the same page again.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history/more").status(500);
  ASSERT_TRUE(screen.tap(footer(*h)));
  screen.runPending();
  EXPECT_EQ(h->alertLab()->text(), "点击加载更多");
  EXPECT_EQ(h->table()->numberOfRows(0), 25);

  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history/more").json(Value::List{});
  ASSERT_TRUE(screen.tap(footer(*h)));
  screen.runPending();
  // The cursor is still 76 because the failed page did not advance it.
  EXPECT_EQ(screen.http().findLast("GET", "/history/more")->queryItem("lastid"), "76");
  EXPECT_EQ(h->alertLab()->text(), "已经到底了~");
  EXPECT_FALSE(h->alertLab()->isUserInteractionEnabled());
  EXPECT_FALSE(screen.tap(h->alertLab()));
  // Three page requests in all: the answered one, the 500, and the empty page. The tap on the
  // ended footer sends nothing.
  EXPECT_EQ(screen.http().count("GET", "/history/more"), 3);
}

TEST_F(History, AnEmptyFirstPageEndsTheListAtOnce) {
  auto h = open(Value::List{});
  EXPECT_EQ(h->table()->numberOfRows(0), 0);
  EXPECT_EQ(h->alertLab()->text(), "已经到底了~");
  EXPECT_FALSE(h->alertLab()->isUserInteractionEnabled());
}

// Four kinds of failed first page: a 500, no connection, a map where a list is expected, and an
// HTML body. After each one, the footer asks for the first page again, not `/history/more`.
TEST_F(History, AfterAFailedFirstPageTheFooterAsksForTheFirstPageAgain) {
  const FakeHttp::Reply failures[] = {FakeHttp::Reply::withStatus(500), FakeHttp::Reply::unreachable(),
                                      FakeHttp::Reply::json(Value::Map{{"msg", "x"}}),
                                      FakeHttp::Reply::text("<html/>", "text/html")};
  for (const auto& failure : failures) {
    // A fresh driver and session per case keep one failure's rules and requests out of the next.
    screen.restart();
    prepare();
    screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").reply(failure);
    auto h = openPending();
    EXPECT_EQ(h->alertLab()->text(), "点击加载更多");
    EXPECT_EQ(h->table()->numberOfRows(0), 0);
    screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").json(page(10, 2));
    ASSERT_TRUE(screen.tap(footer(*h)));
    screen.runPending();
    EXPECT_EQ(screen.http().count("GET", "/users/dmes/history"), 2);
    EXPECT_EQ(screen.http().count("GET", "/history/more"), 0);
    EXPECT_EQ(h->table()->numberOfRows(0), 2);
    // The retried `page(10, 2)` holds ids 10 and 9, so the cursor becomes 9.
    EXPECT_EQ(h->lastId(), "9");
  }
}

TEST_F(History, ARefusedSessionSignsTheStudentOut) {
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").status(403);
  auto h = openPending();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

// Two quick taps on a row send a single segments request. The second tap comes while the first is
// still unanswered.
TEST_F(History, ARowOpensTheReviewOfItsSessionOnce) {
  auto h = open(page(50, 3));
  auto c = cell(*h, 1);
  auto button = c->contentView()->viewWithTag(HistoryViewController::kRowButton);
  ASSERT_TRUE(screen.tap(button));
  ASSERT_TRUE(screen.tap(button));
  ASSERT_EQ(screen.http().count("GET", "/segments"), 1);
  const auto* get = screen.http().find("GET", "/segments");
  // Row 1 of `page(50, 3)` holds id 49, which is also kept as the screen's `dmeid`.
  EXPECT_EQ(get->url, api("/users/dmes/49/segments"));
  EXPECT_EQ(get->headers.keys(), QStringList{"Authorization"});
  EXPECT_EQ(h->dmeid(), "49");
  ASSERT_TRUE(screen.http().respond("GET", "/segments", FakeHttp::Reply::json(segmentsReply(2))));
  screen.settle();
  auto review = screen.topAs<LookResultViewController>();
  ASSERT_TRUE(review);
  // The review receives the segments reply unchanged.
  EXPECT_EQ(review->array(), segmentsReply(2));
}

TEST_F(History, ARowStaysWhenTheSessionHasNoReview) {
  auto h = open(page(50, 3));
  // A map with `msg` instead of a list is expected to keep the list on top and show the message as
  // a hint.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/50/segments").json(Value::Map{{"msg", "这次练习还没有结束"}});
  ASSERT_TRUE(screen.tap(cell(*h, 0)->contentView()->viewWithTag(HistoryViewController::kRowButton)));
  screen.runPending();
  EXPECT_EQ(screen.topViewController(), h);
  EXPECT_EQ(hintOn(*h), "这次练习还没有结束");
  // A refused session on the review signs the student out.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/50/segments").status(403);
  ASSERT_TRUE(screen.tap(cell(*h, 0)->contentView()->viewWithTag(HistoryViewController::kRowButton)));
  screen.runPending();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

TEST_F(History, BackPopsTheScreen) {
  auto h = open(page(50, 3));
  ASSERT_TRUE(screen.tap(h->leftButton()));
  screen.settle();
  EXPECT_NE(screen.topViewController(), h);
}

}  // namespace
