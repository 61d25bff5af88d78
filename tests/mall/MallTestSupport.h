#pragma once
// Shared set-up of the mall's screen tests: a driver with its clock, fake
// HTTP and fresh store, a signed-in student, fresh share clients, the test
// web engine; helpers for the share outbox, the 2-second hint, pictures and
// the web service's addresses.
#include "ScreenDriver.h"
#include "ScreenReads.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/services/LocalShareClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <ostream>

#include "QStringPrinting.h"

namespace mall_test {

using namespace screen_reads;

using platform::Value;

// A picture reply of `size` pixels in one colour.
inline FakeHttp::Reply pictureReply(QSize size = QSize(300, 200), QColor colour = QColor(200, 80, 40)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  FakeHttp::Reply reply;
  reply.contentType = "image/png";
  reply.body = ui::ImageCodec::pngData(image);
  return reply;
}

class MallScreens : public ::testing::Test {
 protected:
  ScreenDriver screen;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    UserInfo::resetSharedForTesting();
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
    UserInfo::shareUserInfo().setToken(Value("tok-mall"));
    UserInfo::shareUserInfo().setUid(Value("10001"));
  }
  void TearDown() override {
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
    UserInfo::resetSharedForTesting();
  }
};

}  // namespace mall_test
