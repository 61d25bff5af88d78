#pragma once
// Shared set-up of the mall's screen tests: a driver with its clock, fake
// HTTP and fresh store, a signed-in student, fresh share clients, the test
// web engine; helpers for the share outbox, the 2-second hint, pictures and
// the web service's addresses.
#include "ScreenDriver.h"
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

using platform::Value;

inline QString web(const QString& path) { return platform::Settings::current().webHost + "/promos" + path; }
inline QString api(const QString& path) { return platform::Settings::current().apiHost + "/kemoraapi/v1" + path; }

// Every share the local clients wrote, oldest first.
inline QList<Value> outbox() {
  QList<Value> lines;
  QFile file(services::LocalShareClient::outboxPath());
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) lines << Value::fromJson(line);
  return lines;
}

// The text of the 2-second hint on a screen, or a null text when none shows.
inline QString hintOn(ui::ViewController& screen) {
  auto hud = screen.view()->viewWithTag(Alert::kHintTag);
  if (!hud || !hud->isVisibleInTree()) return QString();
  for (const auto& label : hud->descendantsOfType<ui::Label>())
    if (!label->text().isEmpty()) return label->text();
  return QString();
}

// Taps the button that carries `text` as its caption (a label laid over the
// button, which lets touches through to it).
inline ::testing::AssertionResult tapCaption(ScreenDriver& screen, const QString& text) {
  auto view = screen.viewWithText(text);
  if (!view) return ::testing::AssertionFailure() << "no caption " << text.toStdString();
  for (auto v = view; v; v = v->superview())
    if (auto button = std::dynamic_pointer_cast<ui::Button>(v)) return screen.tap(button);
  return screen.tap(view);
}

// Taps at the middle of a view as it shows in the window, whatever view
// there takes the touch (a label on a tappable sheet).
inline ::testing::AssertionResult tapOver(ScreenDriver& screen, const std::shared_ptr<ui::View>& view) {
  if (!view) return ::testing::AssertionFailure() << "no view";
  return screen.tapAt(view->presentedRectInRoot().center());
}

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
