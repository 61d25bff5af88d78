// Start-up: the window, the five stacks in order, the outside services, the
// activation bookkeeping ("date1", "date2", "AAAAAA").
#include "test_launch_shell.h"

#include "mall/ExchangeViewController.h"
#include "platform/core/Settings.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/PushRegistration.h"
#include "platform/ui/Color.h"
#include "platform/ui/Window.h"
#include "profile/MyViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/RewardViewController.h"
#include "study/StudyViewController.h"

namespace {

// Adds nothing to TabShellTest, so each case starts with a fresh recording client, a fresh session
// record and an answered reminder poll.
class LaunchTest : public TabShellTest {};

// Where keepLaunchLog puts what it receives; it is null outside the window in which the handler is
// installed, and messages logged then are dropped.
QStringList* launchLog = nullptr;
// Keeps only the message text and ignores the type and context, so the filters below match on text
// alone.
void keepLaunchLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (launchLog) *launchLog << message;
}

TEST_F(LaunchTest, FirstLaunchBuildsTheFiveTabsInOrderAndLogsInToNothing) {
  int activations = 0;
  auto token = std::make_shared<int>(0);
  // Subscribed before launch, so the post from launch's own activation is counted; the token keeps
  // the observer alive for the whole case.
  platform::NotificationCenter::shared().addObserver("AAAAAA", token, [&](const platform::Value&) { ++activations; });

  launch();

  ASSERT_TRUE(tabs);
  EXPECT_EQ(ui::Window::keyWindow(), delegate->window());
  EXPECT_EQ(delegate->window()->view()->backgroundColor(), ui::rgb(41, 92, 93));
  EXPECT_EQ(screen.rootViewController(), tabs);
  // The five stacks are checked by index against the roots, titles and tags below, so any
  // reordering of the bar fails here.
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  const QStringList roots = {"StudyViewController", "RewardViewController", "ExchangeViewController",
                             "FindViewController", "MyViewController"};
  const QStringList titles = {"学习", "领赏", "兑换", "发现", "我"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(stack(i)) << i;
    EXPECT_EQ(stack(i)->rootViewController()->className(), roots[i]);
    EXPECT_EQ(tabs->barButton(i)->title(ui::ControlState::Normal), titles[i]);
    EXPECT_EQ(tabs->barButton(i)->tag(), i);
  }
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // The selected button is disabled, so index 0 reads false while indices 1 to 4 read true.
  EXPECT_FALSE(tabs->barButton(0)->isEnabled()) << "the selected tab's button carries the selected look";
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(tabs->barButton(i)->isEnabled()) << i;

  // Loading the tab controller polls twice, with the version and a timestamp.
  EXPECT_EQ(polls(), 2) << screen.http().describe();
  // Only one poll's query is checked: g must be "g1", while ver and ts need only be non-empty
  // because they vary with the build and the clock.
  const auto* poll = screen.http().find("GET", "/users/remind");
  ASSERT_TRUE(poll);
  EXPECT_EQ(poll->queryItem("g"), "g1");
  EXPECT_FALSE(poll->queryItem("ver").isEmpty());
  EXPECT_FALSE(poll->queryItem("ts").isEmpty());

  // Launch writes date2 when the application becomes active; date1 is written only on going to the
  // background, which a first launch never does.
  EXPECT_TRUE(platform::UserDefaults::standard().object("date2").isDate());
  EXPECT_FALSE(platform::UserDefaults::standard().contains("date1"));
  EXPECT_EQ(activations, 1);

  // One registration, whose certificate part after the recording client's "|" is "devPush". No
  // login of either kind happens without a stored account.
  ASSERT_EQ(im->registrations.size(), 1);
  EXPECT_TRUE(im->registrations[0].endsWith("|devPush"));
  EXPECT_TRUE(im->logins.empty());
  EXPECT_TRUE(im->autoLogins.empty());
  EXPECT_TRUE(services::ShareClient::weibo().isRegistered());
  EXPECT_TRUE(services::ShareClient::weibo().debugMode());
  // Weibo is registered in debug mode, but it has no token until a response arrives.
  EXPECT_TRUE(delegate->wbtoken().isEmpty());

  // No session: the study tab asks the student to sign in.
  EXPECT_TRUE(welcomePagerShown(screen));
  EXPECT_FALSE(screen.isShowingPart("其他设备"));
}

TEST_F(LaunchTest, AStoredAccountWithoutTokenLogsInButSkipsTheAutomaticLogin) {
  auto& store = platform::UserDefaults::standard();
  store.setObject("acc-7", "accid");
  store.synchronize();
  // The reset comes after the store is written, so the shared record reloads from the values that
  // launch will read.
  UserInfo::resetSharedForTesting();

  launch();

  // The launch login still goes out, with an empty token, and no automatic login follows.
  ASSERT_EQ(im->logins.size(), 1u);
  EXPECT_EQ(im->logins[0].account, "acc-7");
  EXPECT_TRUE(im->logins[0].token.isEmpty());
  EXPECT_TRUE(im->autoLogins.empty());
}

TEST_F(LaunchTest, AStoredAccountLogsInOnceAtLaunchThenAutomaticallyOnEachReturn) {
  storeSession();
  launch();
  // Advancing time lets the local client's login completion run before loginErrors is read.
  screen.advance(1.0);

  // One login at launch, and it is not cancelled by the launch's own activation.
  ASSERT_EQ(im->logins.size(), 1u);
  EXPECT_EQ(im->logins[0].account, "acc-101");
  EXPECT_EQ(im->logins[0].token, "imtok");
  EXPECT_TRUE(im->autoLogins.empty());
  // One completion, reporting the empty string for success.
  EXPECT_EQ(im->loginErrors, QStringList{""});
  EXPECT_EQ(im->currentAccount(), "acc-101");
  // Signed in: the study tab does not ask again.
  EXPECT_FALSE(welcomePagerShown(screen));

  // Each background and active cycle adds one automatic login and no launch login: after one
  // return autoLogins has 1 entry, after two it has 2.
  for (size_t returns = 1; returns <= 2; ++returns) {
    screen.application()->enterBackground();
    screen.application()->becomeActive();
    EXPECT_EQ(im->logins.size(), 1u) << "only the automatic login repeats";
    ASSERT_EQ(im->autoLogins.size(), returns);
    EXPECT_EQ(im->autoLogins.back().account, "acc-101");
    EXPECT_EQ(im->autoLogins.back().token, "imtok");
  }
}

TEST_F(LaunchTest, TheLaunchLoginLogsAnErrorOnlyWhenThereIsOne) {
  // Two cases, with and without the stored acctoken; startOver gives each case its own driver and
  // application.
  for (const bool withToken : {true, false}) {
    startOver();
    auto& store = platform::UserDefaults::standard();
    store.setObject("acc-7", "accid");
    if (withToken) store.setObject("imtok", "acctoken");
    store.synchronize();
    UserInfo::resetSharedForTesting();

    QStringList messages;
    launchLog = &messages;
    // The handler is installed only around launch and the one-second advance, and the previous one
    // is restored afterwards, so logging elsewhere is left as it was.
    const QtMessageHandler previous = qInstallMessageHandler(keepLaunchLog);
    launch();
    screen.advance(1.0);
    qInstallMessageHandler(previous);
    launchLog = nullptr;

    ASSERT_EQ(im->loginErrors.size(), 1);
    const QString error = im->loginErrors[0];
    // With a token the login reports an empty error; without one it reports a non-empty error.
    EXPECT_EQ(error.isEmpty(), withToken);
    const QStringList errorLines = messages.filter("IM 登录error");
    if (withToken) {
      EXPECT_TRUE(errorLines.isEmpty()) << errorLines.join(" | ").toStdString();
    } else {
      // Exactly one error line, made of "IM 登录error : " followed by the reported error.
      EXPECT_EQ(errorLines, QStringList{"IM 登录error : " + error});
    }
    EXPECT_GE(messages.filter("userID:").size(), 1) << messages.join(" | ").toStdString();
  }
}

TEST_F(LaunchTest, BackgroundAndBackWritesDate1ThenDate2AndPostsAfterDate2) {
  launch();
  auto& store = platform::UserDefaults::standard();
  // The date2 written by launch's own activation, which date1 must not precede.
  const QDateTime firstActive = store.object("date2").date();

  QDateTime date2SeenAtPost;
  auto owner = std::make_shared<int>(0);
  // Registered after launch, so launch's own post is missed and date2SeenAtPost stays invalid
  // until the next activation.
  platform::NotificationCenter::shared().addObserver("AAAAAA", owner, [&](const platform::Value&) {
    date2SeenAtPost = platform::UserDefaults::standard().object("date2").date();
  });

  screen.advance(10.0);
  screen.application()->enterBackground();
  const QDateTime date1 = store.object("date1").date();
  ASSERT_TRUE(date1.isValid());
  EXPECT_GE(date1, firstActive);
  EXPECT_FALSE(date2SeenAtPost.isValid()) << "going to the background posts nothing";

  screen.advance(30.0);
  screen.application()->becomeActive();
  const QDateTime date2 = store.object("date2").date();
  // 30 seconds of simulated time between background and active give exactly 30000 ms between date1
  // and date2, so both stamps follow the driver's clock.
  EXPECT_EQ(date1.msecsTo(date2), 30000);
  EXPECT_EQ(date2SeenAtPost, date2) << "\"AAAAAA\" comes after \"date2\" is stored";
}

TEST_F(LaunchTest, ThePushTokenGoesToTheMessagingClientUnchanged) {
  launch();
  screen.advance(1.0);
  // The registration's token, as the platform gave it.
  ASSERT_EQ(im->pushTokens.size(), 1);
  // The registration at launch hands over the token that the push service gives for this device
  // id.
  EXPECT_EQ(im->pushTokens[0], services::PushRegistration::tokenForDevice(services::DeviceInfo().deviceId()));
  // Any token, byte for byte (zero bytes and all).
  const QByteArray token = QByteArray::fromHex("00ff10200000a5");
  // Called directly on the delegate, as the platform would call it after registering.
  delegate->didRegisterForRemoteNotificationsWithDeviceToken(*screen.application(), token);
  ASSERT_EQ(im->pushTokens.size(), 2);
  EXPECT_EQ(im->pushTokens[1], token);
}

TEST_F(LaunchTest, DelegateHelpers) {
  launch();
  EXPECT_EQ(AppDelegate::shared(), delegate);
  // Portrait only, for the delegate's own window.
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(delegate->window()), AppDelegate::kPortraitMask);
  // An empty response before any token leaves wbtoken empty; after "wb-1", a later empty response
  // keeps "wb-1".
  delegate->didReceiveWeiboResponse(QString());
  EXPECT_TRUE(delegate->wbtoken().isEmpty());
  delegate->didReceiveWeiboResponse("wb-1");
  EXPECT_EQ(delegate->wbtoken(), "wb-1");
  delegate->didReceiveWeiboResponse(QString());
  EXPECT_EQ(delegate->wbtoken(), "wb-1") << "an answer without a token keeps the last one";

  // Empty until the SBFormattedPhoneNumber default is set, then returned exactly as stored.
  EXPECT_TRUE(delegate->getPhoneNumber().isEmpty());
  platform::UserDefaults::standard().setObject("+86 138", "SBFormattedPhoneNumber");
  EXPECT_EQ(delegate->getPhoneNumber(), "+86 138");
  const QStringList info = delegate->getIphoneInfo();
  // Five labelled lines; only the labels of the first and the last are checked.
  ASSERT_EQ(info.size(), 5);
  EXPECT_TRUE(info[0].startsWith("手机别名: "));
  EXPECT_TRUE(info[4].startsWith("国际化区域名称: "));
}

}  // namespace
