#pragma once
// A fresh user-defaults store, a fresh session record, a test clock and known
// settings for each test; relaunch() plays a new start of the program on the
// same store file.
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/core/UserDefaults.h"
#include "session/UserInfo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SessionFixture : public ::testing::Test {
 protected:
  static constexpr const char* kSigningKey = "0123456789abcdef0123456789abcdef";

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    savedSettings_ = platform::Settings::current();
    platform::Settings::current().signingKey = QString::fromLatin1(kSigningKey);
    platform::Settings::current().imageHost = QStringLiteral("http://images.test:8000");
    platform::Settings::current().appVersion = QStringLiteral("1.4.2");
    platform::Settings::current().screen = QSize(375, 667);
    platform::Settings::current().dataDir = dir_.path();
    storePath_ = dir_.filePath(QStringLiteral("defaults.json"));
    platform::UserDefaults::standard().open(storePath_);
    UserInfo::resetSharedForTesting();
    clock_ = std::make_unique<platform::TestClock>(1400000000.0);
  }

  void TearDown() override {
    clock_.reset();
    UserInfo::resetSharedForTesting();
    platform::Settings::current() = savedSettings_;
  }

  // Writes the store, then reads it back from disk into a new record, as the
  // next launch would.
  UserInfo& relaunch() {
    platform::UserDefaults::standard().synchronize();
    platform::UserDefaults::standard().open(storePath_);
    UserInfo::resetSharedForTesting();
    return UserInfo::shareUserInfo();
  }

  platform::UserDefaults& store() { return platform::UserDefaults::standard(); }
  platform::TestClock& clock() { return *clock_; }
  // For tests on Qt's own loop (a real HTTP client): time is real again.
  void dropTestClock() { clock_.reset(); }

 private:
  QTemporaryDir dir_;
  QString storePath_;
  platform::Settings savedSettings_;
  std::unique_ptr<platform::TestClock> clock_;
};
