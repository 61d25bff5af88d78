// Every reply of the friends and messages screens, mutated one at a time:
// no crash, no spinner left, no claim, card, count or mailbox page from a
// refused or broken reply, and a way off each screen. The screens that read
// only the messaging client (friend list, requests, request form, options,
// chat) run through the checks from the card that leads to them.
#include "ReplyChecks.h"
#include "SocialTestSupport.h"
#include "platform/core/Scheduler.h"
#include "social/AddFriendsViewController.h"
#include "social/ChatViewController.h"
#include "social/DetialInfoViewController.h"
#include "social/FriendViewController.h"
#include "social/FriendsInviteViewController.h"
#include "social/JoinBlackListViewController.h"
#include "social/MessageChuliViewController.h"
#include "social/MessagesViewController.h"
#include "social/MyFriendViewController.h"
#include "social/NoticeViewController.h"

#include <QDateTime>

namespace {

using namespace social_test;

class SocialReplies : public SocialScreens {
 protected:
  // Hands the fixture's own SetUp and TearDown to the checks as their prepare and cleanup steps,
  // so each scenario the checks replay starts from a rebuilt fixture rather than from what an
  // earlier run left behind.
  void hook(ReplyChecks& checks) {
    checks.prepare([this](ScreenDriver&) { SetUp(); }).cleanup([this](ScreenDriver&) { TearDown(); });
  }
  // Roots the navigation at a blank controller before pushing the pages, so even the first page
  // pushed has one beneath it and a back button to leave by; pushes are unanimated and settled
  // once at the end.
  static std::shared_ptr<ui::NavigationController> stackOf(ScreenDriver& s,
                                                           std::vector<std::shared_ptr<ui::ViewController>> pages) {
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    for (const auto& page : pages) nav->pushViewController(page, false);
    s.settle();
    return nav;
  }
  // wallTime is in seconds, so one hour is added before the scale to milliseconds: a wall time of
  // 1000 s gives 4600000 ms, formatted as local date and time.
  static QString inAnHour() {
    return QDateTime::fromMSecsSinceEpoch(qint64((platform::Scheduler::main().wallTime() + 3600) * 1000))
        .toString("yyyy-MM-dd HH:mm:ss");
  }
  // Closes an overlay still up (the coin animation, a share panel) with a
  // tap on it, then goes back.
  static ::testing::AssertionResult overlayThenBack(ScreenDriver& s, const std::shared_ptr<ui::ViewController>& page) {
    // Only the claim page has this overlay; the tap at (10, 300) is made only while blackView is
    // up, and the back tap follows either way.
    if (auto claim = std::dynamic_pointer_cast<MessageChuliViewController>(page); claim && claim->blackView()) {
      s.tapAt(QPointF(10, 300));
      s.settle();
    }
    auto r = ReplyChecks::tapBackButton(s, page);
    s.settle();
    return r;
  }
};

TEST_F(SocialReplies, TheMailboxItsPagesAndTheMarkBeforeOpening) {
  ReplyChecks checks(screen);
  checks.scenario([&checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    Value first = Value::List{};
    // Counts down from 40 to 11, thirty messages in all; only id 40 has status 0, which is the row
    // the markread reply below is served for.
    for (int id = 40; id > 10; --id)
      first.append(Value{{"id", id}, {"msg", "周报<br>继续加油"}, {"mtype", 0}, {"mtime", "2025-01-02 10:00:00"},
                         {"status", id == 40 ? 0 : 1}});
    s.http().onPath("GET", "/kemoraapi/v1/users/messages").json(first);
    s.http().onPath("GET", "/kemoraapi/v1/users/messages/more")
        .json(Value::List{Value{{"id", 9}, {"msg", "排行"}, {"mtype", 1}, {"mtime", "2025-01-01 10:00:00"}, {"status", 1}}});
    s.http().onPath("GET", "/kemoraapi/v1/users/messages/40/markread").json(Value{{"code", 0}, {"msg", "ok"}});
    auto box = std::make_shared<MessagesViewController>();
    stackOf(s, {box});
    // What follows on the mailbox (loading more, opening a row) is run after this checkpoint in
    // every replay.
    checks.checkpoint();
    // The footer is tapped only if the page shows one, after scrolling the table to its end so the
    // footer is on screen.
    if (box->footer()) {
      box->table()->setContentOffset(box->table()->maximumContentOffset());
      s.settle();
      s.tap(box->footer());
      s.settle();
    }
    // Scrolls back to the top so that row 0, message 40, is the one clickAction opens.
    box->table()->setContentOffset(QPointF());
    s.settle();
    box->clickAction(0);
    s.settle();
    // Whatever the mark's answer, the message opens (or the session ended).
    if (s.topAs<MessageChuliViewController>()) {
      s.topNavigationController()->popViewControllerAnimated(false);
      s.settle();
    }
    return box;
  });
  hook(checks);
  // Limits the mutated replies to these three paths, the first with the extra argument 1, and caps
  // depth at 2.
  checks.only("GET", "/kemoraapi/v1/users/messages", 1)
      .only("GET", "/kemoraapi/v1/users/messages/more")
      .only("GET", "/kemoraapi/v1/users/messages/40/markread")
      .maxDepth(2);
  checks.success("GET", "/kemoraapi/v1/users/messages", [](ScreenDriver& s) {
    auto box = s.topAs<MessagesViewController>();
    // A good first page must leave rows and a fully opaque panel, so a reply that fills the list
    // but leaves the panel faded still fails.
    return box && box->msgArray().size() > 0 && box->panel()->alpha() == 1.0;
  });
  checks.success("GET", "/kemoraapi/v1/users/messages/more", [](ScreenDriver& s) {
    auto box = s.topAs<MessagesViewController>();
    // Thirty messages from the first page plus the single one from the more reply make 31; a
    // refused more reply must leave the count at 30.
    return box && box->msgArray().size() == 31;
  });
  EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
}

TEST_F(SocialReplies, TheMessagePageAndItsClaim) {
  ReplyChecks checks(screen);
  checks.scenario([](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    const QString claim = api("/users/messages/9/rewards");
    s.http().onPath("GET", "/kemoraapi/v1/users/messages/9/rewards").json(Value{{"code", 0}, {"msg", "领取成功"}, {"detail", "50"}});
    auto page = std::make_shared<MessageChuliViewController>();
    page->setDict(Value{{"id", 9}, {"mtype", 1}, {"mtime", "2025-01-02 10:00:00"}, {"msg", "第一名<br/>奖励"},
                        {"aname", "领取金币"}, {"aurl", claim}, {"etime", inAnHour()}, {"status", 1}});
    stackOf(s, {page});
    s.tap(page->lingquBt());
    s.settle();
    return page;
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/users/messages/9/rewards", [](ScreenDriver& s) {
    auto page = s.topAs<MessageChuliViewController>();
    // A successful claim is judged by the overlay being up, which is why leaving this page needs
    // overlayThenBack.
    return page && page->blackView() != nullptr;
  }).code("code", false);
  checks.leaveBy(overlayThenBack);
  EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
}

TEST_F(SocialReplies, TheNoticesHeadRowBadge) {
  ReplyChecks checks(screen);
  checks.scenario([this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // A remind reply with messages 3 is what the badge should show for; the peer's chat text gives
    // the messaging client unread state alongside.
    s.http().onPath("GET", "/kemoraapi/v1/users/remind").json(Value{{"itip", 1}, {"messages", 3}, {"jobRewards", 0}});
    peer(kBob, "小明").sendText("你好");
    auto notices = std::make_shared<NoticeViewController>();
    // The head image size is set by hand before the page is shown, with one notice already in
    // kmArray.
    notices->setTitleImageW(ui::d(364.8));
    notices->setTitleImageH(ui::d(100));
    notices->setKmArray(Value::List{Value{{"id", 3}, {"msg", "欢迎"}, {"mtype", 0}, {"mtime", "2025-01-02 10:00:00"}}});
    stackOf(s, {notices});
    return notices;
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/users/remind", [](ScreenDriver& s) {
    auto notices = s.topAs<NoticeViewController>();
    // The badge must exist and be visible; needs marks the messages field as the one the reply
    // cannot lack.
    return notices && notices->meilNoBt() && !notices->meilNoBt()->isHidden();
  }).needs({"messages"});
  EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
}

TEST_F(SocialReplies, TheGoldMineItsInvitationAndItsClaim) {
  ReplyChecks checks(screen);
  checks.scenario([](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/promos/invit/info")
        .json(Value{{"shareTitle", "一起学"}, {"shareSummary", "来吧"}, {"shareLink", "http://promo.test/i/1"}, {"enable", 1}});
    s.http().onPath("GET", "/promos/invit/rewards").json(Value{{"code", 0}, {"msg", "30"}});
    auto mine = std::make_shared<FriendViewController>();
    // todayAdded 5 is the value the claim reply's msg is added to.
    mine->setDict(Value{{"invitees", Value::List{Value{{"gender", 0}, {"name", "小明"}, {"points", 300}}}},
                        {"todayAdded", 5},
                        {"currentBalance", 30},
                        {"historyTotal", 100},
                        {"currentInvitees", 1},
                        {"upperLimitInvitees", 20}});
    stackOf(s, {mine});
    s.tap(mine->lingquBt());
    s.settle();
    return mine;
  });
  hook(checks);
  checks.success("GET", "/promos/invit/rewards", [](ScreenDriver& s) {
    auto mine = s.topAs<FriendViewController>();
    // The claim reply's msg "30" plus todayAdded 5 gives the label "今日领取  35", so a reply whose
    // msg is missing or not a number must not change this label.
    return mine && mine->todayLingquLab()->text() == "今日领取  35";
  }).code("code", false).needs({"msg"});
  checks.success("GET", "/promos/invit/info", [](ScreenDriver& s) {
    auto mine = s.topAs<FriendViewController>();
    return mine && mine->inviteBt() && !mine->inviteBt()->isHidden();
  }).anyBody();
  EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
}

TEST_F(SocialReplies, TheCardAndThePagesItLeadsTo) {
  ReplyChecks checks(screen);
  checks.scenario([this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    befriend(kAmy, "阿美");
    // Served on every request to the path, as the card is fetched again when the form or the
    // options page is popped back to it.
    s.http().onPath("GET", "/kemoraapi/v1/users/im/friends/kmim10002").always()
        .json(Value{{"faccid", kBob}, {"nickname", "小明"}, {"gender", 0}, {"level", 12}, {"province", "浙江"},
                    {"city", "杭州"}, {"school", "实验小学"}, {"psign", "好好学习"}, {"avatar", "a/1.png"}});
    auto detail = std::make_shared<DetialInfoViewController>();
    detail->setIddd(kBob);
    detail->setMasterid("0");
    // The friend list sits below the card so that backing off the card lands on a page of this
    // area.
    auto nav = stackOf(s, {std::make_shared<MyFriendViewController>(), detail});
    // The request form and the options page, each and back.
    if (auto button = detail->faMessageBt()) {
      s.tap(button);
      s.settle();
      if (auto form = s.topAs<FriendsInviteViewController>()) {
        s.tap(form->sendButton());
        s.settle();
      }
    }
    if (detail->addBlackList() && !detail->addBlackList()->isHidden()) {
      tapOver(s, detail->addBlackList());
      s.settle();
      if (auto options = s.topAs<JoinBlackListViewController>()) {
        s.tap(options->blacklistSwitch());
        s.settle();
      }
    }
    // Returns to the card after the form or the options page, so every replay ends on the same
    // page.
    if (s.topViewController() != detail && s.topNavigationController()) {
      s.topNavigationController()->popToViewController(detail, false);
      s.settle();
    }
    return detail;
  });
  hook(checks);
  // Only the card reply is mutated, one level deep; the form and options pages read only the
  // messaging client.
  checks.only("GET", "/kemoraapi/v1/users/im/friends/kmim10002", 1).maxDepth(1);
  checks.success("GET", "/kemoraapi/v1/users/im/friends/kmim10002", [](ScreenDriver& s) {
    auto detail = s.topAs<DetialInfoViewController>();
    return detail && detail->card() != nullptr;
  });
  EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
}

TEST_F(SocialReplies, TheChatAndTheFriendListHaveAWayOff) {
  // No service reply: one run each, to see they can be left.
  for (int page = 0; page < 3; ++page) {
    ReplyChecks checks(screen);
    checks.scenario([this, page](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
      // Seeds a chat message and a friend request so each page has client data to draw before it
      // is left.
      peer(kBob, "小明").sendText("你好");
      peer(kAmy, "阿美").requestFriend("我是阿美");
      std::shared_ptr<ui::ViewController> shown;
      if (page == 0) {
        auto chat = std::make_shared<ChatViewController>();
        chat->setFaccid(kBob);
        shown = chat;
      } else if (page == 1) {
        shown = std::make_shared<MyFriendViewController>();
      } else {
        shown = std::make_shared<AddFriendsViewController>();
      }
      stackOf(s, {shown});
      return shown;
    });
    hook(checks);
    EXPECT_TRUE(checks.run()) << checks.findings().join('\n').toStdString();
  }
}

}  // namespace
