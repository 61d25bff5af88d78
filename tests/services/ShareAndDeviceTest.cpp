// The share outbox, the device id and the push token.
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/core/Value.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/LocalShareClient.h"
#include "platform/services/PushRegistration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using platform::Value;
using services::ShareScene;
using services::ShareService;

namespace {

// Points the settings' data folder at a fresh temporary directory, so the outbox and device-id
// files land there. TearDown restores the previous folder for later tests.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = platform::Settings::current().dataDir;
    platform::Settings::current().dataDir = dir.path();
  }
  void TearDown() override { platform::Settings::current().dataDir = saved; }

  // Reads the outbox as one JSON Value per non-empty line. A missing file gives an empty list,
  // which the tests read as nothing sent.
  QList<Value> outbox() const {
    QList<Value> lines;
    QFile file(dir.path() + "/share-outbox.jsonl");
    if (!file.open(QIODevice::ReadOnly)) return lines;
    // A trailing newline leaves an empty last piece after the split, and that piece is skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) lines.append(Value::fromJson(line));
    }
    return lines;
  }

  platform::TestClock clock;
  QTemporaryDir dir;
  QString saved;
};

TEST_F(ServicesTest, EachShareIsOneOutboxLineWithoutPictureBytes) {
  // Both services append to the one outbox file, in call order.
  services::LocalShareClient wechat(ShareService::WeChat);
  wechat.registerApp("wx0000000000000000");
  QImage thumbnail(140, 140, QImage::Format_ARGB32);
  thumbnail.fill(Qt::red);

  EXPECT_TRUE(wechat.isInstalled());
  EXPECT_TRUE(wechat.sendWebPage("来挑战我", "第一行\n第二行", thumbnail, "http://127.0.0.1:8080/promos/invit/info?u=7",
                                 ShareScene::Timeline));
  services::LocalShareClient weibo(ShareService::Weibo);
  services::WeiboPostRequest post;
  post.text = "标题\nhttp://x/y";
  post.authorize = {"https://api.weibo.com/oauth2/default.html", "all"};
  post.accessToken = "wb-secret-token";
  post.userInfo = Value{{"ShareMessageFrom", "Test"}};
  EXPECT_TRUE(weibo.sendWeiboPost(post));

  const auto lines = outbox();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0]["service"].text(), "wechat");
  EXPECT_EQ(lines[0]["kind"].text(), "webpage");
  EXPECT_EQ(lines[0]["scene"].text(), "timeline");
  EXPECT_EQ(lines[0]["title"].text(), "来挑战我");
  EXPECT_EQ(lines[0]["description"].text(), "第一行\n第二行");
  EXPECT_EQ(lines[0]["link"].text(), "http://127.0.0.1:8080/promos/invit/info?u=7");
  // Only the picture's size is recorded, never its pixels.
  EXPECT_EQ(lines[0]["thumbnail"], Value({{"width", 140}, {"height", 140}}));
  EXPECT_TRUE(lines[0]["registered"].boolValue());
  // The time is only checked to be present; its format is not pinned.
  EXPECT_FALSE(lines[0]["time"].text().isEmpty());
  EXPECT_EQ(lines[1]["service"].text(), "weibo");
  EXPECT_EQ(lines[1]["kind"].text(), "post");
  EXPECT_EQ(lines[1]["text"].text(), "标题\nhttp://x/y");
  // The post set no image, so the field is null.
  EXPECT_TRUE(lines[1]["image"].isNull());
  EXPECT_EQ(lines[1]["authorize"],
            Value({{"redirectURI", "https://api.weibo.com/oauth2/default.html"}, {"scope", "all"}}));
  EXPECT_EQ(lines[1]["userInfo"], Value({{"ShareMessageFrom", "Test"}}));
  // Whether a token went with the post, never the token itself.
  EXPECT_TRUE(lines[1]["accessToken"].boolValue());
  // The raw file is scanned as well, because the parsed boolean alone would not show that the
  // token text appears nowhere in the file.
  QFile file(dir.path() + "/share-outbox.jsonl");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("wb-secret-token"));
  // This Weibo client never called registerApp, unlike the WeChat one.
  EXPECT_FALSE(lines[1]["registered"].boolValue());
}

// A service refuses scenes it cannot take: QQ cannot post to Timeline, WeChat cannot post to Zone,
// and QQ cannot send a Weibo post. Refusals write nothing, while QQ to Zone succeeds even
// unregistered and with an empty image.
TEST_F(ServicesTest, SharesAServiceCannotTakeAreRefused) {
  services::LocalShareClient qq(ShareService::QQ);
  services::LocalShareClient wechat(ShareService::WeChat);
  EXPECT_FALSE(qq.sendWebPage("t", "d", QImage(), "http://l", ShareScene::Timeline));
  EXPECT_FALSE(wechat.sendWebPage("t", "d", QImage(), "http://l", ShareScene::Zone));
  EXPECT_FALSE(qq.sendWeiboPost({"t", QImage(), {}, {}, {}}));
  EXPECT_TRUE(outbox().isEmpty());
  EXPECT_TRUE(qq.sendWebPage("t", "d", QImage(), "http://l", ShareScene::Zone));
  EXPECT_EQ(outbox().size(), 1);
}

TEST_F(ServicesTest, WeiboDebugSwitchAndSharedClients) {
  // weibo() is a shared instance whose debug and registration state persist until setShared
  // replaces it.
  auto& weibo = services::ShareClient::weibo();
  EXPECT_EQ(weibo.service(), ShareService::Weibo);
  weibo.setDebugMode(true);
  EXPECT_TRUE(weibo.debugMode());
  EXPECT_FALSE(weibo.registerApp(""));
  EXPECT_TRUE(weibo.registerApp("1234567890"));
  EXPECT_TRUE(weibo.isRegistered());
  EXPECT_EQ(services::ShareClient::qq().service(), ShareService::QQ);
  // Passing nullptr installs a fresh default, which reads as unregistered.
  services::ShareClient::setShared(ShareService::Weibo, nullptr);
  EXPECT_FALSE(services::ShareClient::weibo().isRegistered());
}

TEST_F(ServicesTest, DeviceIdIsCreatedOnceOwnerOnlyAndStableAcrossInstances) {
  // The id is a UUID in upper case without braces. It is written once to the device-id file and
  // read back by later instances, and the default constructor uses the data folder set in SetUp.
  const QString first = services::DeviceInfo(dir.path()).deviceId();
  EXPECT_FALSE(QUuid(first).isNull());
  EXPECT_EQ(first, first.toUpper());
  EXPECT_FALSE(first.startsWith('{'));
  EXPECT_EQ(services::DeviceInfo(dir.path()).deviceId(), first);
  EXPECT_EQ(services::DeviceInfo().deviceId(), first) << "the default is the settings' data folder";

  const auto permissions = QFile::permissions(dir.path() + "/device-id");
  EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
  // The owner may read the file; group and others may not read it, and others may not write it.
  EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));

  QTemporaryDir other;
  EXPECT_NE(services::DeviceInfo(other.path()).deviceId(), first);
}

// Content that does not parse as a UUID is replaced, and the second read shows the replacement was
// saved.
TEST_F(ServicesTest, UnreadableDeviceIdFileIsReplacedWithAFreshId) {
  QFile file(dir.path() + "/device-id");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<garbage>");
  file.close();
  const QString id = services::DeviceInfo(dir.path()).deviceId();
  EXPECT_FALSE(QUuid(id).isNull());
  EXPECT_EQ(services::DeviceInfo(dir.path()).deviceId(), id);
}

TEST_F(ServicesTest, DeviceDescribesTheRealSystem) {
  services::DeviceInfo device(dir.path());
  EXPECT_EQ(device.systemName(), QSysInfo::productType());
  EXPECT_EQ(device.systemVersion(), QSysInfo::productVersion());
  EXPECT_EQ(device.deviceName(), QSysInfo::machineHostName());
  EXPECT_FALSE(device.model().isEmpty());
}

// The token arrives only on the clock and is 32 bytes long. registeredTypes reports the flags
// requested.
TEST_F(ServicesTest, PushTokenArrivesLaterAndIsStableForTheDevice) {
  QByteArray token;
  services::PushRegistration::shared().registerForRemoteNotifications(
      services::PushAlert | services::PushBadge | services::PushSound, [&](const QByteArray& t) { token = t; });
  EXPECT_TRUE(token.isEmpty());
  clock.runPending();
  EXPECT_EQ(token.size(), 32);
  EXPECT_EQ(services::PushRegistration::shared().registeredTypes(), 7);

  // Registering again, even with fewer types, yields the same token, which equals tokenForDevice
  // of the device id.
  QByteArray again;
  services::PushRegistration::shared().registerForRemoteNotifications(services::PushAlert,
                                                                     [&](const QByteArray& t) { again = t; });
  clock.runPending();
  EXPECT_EQ(again, token);
  EXPECT_EQ(token, services::PushRegistration::tokenForDevice(services::DeviceInfo(dir.path()).deviceId()));
}

}  // namespace
