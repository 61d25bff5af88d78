// The study tab against the stand-in over loopback HTTP, with the program's
// own HTTP client and the whole application: a new student registers from
// the study tab's welcome pager, passes the three profile pages and the zone
// splash, meets the first-task guide and sees the book list with the header
// figures. Snapshots of each step go to the screens folder.
#include "ShellRoad.h"
#include "account/RegViewController.h"
#include "account/ZheZhaoViewController.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/StudyViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

#include "QStringPrinting.h"

namespace {

class StudyRoad : public ShellRoad {
 protected:
  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ASSERT_TRUE(startStandin("e2e-study-key-0123456789abcdef01"));
  }

  std::shared_ptr<StudyViewController> study() const { return root<StudyViewController>(0); }
};

TEST_F(StudyRoad, ANewStudentPassesTheOnboardingAndTheSplashAndSeesTheBooks) {
  launch();
  auto tab = study();

  // ---- The gate: the welcome pager; registration from it ----
  ASSERT_NO_FATAL_FAILURE(registerFromPager("13922223333", "secret1"));
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "2");

  // ---- The three profile pages ----
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("你的年级") && screen.isShowing("四年级"); }, "the grade page"));
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  ASSERT_TRUE(tapCaption("初一"));
  screen.settle();
  screen.snapshot("e2e-study-onboarding-grade");
  ASSERT_TRUE(screen.tap(tab->nextBt()));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("你眼中的自己"); }, "the self-evaluation page"));
  EXPECT_EQ(UserInfo::shareUserInfo().grade().text(), "7");
  ASSERT_TRUE(tapCaption("棒棒の学星"));
  screen.settle();
  screen.snapshot("e2e-study-onboarding-self");
  ASSERT_TRUE(screen.tap(tab->nextBt()));
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("你希望在知岛课堂认识"); }, "the last page"));
  ASSERT_TRUE(screen.tap(tab->blueView()->viewWithTag(300)));
  ASSERT_TRUE(waitFor([&] { return tab->sexId() == "-1"; }, "the gender save"));
  ASSERT_TRUE(screen.tap(tab->blueView()->viewWithTag(402)));
  ASSERT_TRUE(waitFor([&] { return tab->nextBt()->isUserInteractionEnabled(); }, "the friend-preference save"));
  screen.settle();
  screen.snapshot("e2e-study-onboarding-other");
  ASSERT_TRUE(screen.tap(tab->nextBt()));

  // ---- The zone splash ----
  ASSERT_TRUE(waitFor([&] { return tab->huanquLab() && tab->huanquLab()->text().startsWith("二区"); }, "the zone list"));
  EXPECT_TRUE(screen.isShowing("边学习，边赚零花钱！"));
  EXPECT_EQ(tab->serversArray().size(), 3);
  screen.settle();
  screen.snapshot("e2e-study-zone-splash");
  ASSERT_TRUE(screen.tap(tab->goButton()));

  // ---- The end of the first run: the first-task guide over the study tab ----
  ASSERT_TRUE(waitFor([&] { return platform::UserDefaults::standard().string("show") == "0"; }, "the profile reload"));
  ASSERT_TRUE(waitFor([&] { return tabs->blackBgView() != nullptr; }, "the first-task guide"));
  ASSERT_TRUE(waitFor([&] { return tab->resultArray().size() > 0 && tab->huoyueduBt(); }, "the books and figures"));
  quiet();
  EXPECT_EQ(UserInfo::shareUserInfo().gender().text(), "1");
  EXPECT_EQ(UserInfo::shareUserInfo().achievement().text(), "2");
  EXPECT_EQ(UserInfo::shareUserInfo().tendency().text(), "2");
  EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);
  screen.snapshot("e2e-study-first-task-guide");

  // The dark area closes the guide; the study tab shows its books and figures.
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_TRUE(tab->table()->numberOfSections() > 0);
  EXPECT_TRUE(tab->isOpen()) << "the first book opened";
  EXPECT_EQ(tab->levelXBLabel()->text(), "lv.1");
  EXPECT_FALSE(tab->jinbiLabel()->text().trimmed().isEmpty());
  EXPECT_EQ(tab->danmuRows().size(), 5u) << "the go button switched the bullet comments on";
  screen.snapshot("e2e-study-tab");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

}  // namespace
