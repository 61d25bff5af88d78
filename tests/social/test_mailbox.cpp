// The mailbox and the message page: rows by kind, the 24-hour time, unread
// dots by message id, paging to the end, the mark-read before opening (and
// what a failed mark does), the claim block's states, the claim address kept
// to the configured services, and the claim with its coin animation.
#include "SocialTestSupport.h"
#include "platform/core/Scheduler.h"
#include "social/MessageCellView.h"
#include "social/MessageChuliViewController.h"
#include "social/MessagesViewController.h"

#include <QDateTime>

namespace {

using namespace social_test;

// A mailbox entry with a fixed afternoon time, so the rows can check that the hour keeps its
// 24-hour form; mtype picks the kind and status the read state.
Value message(int id, int mtype = 0, int status = 0, const QString& msg = QStringLiteral("你好")) {
  return Value{{"id", id}, {"msg", msg}, {"mtype", mtype}, {"mtime", "2015-03-08 14:05:00"}, {"status", status}};
}

// Builds count messages with ids counting down from from, so page(100, 30) holds ids 100 to 71.
Value page(int from, int count) {
  Value list = Value::List{};
  for (int i = 0; i < count; ++i) list.append(message(from - i));
  return list;
}

// The time of the test clock, moved by `seconds`, as a mailbox time.
QString clockTime(double seconds) {
  // The wall time is in seconds, so it is scaled to milliseconds for QDateTime, then formatted
  // like the server's times; claim end times use it relative to the test clock.
  return QDateTime::fromMSecsSinceEpoch(qint64((platform::Scheduler::main().wallTime() + seconds) * 1000))
      .toString("yyyy-MM-dd HH:mm:ss");
}

class Mailbox : public SocialScreens {
 protected:
  // The always() rule answers every later fetch of the first page with the same list, including
  // the reload when the mailbox is shown again.
  std::shared_ptr<MessagesViewController> open(const Value& first) {
    screen.http().onPath("GET", "/kemoraapi/v1/users/messages").always().json(first);
    auto box = std::make_shared<MessagesViewController>();
    stack({box});
    return box;
  }
  // Returns null when the row has no cell yet, so callers can assert on it instead of crashing.
  std::shared_ptr<MessageCellView> rowView(MessagesViewController& box, int row) {
    auto cell = box.table()->cellForRow(ui::IndexPath::forRow(row, 0));
    if (!cell) return nullptr;
    return std::static_pointer_cast<MessageCellView>(cell->contentView()->viewWithTag(MessagesViewController::kCellView));
  }
  ::testing::AssertionResult tapRow(MessagesViewController& box, int row) {
    auto cell = box.table()->cellForRow(ui::IndexPath::forRow(row, 0));
    if (!cell) return ::testing::AssertionFailure() << "no row " << row;
    return screen.tap(cell->contentView()->viewWithTag(MessagesViewController::kRowButton));
  }
};

TEST_F(Mailbox, RowsShowTheKindTheBodyOnOneLineTheTimeOnTheTwentyFourHourClockAndUnreadDots) {
  // mtype 0, 1 and 5 map to three kinds; status 0 is unread and gets the dot, while statuses 1 and
  // 2 do not.
  Value first = Value::List{message(9, 0, 0, "恭喜<br>获奖<br/>了"), message(8, 1, 1), message(7, 5, 2)};
  auto box = open(first);
  EXPECT_EQ(box->panel()->alpha(), 1.0);
  struct Row {
    const char* name;
    const char* icon;
    bool dot;
  } rows[] = {{"系统消息", "icon_system", true}, {"排行榜奖励", "icon_rank", false}, {"鲜花消息", "icon_hua", false}};
  for (int r = 0; r < 3; ++r) {
    auto view = rowView(*box, r);
    ASSERT_TRUE(view) << r;
    EXPECT_EQ(view->nameLab()->text(), rows[r].name);
    EXPECT_EQ(view->logo()->imageName(), rows[r].icon);
    EXPECT_EQ(view->timeLab()->text(), "03月08日 14:05") << "afternoon hours stay afternoon hours";
    EXPECT_EQ(view->redImage()->alpha(), rows[r].dot ? 1.0 : 0.0) << r;
  }
  // Both the plain and self-closing line breaks become single spaces so the row body stays on one
  // line.
  EXPECT_EQ(rowView(*box, 0)->contentLab()->text(), "恭喜 获奖 了");
  // With only three messages the footer still offers more.
  EXPECT_EQ(box->footer()->text(), "点击加载更多");
  screen.snapshot("social-mailbox");
}

// An empty first page hides the panel by alpha and shows the welcome text instead.
TEST_F(Mailbox, AnEmptyFirstPageWelcomesWithoutThePanel) {
  auto box = open(Value::List{});
  EXPECT_EQ(box->panel()->alpha(), 0.0);
  EXPECT_TRUE(screen.isShowing("欢迎来到知岛课堂"));
  screen.snapshot("social-mailbox-empty");
}

// The first page holds ids 100 to 71, so the next request asks for lastid 71 and n 30 and adds ids
// 70 to 41, for 60 in all.
TEST_F(Mailbox, PagesFollowTheLastIdUntilAnEmptyPageEndsTheList) {
  auto box = open(page(100, 30));
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/more").json(page(70, 30));
  box->table()->setContentOffset(box->table()->maximumContentOffset());
  screen.settle();
  ASSERT_TRUE(screen.tap(box->footer()));
  screen.runPending();
  EXPECT_EQ(screen.http().last().queryItem("lastid"), "71");
  EXPECT_EQ(screen.http().last().queryItem("n"), "30");
  EXPECT_EQ(box->msgArray().size(), 60);
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/more").json(Value::List{});
  box->table()->setContentOffset(box->table()->maximumContentOffset());
  screen.settle();
  ASSERT_TRUE(screen.tap(box->footer()));
  screen.runPending();
  // The empty page that follows was asked for with the 60th message's id, then it switches the
  // footer to the end text.
  EXPECT_EQ(screen.http().last().queryItem("lastid"), "41") << "the id of the 60th message";
  EXPECT_EQ(box->footer()->text(), "已经到底了~");
  // Once the end is reached, calling loadMore directly must send no further request.
  const int sent = screen.http().count("GET", "/users/messages/more");
  box->loadMore();
  EXPECT_EQ(screen.http().count("GET", "/users/messages/more"), sent);
}

// The second message has status 1, so tapping it opens the page without a mark request.
TEST_F(Mailbox, AReadMessageOpensAtOnceAndAnUnreadOneIsMarkedFirst) {
  auto box = open(Value::List{message(9, 0, 0), message(8, 0, 1)});
  ASSERT_TRUE(tapRow(*box, 1));
  screen.settle();
  EXPECT_EQ(screen.http().count("GET", "/markread"), 0);
  ASSERT_TRUE(screen.topAs<MessageChuliViewController>());
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();

  // The mark reply is delayed so the second tap lands while it is still open.
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/markread").after(0.5).json(Value{{"code", 0}});
  ASSERT_TRUE(tapRow(*box, 0));
  ASSERT_TRUE(tapRow(*box, 0)) << "a second tap while the mark runs";
  screen.settle();
  // Only one mark is sent, with stype 0, and the page opened carries message 9.
  EXPECT_EQ(screen.http().count("GET", "/markread"), 1);
  EXPECT_EQ(screen.http().last().queryItem("stype"), "0");
  auto page = screen.topAs<MessageChuliViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->dict()["id"].integerValue(), 9);
  EXPECT_EQ(screen.topNavigationController()->viewControllers().size(), 3u) << "opened once";

  // Back in the mailbox, a page fetched before the mark reached the server
  // (still unread, now second) shows the marked message without its dot,
  // and the message now standing where it stood keeps its own.
  screen.http().clearRules();
  // Replaces the first-page reply with one where message 9 is still unread on the server and a new
  // message 10 stands above it.
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages").always().json(Value::List{message(10), message(9)});
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  // Dots are kept by message id, not by row: id 10 keeps its dot in row 0 and id 9, now in row 1,
  // stays read.
  EXPECT_EQ(rowView(*box, 0)->redImage()->alpha(), 1.0);
  EXPECT_EQ(rowView(*box, 1)->redImage()->alpha(), 0.0);
}

// A refusal by code, a server error and an unreachable server all still open the message with the
// same hint; only a 403 signs the user out and opens nothing.
TEST_F(Mailbox, AMarkThatFailsSaysSoAndStillOpensTheMessageButARefusedSessionSignsOut) {
  const struct {
    FakeHttp::Reply reply;
    bool opens;
  } cases[] = {
      {FakeHttp::Reply::json(Value{{"code", 1}, {"msg", "失败"}}), true},
      {FakeHttp::Reply::withStatus(500, Value{{"detail", "oops"}}), true},
      {FakeHttp::Reply::unreachable(), true},
      {FakeHttp::Reply::withStatus(403, Value{{"detail", "forbidden"}}), false},
  };
  for (const auto& c : cases) {
    // Each case starts from a restarted screen and a fresh fixture, so no page or sign-out carries
    // over.
    screen.restart();
    SetUp();
    auto box = open(Value::List{message(9, 0, 0)});
    screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/markread").reply(c.reply);
    ASSERT_TRUE(tapRow(*box, 0));
    screen.runPending();
    auto page = screen.topAs<MessageChuliViewController>();
    EXPECT_EQ(page != nullptr, c.opens);
    if (page) {
      EXPECT_EQ(hintOn(*page), "消息未能标为已读，请稍后再试");
      EXPECT_FALSE(signedOut());
    } else {
      EXPECT_TRUE(signedOut());
    }
  }
}

// ---- The message page ----

class MessagePage : public SocialScreens {
 protected:
  // Sets the dict before pushing, so the page builds from the message on first layout.
  std::shared_ptr<MessageChuliViewController> show(const Value& m) {
    auto page = std::make_shared<MessageChuliViewController>();
    page->setDict(m);
    stack({page});
    return page;
  }
  // An open claim: mtype 1, a claim caption and address, an end time one hour after the test clock
  // and status 1.
  Value claimable(const QString& aurl = api("/users/messages/9/claim")) {
    return Value{{"id", 9},          {"mtype", 1},        {"mtime", "2015-03-08 14:05:00"}, {"msg", "第一名<br/>奖励"},
                 {"aname", "领取金币"}, {"aurl", aurl}, {"etime", clockTime(3600)},        {"status", 1}};
  }
};

// The message page turns line breaks into real newlines, unlike the mailbox rows, and a claim
// message gets a taller body than a plain one.
TEST_F(MessagePage, TheTitleTimeAndBodyFollowTheMessage) {
  auto page = show(claimable());
  EXPECT_TRUE(screen.isShowing("排行榜奖励"));
  EXPECT_EQ(page->timeLabel()->text(), "03月08日 14:05");
  EXPECT_EQ(page->bodyLabel()->text(), "第一名\n奖励");
  EXPECT_NEAR(page->bodyLabel()->diy_height(), ui::d(270), 0.01);
  screen.snapshot("social-message-claim");

  screen.restart();
  SetUp();
  // A plain message with no claim caption: the breaks become spaces here and the body is shorter.
  auto plain = show(Value{{"mtype", 0}, {"msg", "欢迎<br>回来"}, {"mtime", "2015-03-08 09:05:00"}});
  EXPECT_TRUE(screen.isShowing("系统通知"));
  EXPECT_EQ(plain->bodyLabel()->text(), "欢迎 回来");
  EXPECT_NEAR(plain->bodyLabel()->diy_height(), ui::d(200), 0.01);
  EXPECT_FALSE(plain->lingquBt()) << "no aname, no claim block";
}

// The claim is active only with status 1, an end time strictly after now and an absolute address
// whose scheme, host and port match the configured services; each case also taps the button and
// expects a request only when it is active.
TEST_F(MessagePage, TheClaimBlockIsActiveOnlyForAnOpenClaimAtAnAddressOfTheServices) {
  const QString web = platform::Settings::current().webHost;
  struct Case {
    const char* what;
    Value change;  // keys to set on the claimable message
    bool active;
  } cases[] = {
      {"open", Value::Map{}, true},
      {"on the web service", Value{{"aurl", web + "/promos/claim/9"}}, true},
      {"claimed", Value{{"status", 2}}, false},
      {"expired", Value{{"etime", clockTime(-60)}}, false},
      {"ends this second", Value{{"etime", clockTime(0)}}, false},
      {"no end", Value{{"etime", "soon"}}, false},
      {"no address", Value{{"aurl", ""}}, false},
      {"another host", Value{{"aurl", "http://evil.example/kemoraapi/v1/users/messages/9/claim"}}, false},
      {"another port", Value{{"aurl", "http://127.0.0.1:9999/kemoraapi/v1/claim"}}, false},
      {"another scheme", Value{{"aurl", "ftp://127.0.0.1:8080/claim"}}, false},
      {"a relative address", Value{{"aurl", "/kemoraapi/v1/claim"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.restart();
    SetUp();
    Value m = claimable();
    // Overrides only the keys the case names, leaving the rest of the open claim as it is.
    for (const QString& key : c.change.keys()) m.set(key, c.change[key]);
    auto page = show(m);
    ASSERT_TRUE(page->lingquBt());
    EXPECT_EQ(page->isActive(), c.active);
    EXPECT_EQ(page->lingquBt()->currentBackgroundImageName(), c.active ? "ling" : "linghui");
    EXPECT_EQ(page->coinImage()->imageName(), c.active ? "jinbi_icon" : "jinbi_icon_gray");
    EXPECT_EQ(page->lingquLabel()->isHidden(), !c.active);
    EXPECT_EQ(page->lingquLabelGray()->isHidden(), c.active);
    screen.tap(page->lingquBt());
    screen.runPending();
    EXPECT_EQ(screen.http().count("GET", "claim"), c.active ? 1 : 0) << "the token never goes elsewhere";
    // Only the expired case is saved as a snapshot.
    if (!c.active && QString(c.what) == "expired") screen.snapshot("social-message-spent");
  }
}

// A successful claim turns the button inactive and shows the coin overlay with the amount taken
// from the reply's detail, prefixed with "+".
TEST_F(MessagePage, ASuccessfulClaimPlaysTheCoinsOnceAndARefusalShowsItsDetail) {
  auto page = show(claimable());
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/claim").after(0.5).json(Value{{"code", 0}, {"detail", "50"}});
  ASSERT_TRUE(screen.tap(page->lingquBt()));
  // While the delayed claim runs, a second tap must be refused.
  EXPECT_FALSE(screen.tap(page->lingquBt())) << "a second tap while the claim runs";
  screen.advance(0.5);
  EXPECT_EQ(screen.http().count("GET", "claim"), 1);
  EXPECT_FALSE(page->isActive());
  ASSERT_TRUE(page->blackView());
  // A tap soon after the reply does not dismiss the overlay yet, while a tap after settling does.
  screen.advance(0.35);
  tapOver(screen, page->blackView());
  EXPECT_TRUE(page->blackView()) << "the overlay waits for the labels to slide in";
  screen.settle();
  EXPECT_TRUE(screen.isShowing("金币"));
  ASSERT_TRUE(page->amountLabel());
  EXPECT_EQ(page->amountLabel()->text(), "+50");
  screen.snapshot("social-message-coins");
  ASSERT_TRUE(tapOver(screen, page->blackView()));
  screen.settle();
  EXPECT_FALSE(page->blackView());
  // After the overlay closes, the inactive button sends nothing more.
  screen.tap(page->lingquBt());
  screen.runPending();
  EXPECT_EQ(screen.http().count("GET", "claim"), 1) << "claimed once";

  screen.restart();
  SetUp();
  auto refused = show(claimable());
  // Code 3 is a refusal: the detail is shown as the hint, the claim stays active and no overlay
  // appears.
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/claim").json(Value{{"code", 3}, {"detail", "已经领过了"}});
  ASSERT_TRUE(screen.tap(refused->lingquBt()));
  screen.runPending();
  EXPECT_EQ(hintOn(*refused), "已经领过了");
  EXPECT_TRUE(refused->isActive());
  EXPECT_FALSE(refused->blackView());
}

TEST_F(MessagePage, AFailedClaimShowsTheBodysDetailAndARefusedSessionSignsOut) {
  auto page = show(claimable());
  // A 409 status shows the body's detail and leaves the button active and tappable for another
  // try.
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/claim").status(409, Value{{"detail", "活动已结束"}});
  ASSERT_TRUE(screen.tap(page->lingquBt()));
  screen.runPending();
  EXPECT_EQ(hintOn(*page), "活动已结束");
  EXPECT_TRUE(page->isActive());
  EXPECT_TRUE(page->lingquBt()->isUserInteractionEnabled()) << "another try";
  // Advances the clock before the second tap, then a 403 reply signs the user out.
  screen.advance(3);
  screen.http().onPath("GET", "/kemoraapi/v1/users/messages/9/claim").status(403, Value{{"detail", "x"}});
  ASSERT_TRUE(screen.tap(page->lingquBt()));
  screen.runPending();
  EXPECT_TRUE(signedOut());
}

}  // namespace
