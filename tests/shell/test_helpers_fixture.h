#pragma once
// What every shell-widget test starts from: the common screen-test start
// (ScreenTest), with the session record at hand; and a tab controller
// stand-in that records what the screens ask of it.
#include "ScreenTest.h"

#include "session/UserInfo.h"
#include "shell/KMTabBarHost.h"

#include <vector>

class ShellTest : public ScreenTest {
 protected:
  UserInfo& user() { return UserInfo::shareUserInfo(); }
};

// A tab controller stand-in that records what the screens ask of it.
class RecordingTabHost : public KMTabBarHost {
 public:
  void setIsShowKMTabbar(bool hide) override {
    barHidden = hide;
    calls.push_back(hide);
  }
  void returnToStudyTab() override { ++studyReturns; }
  bool barHidden = false;
  std::vector<bool> calls;
  int studyReturns = 0;
};
