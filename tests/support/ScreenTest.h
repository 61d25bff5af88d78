#pragma once
// What a screen test starts from: a screen driver (test clock, FakeHttp,
// fresh store and data folder), a fresh session record with no messaging
// client, the test web engine, a 375 x 667 screen and no registered tab
// controller. Every picture the code asks for must exist: a missing one
// fails the test.
#include "ScreenDriver.h"

#include "platform/core/Settings.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/KMTabBarHost.h"

#include <QRectF>
#include <QString>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedScreen_ = platform::Settings::current().screen;
    platform::Settings::current().screen = QSize(375, 667);
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    driver_ = std::make_unique<ScreenDriver>();
    UserInfo::resetSharedForTesting();
    services::IMClient::setShared(nullptr);
    KMTabBarHost::setCurrent(nullptr);
    ui::Image::clearMissingNames();
  }

  void TearDown() override {
    EXPECT_TRUE(ui::Image::missingNames().isEmpty())
        << "pictures without a file: " << ui::Image::missingNames().join(", ").toStdString();
    driver_.reset();
    KMTabBarHost::setCurrent(nullptr);
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
    platform::Settings::current().screen = savedScreen_;
  }

  ScreenDriver& screen() { return *driver_; }
  static qreal d(qreal n) { return ui::d(n); }

 private:
  std::unique_ptr<ScreenDriver> driver_;
  QSize savedScreen_;
};

// Frames compared to a tenth of a point.
inline ::testing::AssertionResult sameRect(const QRectF& actual, const QRectF& expected) {
  auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.1; };
  if (near(actual.x(), expected.x()) && near(actual.y(), expected.y()) && near(actual.width(), expected.width()) &&
      near(actual.height(), expected.height()))
    return ::testing::AssertionSuccess();
  auto str = [](const QRectF& r) {
    return QString::asprintf("(%.2f, %.2f, %.2f, %.2f)", r.x(), r.y(), r.width(), r.height()).toStdString();
  };
  return ::testing::AssertionFailure() << "frame " << str(actual) << ", expected " << str(expected);
}
