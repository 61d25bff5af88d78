// Friends: the friend list and the blacklist (sections, accounts kept beside
// names, the request dot, the large index letter), the friend requests and
// their acceptance, the request form, the options page, and another
// student's card with the actions that fit the relation.
#include "SocialTestSupport.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "social/AddFriendsViewController.h"
#include "social/ChatViewController.h"
#include "social/DetialInfoViewController.h"
#include "social/FriendsInviteViewController.h"
#include "social/JoinBlackListViewController.h"
#include "social/MyFriendViewController.h"

namespace {

using namespace social_test;
using Row = MyFriendViewController::Row;

// Flattens the sections in order, keeping only the shown names.
QStringList namesOf(const QList<QList<Row>>& sections) {
  QStringList names;
  for (const auto& section : sections)
    for (const Row& row : section) names << row.name;
  return names;
}

// ---- The friend list ----

class FriendList : public SocialScreens {
 protected:
  // A null type leaves the page's type unset. The blacklist test passes "friends".
  std::shared_ptr<MyFriendViewController> open(const QString& type = QString()) {
    auto list = std::make_shared<MyFriendViewController>();
    if (!type.isNull()) list->setType(type);
    stack({list});
    return list;
  }
};

// sections is called directly with a spread of names and fills `letters` through its out
// parameter.
TEST_F(FriendList, NamesAreSectionedByInitialWithHashFirstAndEachRowKeepsItsAccount) {
  // Builds an IMUser with only an account and a nickname set.
  auto person = [](const QString& account, const QString& nickname) {
    services::IMUser u;
    u.account = account;
    u.nickname = nickname;
    return u;
  };
  QStringList letters;
  const auto sections = MyFriendViewController::sections(
      {person("kmim5", "张三"), person("kmim6", "bob smith"), person("kmim7", "9号"), person("kmim8", QString()),
       person("kmim9", ""), person("kmim10", "小明kmim5"), person("kmim11", "  李 四 ")},
      &letters);
  // An empty name sorts by the account after it ("kmim9": K).
  EXPECT_EQ(letters, (QStringList{"#", "B", "K", "L", "M", "X", "Z"}));
  EXPECT_EQ(namesOf(sections), (QStringList{"9号", "bobsmith", "", "李四", "没有名字", "小明kmim5", "张三"}));
  // The name is what shows; the account is what a tap opens, whatever the name holds.
  for (const auto& section : sections)
    for (const Row& row : section)
      if (row.name == "小明kmim5") EXPECT_EQ(row.account, "kmim10");
}

TEST_F(FriendList, ARowOpensTheCardOfItsOwnAccountWhateverItsNameHolds) {
  // Bob's name contains Amy's account, so opening by name would reach the wrong card.
  befriend(kBob, "小明kmim10003");
  befriend(kAmy, "阿美");
  auto list = open();
  // Amy files under A and Bob under X, so Bob is row 0 of section 1.
  EXPECT_EQ(list->indexArray(), (QStringList{"A", "X"}));
  auto cell = list->table()->cellForRow(ui::IndexPath::forRow(0, 1));
  ASSERT_TRUE(cell);
  EXPECT_EQ(ScreenDriver::textOf(*cell->contentView()->viewWithTag(MyFriendViewController::kName)), "小明kmim10003");
  // befriend's default gender, IMGenderBoy, gives this picture.
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(MyFriendViewController::kAvatar))
                ->imageName(),
            "male_icon");
  screen.snapshot("social-friends");
  // Two taps before runPending push one card: the stack holds the root, the list and the card.
  list->table()->tapRow(ui::IndexPath::forRow(0, 1));
  list->table()->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  auto detail = screen.topAs<DetialInfoViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->iddd(), kBob);
  // A card opened from the list carries masterid "0".
  EXPECT_EQ(detail->masterid(), "0");
  EXPECT_EQ(screen.topNavigationController()->viewControllers().size(), 3u) << "one card for two taps";
}

TEST_F(FriendList, EmptyListsSayWhatTheyShouldAndTheBlacklistHasNoNewFriendsRow) {
  auto list = open();
  EXPECT_TRUE(list->headRow());
  EXPECT_TRUE(screen.isShowing("新朋友"));
  EXPECT_TRUE(screen.isShowing("你还没有好友~"));
  EXPECT_TRUE(screen.isShowing("好友列表"));

  // restart plus a second SetUp gives the test a fresh driver and client. TearDown's checks run
  // only once, at the end.
  screen.restart();
  SetUp();
  im->addToBlacklist(kBob, {});
  screen.runPending();
  auto blacklist = open(QStringLiteral("friends"));
  EXPECT_TRUE(screen.isShowing("黑名单"));
  EXPECT_FALSE(blacklist->headRow());
  // The blacklist has neither a head row nor a dot button; both accessors give null.
  EXPECT_FALSE(blacklist->redBt());
  EXPECT_FALSE(screen.isShowing("你还没有好友~"));
  EXPECT_EQ(namesOf(blacklist->letterSortArray()), QStringList{"没有名字"});
  screen.snapshot("social-blacklist");
}

TEST_F(FriendList, TheDotShowsWhileARequestFromSomeoneNotYetAFriendWaits) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool dot;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a request", [this] { peer(kBob, "小明").requestFriend("我是小明"); }, true},
      {"a request from a friend",
       [this] {
         // Bob is already a friend when he asks again, so his new request lights no dot.
         befriend(kBob, "小明");
         im->peer(kBob).requestFriend("又是我");
       },
       false},
      {"only an acceptance",
       [this] {
         // The student asked and Bob only accepts, so there is no request to handle.
         im->requestFriend(kBob, "我是小红", {});
         screen.runPending();
         peer(kBob, "小明").acceptFriend();
       },
       false},
      {"a request already read", [this] {
         peer(kBob, "小明").requestFriend("我是小明");
         // The request is read before the list opens.
         im->markAllSystemNotificationsRead();
       },
       false},
  };
  // Each case restarts the driver and sets up again, so the cases share no client state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.restart();
    SetUp();
    c.setUp();
    auto list = open();
    // The dot counts as shown when redBt is not hidden.
    EXPECT_EQ(!list->redBt()->isHidden(), c.dot);
  }
}

TEST_F(FriendList, NewFriendsMarksTheNotificationsReadAndOpensTheRequests) {
  peer(kBob, "小明").requestFriend("我是小明");
  auto list = open();
  EXPECT_FALSE(list->redBt()->isHidden());
  // Tapping the head row marks every system notification read and pushes the requests page.
  ASSERT_TRUE(tapOver(screen, list->headRow()));
  screen.settle();
  EXPECT_TRUE(screen.topAs<AddFriendsViewController>());
  EXPECT_EQ(im->unreadSystemNotificationCount(), 0);
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  // Back on the list, the dot is checked again and is now hidden.
  EXPECT_TRUE(list->redBt()->isHidden());
}

// The touches are traced here: they come at 0 s and 0.6 s. At 1.2 s the letter is still fully
// opaque, 0.6 s after the last touch. By 0.6 + 0.45 + 0.3 = 1.35 s after the last touch it is
// hidden.
TEST_F(FriendList, TheLargeLetterStaysASecondAfterTheLastTouchFadesAndGoesWithTheScreen) {
  befriend(kBob, "小明");
  befriend(kAmy, "阿美");
  auto list = open();
  auto nav = screen.topNavigationController();
  auto letter = list->sectionTitleView();
  list->table()->sectionIndexChose("A", 0);
  EXPECT_FALSE(letter->isHidden());
  EXPECT_EQ(letter->text(), "A");
  screen.advance(0.6);
  list->table()->sectionIndexChose("X", 1);
  screen.advance(0.6);
  EXPECT_FALSE(letter->isHidden()) << "1.2 s after the first touch, 0.6 s after the second";
  EXPECT_EQ(letter->alpha(), 1.0);
  screen.snapshot("social-friends-letter");
  screen.advance(0.45);
  screen.advance(0.3);
  EXPECT_TRUE(letter->isHidden());

  // Visits do not pile letters up in the stack's view.
  for (int visit = 0; visit < 3; ++visit) {
    auto again = std::make_shared<MyFriendViewController>();
    nav->pushViewController(again, false);
    screen.settle();
    nav->popViewControllerAnimated(false);
    screen.settle();
  }
  nav->popViewControllerAnimated(false);
  screen.settle();
  // The large letter is found by its 100 by 100 size among the stack view's labels.
  int letters = 0;
  for (const auto& label : nav->view()->subviewsOfType<ui::Label>())
    if (label->diy_width() == 100 && label->diy_height() == 100) ++letters;
  EXPECT_EQ(letters, 0);
}

// ---- Friend requests ----

class Requests : public SocialScreens {
 protected:
  std::shared_ptr<AddFriendsViewController> open() {
    auto page = std::make_shared<AddFriendsViewController>();
    stack({page});
    return page;
  }
  // Looks up the row in section 0 and the tagged view in its cell, or gives null when there is no
  // cell.
  std::shared_ptr<ui::View> part(AddFriendsViewController& page, int row, int tag) {
    auto cell = page.table()->cellForRow(ui::IndexPath::forRow(row, 0));
    return cell ? cell->contentView()->viewWithTag(tag) : nullptr;
  }
  // Bob's request, accepted, shows as added when the page opens again, even
  // once the friendship has ended.
  void expectBobsRequestAddedOnReopening() {
    // Bob ends the friendship from his side. The added mark must then come from the request's own
    // handled state, not from the friendship.
    im->peer(kBob).deleteFriend();
    auto again = open();
    EXPECT_FALSE(part(*again, 0, AddFriendsViewController::kAdded)->isHidden());
  }
};

// Amy becomes a friend without her request being accepted. Her row shows added instead of the
// accept button, and her acceptance of the student's request is not listed.
TEST_F(Requests, AcceptancesAreNotListedAndAFriendsRequestShowsAsAdded) {
  peer(kBob, "小明").requestFriend("我是小明");
  peer(kAmy, "阿美").requestFriend("我是阿美");
  // Amy becomes a friend the other way round: her request stays unhandled.
  im->requestFriend(kAmy, "我是小红", {});
  screen.runPending();
  im->peer(kAmy).acceptFriend();
  auto page = open();
  ASSERT_EQ(page->notifications().size(), 2) << "Amy's and Bob's requests; not Amy's acceptance";
  for (int r = 0; r < 2; ++r) {
    const bool amy = page->notifications().at(r).source == kAmy;
    EXPECT_EQ(part(*page, r, AddFriendsViewController::kAccept)->isHidden(), amy) << r;
    EXPECT_EQ(part(*page, r, AddFriendsViewController::kAdded)->isHidden(), !amy) << r;
  }
  // Amy asked after Bob and holds row 0.
  EXPECT_EQ(ScreenDriver::textOf(*part(*page, 0, AddFriendsViewController::kPostscript)), "我是阿美");
  screen.snapshot("social-requests");
}

TEST_F(Requests, AcceptingGreetsOnceMarksTheRequestAndAFailureLeavesTheButton) {
  auto bob = peer(kBob, "小明");
  bob.requestFriend("我是小明");
  // The first acceptance fails: a hint shows, the button stays and no greeting is sent.
  im->failNext("acceptFriend", "网络错误");
  auto page = open();
  auto accept = std::static_pointer_cast<ui::Button>(part(*page, 0, AddFriendsViewController::kAccept));
  ASSERT_TRUE(screen.tap(accept));
  screen.runPending();
  EXPECT_EQ(hintOn(*page), "验证失败,请重试");
  EXPECT_FALSE(accept->isHidden());
  EXPECT_TRUE(bob.messages().isEmpty());

  screen.advance(3);
  ASSERT_TRUE(screen.tap(accept));
  // The tap during the running acceptance adds nothing: Bob gets exactly one greeting.
  screen.tap(accept);  // a second tap while the acceptance runs
  screen.runPending();
  EXPECT_EQ(hintOn(*page), "验证成功");
  EXPECT_TRUE(accept->isHidden());
  EXPECT_FALSE(part(*page, 0, AddFriendsViewController::kAdded)->isHidden());
  ASSERT_EQ(bob.messages().size(), 1);
  EXPECT_EQ(bob.messages().front().text, AddFriendsViewController::greeting());
  EXPECT_TRUE(im->isMyFriend(kBob));
  // The first of the client's 20 latest system notifications, Bob's request, is marked handled
  // with status 1.
  EXPECT_EQ(im->systemNotifications(20).front().handledStatus, 1);

  // Handled, it shows as added on the next visit too.
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  expectBobsRequestAddedOnReopening();
}

// A client whose acceptances wait until the test lets them through.
class HeldAcceptances : public services::LocalIMClient {
 public:
  // Instead of accepting, queues the base class's acceptFriend with its account and moved
  // completion until release.
  void acceptFriend(const QString& account, services::IMCompletion completion) override {
    held.push_back([this, account, completion = std::move(completion)]() mutable {
      LocalIMClient::acceptFriend(account, std::move(completion));
    });
  }
  // The queue is swapped out before running, so an acceptance queued while these run waits for the
  // next release.
  void release() {
    for (auto& accept : std::exchange(held, {})) accept();
  }
  // Public, so the test can count the queued acceptances.
  std::vector<std::function<void()>> held;
};

TEST_F(Requests, AnAcceptanceAnsweredAfterThePageIsLeftStillGreetsAndMarksTheRequest) {
  // The fixture's client is replaced, and SetUp's registration and login are repeated for the new
  // one.
  auto held = std::make_shared<HeldAcceptances>();
  im = held;
  services::IMClient::setShared(im);
  im->registerApp("key", "devPush");
  im->autoLogin(kMe, "im-token");
  auto bob = peer(kBob, "小明");
  bob.requestFriend("我是小明");
  auto page = open();
  ASSERT_TRUE(screen.tap(part(*page, 0, AddFriendsViewController::kAccept)));
  ASSERT_EQ(held->held.size(), 1u);
  // The student goes back before the client has answered.
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  // The weak pointer proves the page is destroyed before release. The greeting and the mark below
  // therefore come without it.
  std::weak_ptr<AddFriendsViewController> gone = page;
  page.reset();
  ASSERT_TRUE(gone.expired());
  held->release();
  screen.runPending();
  EXPECT_TRUE(im->isMyFriend(kBob));
  ASSERT_EQ(bob.messages().size(), 1);
  EXPECT_EQ(bob.messages().front().text, AddFriendsViewController::greeting());
  EXPECT_EQ(im->systemNotifications(20).front().handledStatus, 1);
  // Opened again, the request shows as handled even once the friendship ends.
  expectBobsRequestAddedOnReopening();
}

TEST_F(Requests, AnotherKindOfNotificationCannotBeAccepted) {
  im->receiveCustomNotification(kBob, "系统公告");
  auto page = open();
  ASSERT_EQ(page->notifications().size(), 1);
  // The only row is a custom notification. Clicking it gives no hint (null) and makes no friend.
  page->clickAction(0);
  screen.runPending();
  EXPECT_TRUE(hintOn(*page).isNull());
  EXPECT_FALSE(im->isMyFriend(kBob));
}

// ---- The request form and the options page return to the card ----

class CardPages : public SocialScreens {
 protected:
  // The card reply the server gives for Bob. Its faccid also sets the path serveCard answers on.
  const Value card{{"faccid", kBob}, {"nickname", "小明"}, {"gender", 0}, {"level", 12}, {"province", "浙江"},
                   {"city", "杭州"}, {"school", "实验小学"}, {"psign", "好好学习"}, {"avatar", ""}};

  std::shared_ptr<DetialInfoViewController> detail;

  // Clears earlier rules, then answers every GET on the card path for the reply's faccid.
  void serveCard(const Value& reply) {
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/users/im/friends/" + QString(reply["faccid"].text())).always().json(reply);
  }
  // The id and masterid are set before the page is pushed, so its first request uses them.
  void openDetail(const QString& iddd = kBob, const QString& masterid = "0") {
    detail = std::make_shared<DetialInfoViewController>();
    detail->setIddd(iddd);
    detail->setMasterid(masterid);
    stack({detail});
  }
  // Bob's card, then its "加好友": the request form on top. Call it as
  // ASSERT_NO_FATAL_FAILURE(openForm()).
  std::shared_ptr<FriendsInviteViewController> form;
  // Leaves `form` null when the card's add button is missing or no form appears.
  void openForm() {
    serveCard(card);
    openDetail();
    ASSERT_TRUE(tapCaption(screen, "加好友"));
    screen.settle();
    form = screen.topAs<FriendsInviteViewController>();
    ASSERT_TRUE(form);
  }
};

TEST_F(CardPages, TheFormPrefillsTheNicknameCutsAtSixteenAndRefusesBlanks) {
  ASSERT_NO_FATAL_FAILURE(openForm());
  EXPECT_TRUE(screen.isShowing("正在添加"));
  EXPECT_TRUE(screen.isShowing("小明"));
  // The form is prefilled with the student's realname from SetUp.
  EXPECT_EQ(form->nameTf()->text(), "小红");
  screen.snapshot("social-request-form");

  ASSERT_TRUE(screen.replaceText(form->nameTf(), ""));
  // The 17 typed letters are cut to the first 16.
  ASSERT_TRUE(screen.type(form->nameTf(), "abcdefghijklmnopq"));
  EXPECT_EQ(form->nameTf()->text(), "abcdefghijklmnop");
  // The empty name, one letter, spaces alone and ASCII spaces around a full-width space are all
  // refused with the same hint.
  for (const char* refused : {"", "a", "   ", " 　 "}) {
    form->nameTf()->setText(refused);
    ASSERT_TRUE(tapCaption(screen, "发 送"));
    EXPECT_EQ(hintOn(*form), "只能填写2-16个字") << refused;
  }
  // nameFits counts characters: 2 letters or 16 CJK characters fit, 17 do not.
  EXPECT_TRUE(FriendsInviteViewController::nameFits("ab"));
  EXPECT_TRUE(FriendsInviteViewController::nameFits("一二三四五六七八九十一二三四五六"));
  EXPECT_FALSE(FriendsInviteViewController::nameFits("一二三四五六七八九十一二三四五六七"));
}

TEST_F(CardPages, TheFormShowsOneClearButtonAndItEmptiesTheName) {
  ASSERT_NO_FATAL_FAILURE(openForm());
  std::vector<std::shared_ptr<ui::Button>> clears;
  for (const auto& button : form->view()->descendantsOfType<ui::Button>())
    if (button->isVisibleInTree() && button->currentImageName() == "clear") clears.push_back(button);
  // Exactly one visible clear button exists, and emptying the name with it leaves nothing Bob can
  // receive.
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(form->nameTf()->text(), "小红");
  ASSERT_TRUE(screen.tap(clears.front()));
  EXPECT_TRUE(form->nameTf()->text().isEmpty());
  ASSERT_TRUE(tapCaption(screen, "发 送"));
  EXPECT_EQ(hintOn(*form), "只能填写2-16个字");
  EXPECT_TRUE(im->peer(kBob).notifications().isEmpty());
}

TEST_F(CardPages, ASentRequestReturnsToTheCardWithItsResult) {
  UserInfo::shareUserInfo().setRealname(Value("没有名字"));
  ASSERT_NO_FATAL_FAILURE(openForm());
  EXPECT_TRUE(form->nameTf()->text().isEmpty());
  form->nameTf()->setText("红红");
  ASSERT_TRUE(tapCaption(screen, "发 送"));
  // A second tap during the send still gives exactly one request, whose postscript prefixes the
  // typed name.
  screen.tap(form->sendButton());  // a second tap while it runs
  screen.settle();
  // A sent request pops back to the card, and the hint shows there.
  EXPECT_EQ(screen.topViewController(), detail);
  EXPECT_EQ(hintOn(*detail), "好友申请发送成功");
  const auto received = im->peer(kBob).notifications();
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received.front().postscript, "我是红红");

  screen.advance(3);
  // A failed request also returns to the card, with its own hint.
  im->failNext("requestFriend", "网络错误");
  ASSERT_TRUE(tapCaption(screen, "加好友"));
  screen.settle();
  screen.topAs<FriendsInviteViewController>()->nameTf()->setText("红红");
  ASSERT_TRUE(tapCaption(screen, "发 送"));
  screen.settle();
  EXPECT_EQ(hintOn(*detail), "好友申请请求失败");
}

TEST_F(CardPages, BlacklistingAndDeletingReturnWithTheirResultsAndAFailedRemovalStays) {
  befriend(kBob, "小明");
  serveCard(card);
  openDetail();
  EXPECT_FALSE(detail->explainBt()->isHidden());
  ASSERT_TRUE(tapCaption(screen, "更多"));
  // The second tap while the page slides in pushes nothing more: the stack is the root, the card
  // and the options.
  tapCaption(screen, "更多");  // a second tap while the page slides in
  screen.settle();
  auto options = screen.topAs<JoinBlackListViewController>();
  ASSERT_TRUE(options);
  EXPECT_EQ(screen.topNavigationController()->viewControllers().size(), 3u);
  EXPECT_EQ(options->iddd(), kBob);
  // A friend's options carry tagId 1; a stranger's carry 0.
  EXPECT_EQ(options->tagId(), 1);
  EXPECT_EQ(options->blacklistSwitch()->currentImageName(), "barrages_off");
  screen.snapshot("social-options");
  ASSERT_TRUE(screen.tap(options->blacklistSwitch()));
  screen.settle();
  // Blacklisting returns to the card with a hint and the blacklist line; a friend keeps the
  // message button and gets no link.
  EXPECT_EQ(hintOn(*detail), "拉黑成功");
  EXPECT_TRUE(im->isInBlacklist(kBob));
  EXPECT_EQ(detail->alertLab()->text(), "已添加至黑名单，小主将不会受到对方消息");
  EXPECT_TRUE(screen.isShowing("发消息"));
  EXPECT_TRUE(detail->addBlackList()->isHidden()) << "a friend has no link";

  // Off the blacklist: a failure stays, turns the switch back and says so.
  screen.advance(3);
  ASSERT_TRUE(tapCaption(screen, "更多"));
  screen.settle();
  options = screen.topAs<JoinBlackListViewController>();
  EXPECT_EQ(options->blacklistSwitch()->currentImageName(), "barrages_on");
  // The failed removal stays on the options page with the switch still selected.
  im->failNext("removeFromBlacklist", "网络错误");
  ASSERT_TRUE(screen.tap(options->blacklistSwitch()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), options);
  EXPECT_TRUE(options->blacklistSwitch()->isSelected());
  EXPECT_EQ(hintOn(*options), "取消拉黑失败，请重试");
  screen.advance(3);
  ASSERT_TRUE(screen.tap(options->blacklistSwitch()));
  screen.settle();
  EXPECT_EQ(hintOn(*detail), "取消拉黑成功");
  EXPECT_FALSE(im->isInBlacklist(kBob));

  screen.advance(3);
  ASSERT_TRUE(tapCaption(screen, "更多"));
  screen.settle();
  // Deleting returns to the card, which now shows a stranger's actions: add, no more button, and
  // the blacklist link.
  ASSERT_TRUE(tapCaption(screen, "删除好友"));
  screen.settle();
  EXPECT_EQ(hintOn(*detail), "删除成功");
  EXPECT_FALSE(im->isMyFriend(kBob));
  EXPECT_TRUE(screen.isShowing("加好友"));
  EXPECT_TRUE(detail->explainBt()->isHidden()) << "no longer a friend";
  EXPECT_TRUE(screen.isShowing("加入黑名单"));
}

TEST_F(CardPages, AStrangersLinkOpensTheOptionsWithoutDeleteAndAFailedBlacklistingSaysSo) {
  serveCard(card);
  openDetail();
  ASSERT_TRUE(tapOver(screen, detail->addBlackList()));
  screen.settle();
  auto options = screen.topAs<JoinBlackListViewController>();
  ASSERT_TRUE(options);
  // A stranger's options have tagId 0 and no delete button.
  EXPECT_EQ(options->tagId(), 0);
  EXPECT_FALSE(options->deleteButton());
  // The failed blacklisting returns to the card with a hint and leaves the link unchanged.
  im->failNext("addToBlacklist", "网络错误");
  ASSERT_TRUE(screen.tap(options->blacklistSwitch()));
  screen.settle();
  EXPECT_EQ(hintOn(*detail), "拉黑失败");
  EXPECT_EQ(detail->addBlackList()->text(), "加入黑名单");
}

// ---- Another student's card ----

TEST_F(CardPages, TheRequestCarriesTheAccountOrTheUidWithOnlyTheSignature) {
  serveCard(card);
  openDetail();
  // The card's GET puts Bob's account in the path and masterid "0" in m. It carries friend "0" and
  // a signature with a fixed prefix, and no appid or ts.
  const FakeHttp::Request& sent = screen.http().last();
  EXPECT_EQ(sent.path(), "/kemoraapi/v1/users/im/friends/kmim10002");
  EXPECT_EQ(sent.queryItem("m"), "0");
  EXPECT_EQ(sent.queryItem("friend"), "0");
  EXPECT_TRUE(sent.queryItem("signature").startsWith("bbpnqjoeeyzu_"));
  EXPECT_TRUE(sent.queryItem("appid").isNull());
  EXPECT_TRUE(sent.queryItem("ts").isNull());
  screen.snapshot("social-card-stranger");

  // A uid id and masterid "37" reach the path and m. The served faccid is Bob's, a stranger's, so
  // the add button shows.
  screen.restart();
  SetUp();
  screen.http().onPath("GET", "/kemoraapi/v1/users/im/friends/10002").always().json(card);
  openDetail("10002", "37");
  EXPECT_EQ(screen.http().last().path(), "/kemoraapi/v1/users/im/friends/10002");
  EXPECT_EQ(screen.http().last().queryItem("m"), "37");
  EXPECT_TRUE(screen.isShowing("加好友")) << "the card's account drives the actions";

  // Ids of no known form never reach the path.
  for (const QString bad : {QString(), QStringLiteral("../admin"), QStringLiteral("kmim12/x"), QStringLiteral("12 3")}) {
    screen.restart();
    SetUp();
    openDetail(bad);
    // count matches on the path part, so no card request of any form was made.
    EXPECT_EQ(screen.http().count("GET", "/users/im/friends"), 0) << bad;
    EXPECT_EQ(hintOn(*detail), "没有找到这位同学的信息");
  }
}

TEST_F(CardPages, TheCardShowsWhatFitsTheRelation) {
  struct Case {
    const char* what;
    QString iddd;
    bool isFriend;
    bool blacklisted;
    // In the cases table, a null action means no button and a null line means no alert label. An
    // empty line means a label with no text.
    const char* action;  // null: none
    bool more;
    const char* link;    // null: none shown
    const char* line;
  } cases[] = {
      {"a stranger", kBob, false, false, "加好友", false, "加入黑名单", ""},
      {"a blacklisted stranger", kBob, false, true, "加好友", false, "移除黑名单",
       "已添加至黑名单，小主将不会受到对方消息"},
      {"a friend", kBob, true, false, "发消息", true, nullptr, ""},
      {"a blacklisted friend", kBob, true, true, "发消息", true, nullptr, "已添加至黑名单，小主将不会受到对方消息"},
      {"the student, by uid", "10001", false, false, nullptr, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.restart();
    SetUp();
    if (c.isFriend) befriend(kBob, "小明");
    if (c.blacklisted) im->addToBlacklist(kBob, {});
    screen.runPending();
    Value reply = card;
    // For the uid case the reply names the student's own account, so the card shows no action,
    // link or line.
    if (c.iddd == "10001") reply.set("faccid", kMe);
    screen.http().onPath("GET", "/kemoraapi/v1/users/im/friends/" + c.iddd).always().json(reply);
    openDetail(c.iddd);
    EXPECT_EQ(detail->faMessageBt() != nullptr, c.action != nullptr);
    if (c.action) EXPECT_EQ(detail->faMessageBt()->kmlabel()->text(), c.action);
    EXPECT_EQ(!detail->explainBt()->isHidden(), c.more);
    EXPECT_EQ(detail->addBlackList() && !detail->addBlackList()->isHidden(), c.link != nullptr);
    if (c.link) EXPECT_EQ(detail->addBlackList()->text(), c.link);
    EXPECT_EQ(detail->alertLab() != nullptr, c.line != nullptr);
    if (c.line) EXPECT_EQ(detail->alertLab()->text(), c.line);
    if (QString(c.what) == "a blacklisted friend") screen.snapshot("social-card-friend");
  }
}

TEST_F(CardPages, MissingTextsShowTheirStandInsAndTheCardIsLaidOutAnewOnEachReturn) {
  // Nickname, city and signature are missing; gender is 2 and level is 3.
  serveCard(Value{{"faccid", kBob}, {"gender", 2}, {"province", "浙江"}, {"school", ""}, {"level", 3}});
  openDetail();
  for (const char* shows : {"没有名字", "未知", "这个家伙很懒，什么都没留下", "lv.3"})
    EXPECT_TRUE(screen.isShowing(shows)) << shows;
  const QStringList pictures = pictureNames(detail->card());
  // Gender 2 shows this picture and neither the male nor the female one.
  EXPECT_TRUE(pictures.contains("dandan_icon"));
  EXPECT_FALSE(pictures.contains("male"));
  EXPECT_FALSE(pictures.contains("female"));

  // Back from a page above: one card, one action button, one line, one link.
  auto above = std::make_shared<ui::ViewController>();
  // Pushing a page over the card and popping back lays the card out again from a second GET. Each
  // text must then appear once.
  screen.topNavigationController()->pushViewController(above, false);
  screen.settle();
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(screen.viewsWithText("加好友").size(), 1u);
  EXPECT_EQ(screen.viewsWithText("加入黑名单").size(), 1u);
  EXPECT_EQ(screen.viewsWithText("没有名字").size(), 1u);
  EXPECT_EQ(screen.http().count("GET", "/users/im/friends"), 2);
}

TEST_F(CardPages, AFailedCardSaysSoAndARefusedSessionSignsOut) {
  // A 500 reply gives a hint and keeps the student signed in.
  screen.http().onPath("GET", "/kemoraapi/v1/users/im/friends/kmim10002").status(500);
  openDetail();
  EXPECT_EQ(hintOn(*detail), "获取同学信息失败，请稍后再试");
  EXPECT_FALSE(signedOut());
  screen.restart();
  SetUp();
  // A 403 reply signs the student out.
  screen.http().onPath("GET", "/kemoraapi/v1/users/im/friends/kmim10002").status(403);
  openDetail();
  EXPECT_TRUE(signedOut());
}

TEST_F(CardPages, SendMessageOpensTheChatWithTheCardsAccount) {
  befriend(kBob, "小明");
  serveCard(card);
  openDetail();
  // The message button opens the chat on the card's account, kBob.
  ASSERT_TRUE(tapCaption(screen, "发消息"));
  screen.settle();
  auto chat = screen.topAs<ChatViewController>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->faccid(), kBob);
}

}  // namespace
