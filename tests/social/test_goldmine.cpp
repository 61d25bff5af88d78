// The friendship gold mine: the two pages, the figures, the claim (its
// arithmetic, a refusal, a failure, a zero balance, double taps), the
// invitation buttons following "enable", the rows, the explanation page and
// the share panel.
#include "SocialTestSupport.h"
#include "mall/SharePanel.h"
#include "platform/ui/TableViewCell.h"
#include "shell/ExplainViewController.h"
#include "social/FriendViewController.h"

namespace {

using namespace social_test;

// Builds the page's input dict: today 5, history 100, current friends 2 of a limit of 20, and a
// claimable balance that defaults to 30, so the claim test can check 5+30 and 100+30 after a full
// claim.
Value invitations(const Value& invitees, int balance = 30) {
  return Value{{"invitees", invitees}, {"todayAdded", 5},      {"currentBalance", balance},
               {"historyTotal", 100},  {"currentInvitees", 2}, {"upperLimitInvitees", 20}};
}

// Two invitees cover both forms of the gender field, the number 0 and the string "1"; the second
// has no name, so the row's fallback text is tested.
const Value kTwo = Value::List{Value{{"gender", 0}, {"name", "小明"}, {"points", 120}},
                               Value{{"gender", "1"}, {"points", 80}}};
// Default details with a share link and enable set to 1, which the list test expects to leave the
// invite button shown and tappable.
const Value kInfo{{"shareTitle", "一起来学习"}, {"shareSummary", "好友挣钱我拿金币"},
                  {"shareLink", "http://promo.test/invite/1"}, {"enable", 1}};

class GoldMine : public SocialScreens {
 protected:
  // Serves the details request before the controller exists, so the reply is ready when the page
  // asks for it, then sets the title image and the dict and pushes the page.
  std::shared_ptr<FriendViewController> open(const Value& dict, const Value& info = kInfo) {
    screen.http().onPath("GET", "/promos/invit/info").json(info);
    auto mine = std::make_shared<FriendViewController>();
    mine->setTitleImageName("invate_title");
    mine->setTitleImageW(ui::d(497));
    mine->setTitleImageH(ui::d(125));
    mine->setDict(dict);
    stack({mine});
    return mine;
  }
};

// The three figures come from todayAdded, historyTotal and currentBalance, and the friend count
// reads currentInvitees/upperLimitInvitees.
TEST_F(GoldMine, TheListPageShowsTheFiguresAndTheFriendsIncome) {
  auto mine = open(invitations(kTwo));
  EXPECT_EQ(mine->todayLingquLab()->text(), "今日领取  5");
  EXPECT_EQ(mine->historyLingquLab()->text(), "累计领取  100");
  EXPECT_EQ(mine->canLingquLab()->text(), "可以领取  30");
  EXPECT_TRUE(screen.isShowing("好友人数  2/20"));
  EXPECT_TRUE(screen.isShowing("好友今日收入"));
  EXPECT_FALSE(mine->inviteBt()->isHidden());
  EXPECT_TRUE(mine->inviteBt()->isUserInteractionEnabled());
  // Looks up a part of a laid-out row by its view tag, so it only works for rows the table has
  // created.
  auto row = [&](int r, int tag) {
    return mine->table()->cellForRow(ui::IndexPath::forRow(r, 0))->contentView()->viewWithTag(tag);
  };
  EXPECT_EQ(ScreenDriver::textOf(*row(0, FriendViewController::kName)), "小明");
  // Points are shown with a leading "+ " and a space before the number.
  EXPECT_EQ(ScreenDriver::textOf(*row(0, FriendViewController::kPoints)), "+ 120");
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(row(0, FriendViewController::kIcon))->imageName(), "male");
  // A missing name falls back to the placeholder, and the string gender "1" still maps to the
  // female icon.
  EXPECT_EQ(ScreenDriver::textOf(*row(1, FriendViewController::kName)), "没有名字");
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(row(1, FriendViewController::kIcon))->imageName(), "female");
  screen.snapshot("social-goldmine");
}

// Twenty male invitees followed by twenty of gender 2: scrolling to the end reuses rows that
// showed the male icon, so row 39 must have its icon cleared rather than keep the old image.
TEST_F(GoldMine, AnInviteeOfNeitherSexShowsNoIconInAReusedRow) {
  Value many = Value::List{};
  for (int i = 0; i < 40; ++i) many.append(Value{{"gender", i < 20 ? 0 : 2}, {"name", QString("同学%1").arg(i)}, {"points", i}});
  auto mine = open(invitations(many));
  // Scrolls to the bottom and lets layout finish before row 39 is asked for.
  mine->table()->setContentOffset(mine->table()->maximumContentOffset());
  screen.settle();
  auto cell = mine->table()->cellForRow(ui::IndexPath::forRow(39, 0));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(std::static_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(FriendViewController::kIcon))
                  ->image()
                  .isNull());
}

// With a balance of 30 and a credited amount of "30", the figures become 5+30=35 today, 100+30=130
// in total and 0 claimable.
TEST_F(GoldMine, AClaimAddsTheCreditedAmountAndTheButtonGoesGrey) {
  auto mine = open(invitations(kTwo));
  // The half-second delay keeps the request open so that the second tap below lands while it runs.
  screen.http().onPath("GET", "/promos/invit/rewards").after(0.5).json(Value{{"code", 0}, {"msg", "30"}});
  ASSERT_TRUE(screen.tap(mine->lingquBt()));
  screen.tap(mine->lingquBt());  // a second tap while the claim runs
  screen.settle();
  // Only one rewards request goes out, and it asks for the whole balance in its points parameter.
  EXPECT_EQ(screen.http().count("GET", "/invit/rewards"), 1);
  EXPECT_EQ(screen.http().last().queryItem("points"), "30");
  EXPECT_EQ(mine->todayLingquLab()->text(), "今日领取  35");
  EXPECT_EQ(mine->historyLingquLab()->text(), "累计领取  130");
  EXPECT_EQ(mine->canLingquLab()->text(), "可以领取  0");
  EXPECT_EQ(mine->lingquBt()->currentBackgroundImageName(), "button_gray");
  EXPECT_FALSE(mine->lingquBt()->isUserInteractionEnabled());
  screen.snapshot("social-goldmine-claimed");
}

// A reply with a nonzero code is a refusal: its msg is shown as the hint, the figures stay as they
// were and the button still goes grey.
TEST_F(GoldMine, ARefusalShowsItsMessageAndKeepsTheFiguresAFailureLeavesTheButton) {
  auto mine = open(invitations(kTwo));
  screen.http().onPath("GET", "/promos/invit/rewards").json(Value{{"code", 1}, {"msg", "今天已经领过了"}});
  ASSERT_TRUE(screen.tap(mine->lingquBt()));
  screen.runPending();
  EXPECT_EQ(hintOn(*mine), "今天已经领过了");
  EXPECT_EQ(mine->todayLingquLab()->text(), "今日领取  5");
  EXPECT_EQ(mine->canLingquLab()->text(), "可以领取  30");
  EXPECT_EQ(mine->lingquBt()->currentBackgroundImageName(), "button_gray");

  // Restarts the fake screen and reruns the fixture setup so the second half starts from a fresh
  // page and fresh rules.
  screen.restart();
  SetUp();
  auto again = open(invitations(kTwo));
  // A server that cannot be reached is a failure, not a refusal: the button must come back enabled
  // with its normal image and some hint must be shown.
  screen.http().onPath("GET", "/promos/invit/rewards").unreachable();
  ASSERT_TRUE(screen.tap(again->lingquBt()));
  screen.runPending();
  EXPECT_TRUE(again->lingquBt()->isUserInteractionEnabled()) << "another try";
  EXPECT_EQ(again->lingquBt()->currentBackgroundImageName(), "button");
  EXPECT_FALSE(hintOn(*again).isEmpty());
}

// A zero balance leaves nothing to claim, so the button is grey on arrival, a tap is expected to
// fail and no rewards request is sent.
TEST_F(GoldMine, AZeroBalanceIsGreyFromTheStart) {
  auto mine = open(invitations(kTwo, 0));
  EXPECT_EQ(mine->lingquBt()->currentBackgroundImageName(), "button_gray");
  EXPECT_FALSE(screen.tap(mine->lingquBt()));
  EXPECT_EQ(screen.http().count("GET", "/invit/rewards"), 0);
}

// Runs four cases: enable 0 and enable missing, each with friends (the list page's invite button)
// and without friends (the empty page's invite-now button); in each the button stays hidden until
// the details arrive, then shows grey and disabled.
TEST_F(GoldMine, BothInviteButtonsWaitForTheDetailsAndFollowEnable) {
  for (const Value& info : {Value{{"shareLink", "http://promo.test/1"}, {"enable", 0}},
                            Value{{"shareLink", "http://promo.test/1"}}}) {
    for (const Value& invitees : {kTwo, Value(Value::List{})}) {
      screen.restart();
      SetUp();
      // The details reply is delayed, so the first check below runs while the request is still
      // open.
      screen.http().onPath("GET", "/promos/invit/info").after(3.0).json(info);
      auto mine = std::make_shared<FriendViewController>();
      mine->setDict(invitations(invitees));
      stack({mine});
      // An empty list has size 0, so the empty page's button is chosen.
      auto button = invitees.size() ? mine->inviteBt() : mine->inviteNowBt();
      ASSERT_TRUE(button);
      screen.advance(0.5);
      EXPECT_TRUE(button->isHidden()) << "before the details";
      screen.advance(2.0);
      EXPECT_FALSE(button->isHidden());
      EXPECT_FALSE(button->isUserInteractionEnabled());
      EXPECT_EQ(button->currentBackgroundImageName(), "button_gray");
    }
  }
}

// A null invitees value gives the empty page, which has neither the table nor the claim button.
TEST_F(GoldMine, WithoutFriendsTheInvitationPageOpensTheSharePanel) {
  auto mine = open(invitations(Value()));
  EXPECT_FALSE(mine->table());
  EXPECT_FALSE(mine->lingquBt());
  EXPECT_TRUE(screen.isShowing("好友挣钱，我拿金币！"));
  EXPECT_TRUE(screen.isShowing("还等什么，赶快去邀请吧！"));
  screen.snapshot("social-goldmine-empty");
  // Tapping the caption opens the share panel, whose record is filled from the details and carries
  // their shareLink as its URL.
  ASSERT_TRUE(tapCaption(screen, "马上邀请"));
  screen.settle();
  ASSERT_TRUE(mine->sharePanel());
  EXPECT_TRUE(mine->sharePanel()->isOpen());
  EXPECT_TRUE(mine->shareRecord()->isFilled());
  EXPECT_EQ(mine->shareRecord()->sUrl(), "http://promo.test/invite/1");
  screen.snapshot("social-goldmine-share");
  // A tap at this point near the left edge of the screen is expected to close the panel.
  ASSERT_TRUE(screen.tapAt(QPointF(10, 100)));
  screen.settle();
  EXPECT_FALSE(mine->sharePanel()->isOpen());
}

// An empty shareLink makes the invite tap show the page's own message instead of a panel, and
// nothing reaches the share outbox.
TEST_F(GoldMine, DetailsWithoutAShareLinkSayWhyInsteadOfOpeningDimmedEntries) {
  Value info = kInfo;
  info.set("shareLink", "");
  auto mine = open(invitations(Value()), info);
  ASSERT_TRUE(tapCaption(screen, "马上邀请"));
  screen.settle();
  EXPECT_EQ(hintOn(*mine), FriendViewController::noShareLinkMessage());
  // Passes whether the panel was never created or was created but left closed.
  EXPECT_TRUE(!mine->sharePanel() || !mine->sharePanel()->isOpen());
  EXPECT_TRUE(outbox().isEmpty());
}

// The explanation page is pushed by the caption tap and carries its own title image and rules
// text.
TEST_F(GoldMine, TheExplanationTellsTheRules) {
  open(invitations(kTwo));
  ASSERT_TRUE(tapCaption(screen, "说明"));
  screen.settle();
  auto page = screen.topAs<ExplainViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->titleImageName(), "invate_explain");
  // Checks the start, one quoted phrase in the middle and the end of the text, including its
  // leading and trailing newlines.
  EXPECT_TRUE(page->content1().startsWith("\n1. 发送邀请链接给小伙伴"));
  EXPECT_TRUE(page->content1().contains("“等值于好友收入10%”"));
  EXPECT_TRUE(page->content1().endsWith("3. 友谊金矿好友数初始上限为20人。\n"));
}

}  // namespace
