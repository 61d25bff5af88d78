// The notices page: the mailbox head row and its badge (refreshed on every
// return), the recent conversations with their badges, order and names, the
// footer, and the screens it opens.
#include "SocialTestSupport.h"
#include "social/ChatViewController.h"
#include "social/MessageCellView.h"
#include "social/MessagesViewController.h"
#include "social/MyFriendViewController.h"
#include "social/NoticeViewController.h"
#include "social/SocialViews.h"

#include <QRegularExpression>

namespace {

using namespace social_test;

// One mailbox entry of kind 1 whose body has a line break, used as the newest mail in the head
// row.
const Value kMail = Value::List{Value{{"id", 3}, {"msg", "恭喜<br>获奖"}, {"mtype", 1}, {"mtime", "2016-03-05 14:07:00"}}};

class Notices : public SocialScreens {
 protected:
  // Hands the first mail page to the notices page directly, so the page does not fetch it itself.
  std::shared_ptr<NoticeViewController> open(const Value& mail) {
    auto notices = std::make_shared<NoticeViewController>();
    notices->setTitleImageW(ui::d(364.8));
    notices->setTitleImageH(ui::d(100));
    notices->setKmArray(mail);
    stack({notices});
    return notices;
  }
  // Clears earlier rules, then serves the reminder with itip 2 and the given unread count, plus an
  // empty message list for the mailbox opened from the head row.
  void serveRemind(int unread) {
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value{{"itip", 2}, {"messages", unread}});
    screen.http().onPath("GET", "/kemoraapi/v1/users/messages").always().json(Value::List{});
  }
  // Null when the row has no cell, so row text falls back to an empty string.
  std::shared_ptr<ui::View> rowPart(NoticeViewController& notices, int row, int tag) {
    auto cell = notices.table()->cellForRow(ui::IndexPath::forRow(row, 0));
    return cell ? cell->contentView()->viewWithTag(tag) : nullptr;
  }
  QString rowText(NoticeViewController& notices, int row, int tag) {
    auto part = rowPart(notices, row, tag);
    return part ? ScreenDriver::textOf(*part) : QString();
  }
};

// The head row shows the newest mail's kind, body and time with its own dot hidden; the unread
// count goes on a separate badge, and the reminder's itip is stored on the shared user info.
TEST_F(Notices, TheHeadRowShowsTheNewestMailAndTheUnreadCountOnEveryReturn) {
  serveRemind(3);
  auto notices = open(kMail);
  auto head = notices->headCell();
  EXPECT_EQ(head->nameLab()->text(), "排行榜奖励");
  EXPECT_EQ(head->contentLab()->text(), "恭喜 获奖");
  EXPECT_EQ(head->timeLab()->text(), "03月05日 14:07");
  EXPECT_EQ(head->redImage()->alpha(), 0.0);
  EXPECT_EQ(screen.http().last().queryItem("g"), "g1");
  EXPECT_FALSE(screen.http().last().queryItem("ver").isEmpty());
  ASSERT_TRUE(notices->meilNoBt());
  EXPECT_FALSE(notices->meilNoBt()->isHidden());
  EXPECT_EQ(notices->meilNoBt()->currentTitle(), "3");
  EXPECT_EQ(UserInfo::shareUserInfo().itip().text(), "2");

  // Read in the mailbox: back here, the badge follows.
  serveRemind(0);
  ASSERT_TRUE(screen.tap(notices->headView()->subviewsOfType<ui::Button>().front()));
  screen.settle();
  ASSERT_TRUE(screen.topAs<MessagesViewController>());
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_TRUE(notices->meilNoBt()->isHidden());
  // One reminder on opening and one on the return.
  EXPECT_EQ(screen.http().count("GET", "/users/remind"), 2);
}

// With no mail the head row shows placeholder text and icon, creates no badge and sends no
// reminder.
TEST_F(Notices, NoMailWelcomesWithoutABadgeOrARequest) {
  serveRemind(3);
  auto notices = open(Value::List{});
  EXPECT_EQ(notices->headCell()->nameLab()->text(), "暂无系统消息");
  EXPECT_EQ(notices->headCell()->contentLab()->text(), "欢迎来到知岛课堂~");
  EXPECT_EQ(notices->headCell()->logo()->imageName(), "icon_system");
  EXPECT_FALSE(notices->meilNoBt());
  EXPECT_EQ(screen.http().count("GET", "/users/remind"), 0);
}

// A 500 on the reminder hides the badge without signing out.
TEST_F(Notices, AFailedReminderLeavesNoBadge) {
  screen.http().onPath("GET", "/kemoraapi/v1/users/remind").status(500);
  auto notices = open(kMail);
  EXPECT_TRUE(notices->meilNoBt()->isHidden());
  EXPECT_FALSE(signedOut());
}

TEST_F(Notices, ConversationsNewestFirstWithTheirBadgesNamesAndTimes) {
  serveRemind(0);
  struct Peer {
    QString account;
    QString nickname;
    int unread;
  } peers[] = {{kBob, "小明", 5}, {kAmy, "", 100}, {"kmim10004", "阿强", 99}, {"kmim10005", "安安", 0}};
  for (const Peer& p : peers) {
    if (!p.nickname.isEmpty()) peer(p.account, p.nickname);
    // Each peer sends at least one message, so the read peer still has a conversation, and the
    // clock moves 60 seconds between peers so later peers are newer.
    for (int i = 0; i < std::max(1, p.unread); ++i) im->peer(p.account).sendText(QStringLiteral("消息%1").arg(i));
    if (p.unread == 0) im->markAllMessagesRead(p.account);
    screen.advance(60);
  }
  im->sendText(kMe, "给自己", {});  // a conversation with oneself is not listed
  screen.runPending();
  auto notices = open(Value::List{});
  ASSERT_EQ(notices->shownSessions().size(), 4);
  // Newest first, so the peers appear in reverse order of sending.
  const QStringList order{"kmim10005", "kmim10004", kAmy, kBob};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(notices->shownSessions().at(r).peer, order.at(r));
  const struct {
    const char* name;
    const char* badge;  // null: hidden
  } shows[] = {{"安安", nullptr}, {"阿强", "99"}, {"没有名字", "99+"}, {"小明", "5"}};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rowText(*notices, r, NoticeViewController::kName), shows[r].name);
    auto badge = std::static_pointer_cast<ui::Button>(rowPart(*notices, r, NoticeViewController::kBadge));
    EXPECT_EQ(badge->isHidden(), shows[r].badge == nullptr);
    if (shows[r].badge) EXPECT_EQ(badge->currentTitle(), shows[r].badge);
  }
  auto unknown = std::static_pointer_cast<ui::ImageView>(rowPart(*notices, 2, NoticeViewController::kAvatar));
  EXPECT_EQ(unknown->imageName(), "female_icon") << "no user record yet";
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(rowPart(*notices, 3, NoticeViewController::kAvatar))->imageName(),
            "male_icon");
  // Bob sent five messages numbered from 0, so his last one is "消息4".
  EXPECT_EQ(rowText(*notices, 3, NoticeViewController::kLastMessage), "消息4");
  EXPECT_EQ(rowText(*notices, 3, NoticeViewController::kTime),
            SocialViews::chatTime(notices->shownSessions().at(3).lastMessage.timestamp));
  // The time is shown as two-digit month/day and hours:minutes.
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d \\d\\d:\\d\\d$")
                  .match(rowText(*notices, 3, NoticeViewController::kTime))
                  .hasMatch());
  screen.snapshot("social-notices");
}

TEST_F(Notices, EqualTimesKeepTheClientsOrder) {
  services::IMRecentSession a, b, c;
  a.peer = "a";
  b.peer = "b";
  c.peer = "c";
  a.lastMessage.timestamp = 100;
  b.lastMessage.timestamp = 200;
  c.lastMessage.timestamp = 100;
  // Sessions are sorted newest first, and a and c, tied at 100, must keep their input order after
  // b.
  const auto sorted = NoticeViewController::sort({a, b, c});
  EXPECT_EQ(sorted.at(0).peer, "b");
  EXPECT_EQ(sorted.at(1).peer, "a");
  EXPECT_EQ(sorted.at(2).peer, "c");
}

// Two messages from Bob give an unread count of 2; opening the chat reads them all, so the badge
// hides on return.
TEST_F(Notices, AConversationOpensItsChatReadAndANewMessageShowsWhileThePageIsOpen) {
  serveRemind(0);
  peer(kBob, "小明").sendText("在吗");
  im->peer(kBob).sendText("一起做题吧");
  auto notices = open(Value::List{});
  ASSERT_EQ(notices->shownSessions().size(), 1);
  EXPECT_EQ(notices->shownSessions().at(0).unreadCount, 2);
  ASSERT_TRUE(screen.tap(rowPart(*notices, 0, NoticeViewController::kRowButton)));
  screen.settle();
  auto chat = screen.topAs<ChatViewController>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->faccid(), kBob);
  EXPECT_EQ(im->totalUnreadCount(), 0);
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_TRUE(rowPart(*notices, 0, NoticeViewController::kBadge)->isHidden());

  // A message arriving while the page is open adds a new row at the top with a badge of 1.
  peer(kAmy, "小美").sendText("你好呀");
  screen.runPending();
  ASSERT_EQ(notices->shownSessions().size(), 2) << "listed as it arrives";
  EXPECT_EQ(notices->shownSessions().at(0).peer, kAmy);
  EXPECT_EQ(rowText(*notices, 0, NoticeViewController::kBadge), "1");
}

TEST_F(Notices, TheFooterEndsWithoutARequestAndTheButtonsOpenTheirScreens) {
  serveRemind(0);
  auto notices = open(kMail);
  // Counts all requests, so the footer tap is shown to send none.
  const int before = screen.http().count();
  ASSERT_TRUE(screen.tap(notices->footer()));
  EXPECT_EQ(notices->footer()->text(), "已经到底了~");
  EXPECT_FALSE(notices->footer()->isUserInteractionEnabled());
  EXPECT_EQ(screen.http().count(), before);

  // The friends button opens the friend list in its normal mode, not the blacklist mode.
  ASSERT_TRUE(screen.tap(notices->friendsButton()));
  screen.settle();
  auto friends = screen.topAs<MyFriendViewController>();
  ASSERT_TRUE(friends);
  EXPECT_FALSE(friends->isBlacklistMode());
}

}  // namespace
