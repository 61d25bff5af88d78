/*
 * Checks how Settings::fromEnvironmentAndArguments layers its values: built-in defaults, then the
 * KEMORA_ environment variables, then command-line options, each layer overriding the one before.
 * Host URLs lose their trailing slashes, screen sizes are read as width x height, and a malformed
 * or missing value leaves the earlier layer's setting in place. The fixture saves and unsets all
 * nine variables before each test and restores them afterwards, while ScopedEnv sets one variable
 * for the length of a single test. Settings::current is checked to be a single instance that can
 * be assigned and restored.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/core/Settings.h"

using platform::Settings;

namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  // Whether the variable was set is recorded apart from its value, because qgetenv returns an
  // empty array both for unset and for set-to-empty, and the destructor must tell restoring from
  // unsetting.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
    had_ = qEnvironmentVariableIsSet(name);
    old_ = qgetenv(name);
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Kept as a pointer, so the name must outlive the object; every caller here passes a string
  // literal.
  const char* name_;
  bool had_ = false;
  QByteArray old_;
};

// Every variable the settings read in these tests; SetUp unsets each one so the environment the
// tests run in cannot change the defaults they expect.
const char* const kVariables[] = {"KEMORA_API",    "KEMORA_WEB",       "KEMORA_IMAGES", "KEMORA_SIGNING_KEY",
                                  "KEMORA_IM_KEY", "KEMORA_WEIBO_KEY", "KEMORA_DATA",   "KEMORA_SCREEN",
                                  "KEMORA_IM"};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) {
      // Saves each variable's name, value and whether it was set, so TearDown can tell a variable
      // to restore from one to remove.
      saved.emplace_back(v, qgetenv(v), qEnvironmentVariableIsSet(v));
      qunsetenv(v);
    }
  }
  void TearDown() override {
    // The ScopedEnv locals of a test are destroyed before TearDown runs, so this restoration is
    // the last word on each variable.
    for (const auto& [name, value, was] : saved) {
      if (was)
        qputenv(name, value);
      else
        qunsetenv(name);
    }
  }
  std::vector<std::tuple<const char*, QByteArray, bool>> saved;
};

TEST_F(SettingsTest, DefaultsPointAtTheLocalStandIn) {
  const Settings s = Settings::fromEnvironmentAndArguments({"kemora"});
  EXPECT_EQ(s.apiHost, "http://127.0.0.1:8080");
  EXPECT_EQ(s.webHost, "http://127.0.0.1:8080");
  EXPECT_EQ(s.imageHost, "http://127.0.0.1:8000");
  EXPECT_EQ(s.imHost, "http://127.0.0.1:8080");
  EXPECT_EQ(s.signingKey, Settings::defaultSigningKey());
  // Whatever the default signing key is, it must be exactly 32 lowercase hexadecimal digits.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(Settings::defaultSigningKey()).hasMatch());
  EXPECT_FALSE(s.imAppKey.isEmpty());
  EXPECT_FALSE(s.weiboAppKey.isEmpty());
  EXPECT_FALSE(s.dataDir.isEmpty());
  EXPECT_EQ(s.screen, QSize(375, 667));
}

TEST_F(SettingsTest, EnvironmentOverridesDefaults) {
  ScopedEnv api("KEMORA_API", "http://api.example:9000/");
  // Both trailing slashes are stripped, not only the last.
  ScopedEnv web("KEMORA_WEB", "http://web.example//");
  ScopedEnv images("KEMORA_IMAGES", "http://img.example");
  ScopedEnv key("KEMORA_SIGNING_KEY", "00112233445566778899aabbccddeeff");
  ScopedEnv im("KEMORA_IM_KEY", "im-from-env");
  ScopedEnv weibo("KEMORA_WEIBO_KEY", "weibo-from-env");
  ScopedEnv data("KEMORA_DATA", "/tmp/kemora-env-data");
  ScopedEnv screen("KEMORA_SCREEN", "320x568");
  ScopedEnv imHost("KEMORA_IM", "http://im.example:7000/");
  const Settings s = Settings::fromEnvironmentAndArguments({"kemora"});
  EXPECT_EQ(s.imHost, "http://im.example:7000");
  EXPECT_EQ(s.apiHost, "http://api.example:9000");
  EXPECT_EQ(s.webHost, "http://web.example");
  EXPECT_EQ(s.imageHost, "http://img.example");
  EXPECT_EQ(s.signingKey, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(s.imAppKey, "im-from-env");
  EXPECT_EQ(s.weiboAppKey, "weibo-from-env");
  EXPECT_EQ(s.dataDir, "/tmp/kemora-env-data");
  EXPECT_EQ(s.screen, QSize(320, 568));
}

TEST_F(SettingsTest, OptionsWinOverTheEnvironment) {
  ScopedEnv api("KEMORA_API", "http://from-env");
  ScopedEnv data("KEMORA_DATA", "/tmp/from-env");
  ScopedEnv screen("KEMORA_SCREEN", "320x568");
  const Settings s = Settings::fromEnvironmentAndArguments(
      {"kemora", "--api", "http://from-option/", "--web=http://web-option", "--images", "http://img-option",
       "--signing-key", "ffeeddccbbaa99887766554433221100", "--data", "/tmp/from-option", "--screen",
       "414x736", "--im", "http://im-option/"});
  EXPECT_EQ(s.imHost, "http://im-option");
  EXPECT_EQ(s.apiHost, "http://from-option");
  EXPECT_EQ(s.webHost, "http://web-option");
  EXPECT_EQ(s.imageHost, "http://img-option");
  EXPECT_EQ(s.signingKey, "ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(s.dataDir, "/tmp/from-option");
  EXPECT_EQ(s.screen, QSize(414, 736));
}

TEST_F(SettingsTest, MalformedOrMissingValuesKeepTheEarlierSetting) {
  ScopedEnv screen("KEMORA_SCREEN", "wide");
  const Settings s =
      Settings::fromEnvironmentAndArguments({"kemora", "--unknown", "x", "--screen", "0x10", "--api"});
  EXPECT_EQ(s.screen, QSize(375, 667));
  EXPECT_EQ(s.apiHost, "http://127.0.0.1:8080");
}

TEST_F(SettingsTest, CurrentIsOneAssignableInstance) {
  // current() gives a reference to one shared instance; the copy saved here is assigned back so
  // later tests see the original settings.
  Settings saved = Settings::current();
  Settings::current().apiHost = "http://assigned";
  EXPECT_EQ(Settings::current().apiHost, "http://assigned");
  Settings::current() = saved;
}

}  // namespace
