// A logout in the whole application against the stand-in, with the
// program's own HTTP client: the demo student signs in at the study tab's
// gate, opens settings from the me tab and logs out; once every reply has
// come back the welcome pager shows without the "signed in elsewhere"
// notice, and so it does when the program starts again on the same data
// folder.
#include "ShellRoad.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/QtHttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "profile/MyViewController.h"
#include "profile/SetViewController.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/StudyViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "QStringPrinting.h"

namespace {

// The program's own client, counting what is still on its way, and the
// paths of the requests the services refused.
class CountingClient : public net::HttpClient {
 public:
  int inFlight = 0;
  QStringList refused;
  QStringList sentPaths;

  void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
            std::weak_ptr<const void> owner) override {
    ++inFlight;
    sentPaths << request.method + " " + QUrl(request.url).path();
    // The owner is checked here, so that a reply for a screen that is gone
    // still counts as come.
    inner_.send(
        request,
        [this, ok = std::move(ok), owner](const net::HttpResponse& response) {
          --inFlight;
          if (ok && !net::ownerIsGone(owner)) ok(response);
        },
        [this, fail = std::move(fail), owner, path = QUrl(request.url).path()](const net::HttpError& error,
                                                                             const net::HttpResponse& response) {
          --inFlight;
          if (error.status == 403) refused << path;
          if (fail && !net::ownerIsGone(owner)) fail(error, response);
        });
  }

 private:
  net::QtHttpClient inner_;
};

class LogoutRoad : public ShellRoad {
 protected:
  std::shared_ptr<CountingClient> client;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ASSERT_TRUE(startStandin("e2e-logout-key-0123456789abcdef01"));
  }
  void TearDown() override {
    // The application goes before the counting client it sends through.
    delegate.reset();
    tabs.reset();
    net::HttpClient::setShared(nullptr);
    ShellRoad::TearDown();
  }

  // The application starts with a counting client of its own.
  void launch() {
    client = std::make_shared<CountingClient>();
    net::HttpClient::setShared(client);
    UserInfo::resetSharedForTesting();
    ShellRoad::launch();
  }
  // A new driver (application, clock, screens) whose data folder holds what
  // the last one's held: the program started again on the same machine.
  void restartOnTheSameData() {
    QTemporaryDir kept;
    ASSERT_TRUE(kept.isValid());
    platform::UserDefaults::standard().synchronize();
    ASSERT_TRUE(copyFiles(screen.dataDir(), kept.path()));
    screen.restart();
    ASSERT_TRUE(copyFiles(kept.path(), screen.dataDir()));
    platform::UserDefaults::standard().open(screen.dataDir() + "/defaults.json");
  }
  static bool copyFiles(const QString& from, const QString& to) {
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Hidden)) {
      QFile::remove(to + "/" + f.fileName());
      if (!QFile::copy(f.absoluteFilePath(), to + "/" + f.fileName())) return false;
    }
    return QFile::exists(to + "/defaults.json");
  }
  // Every request sent has had its reply, and none follows for a while.
  bool everyReplyCame(const char* what) {
    for (int calm = 0; calm < 3;) {
      if (!waitFor([&] { return client->inFlight == 0; }, what)) return false;
      quiet(10);
      calm = client->inFlight == 0 ? calm + 1 : 0;
    }
    return true;
  }
  bool pagerWithoutNotice() const {
    return pagerShown() && !screen.isShowing(StudyViewController::kReLoginNotice);
  }
};

TEST_F(LogoutRoad, AfterALogoutTheNextStartShowsThePagerWithoutTheNotice) {
  launch();
  // Signed out, the tab controller's reminder polls are refused; that ends
  // nothing.
  ASSERT_TRUE(everyReplyCame("the launch's requests"));
  client->refused.clear();

  // ---- Sign in as the demo student from the study tab's gate ----
  ASSERT_TRUE(pagerWithoutNotice());
  ASSERT_NO_FATAL_FAILURE(signInAsDemoFromPager());
  ASSERT_TRUE(everyReplyCame("the study tab's requests"));
  // Whatever splash or guide came with the sign-in stays over the study tab;
  // the me tab is reached from the bar as soon as it is clear.
  auto study = root<StudyViewController>(0);
  if (study->goButton() && screen.isSeen(*study->goButton())) {
    screen.settle();
    ASSERT_TRUE(screen.tap(study->goButton()));
    ASSERT_TRUE(everyReplyCame("the zone splash"));
  }
  for (int i = 0; i < 4 && tabs->blackBgView(); ++i) {
    screen.tapAt(QPointF(5, 5));
    screen.settle();
  }
  EXPECT_TRUE(client->refused.isEmpty()) << "signed in, nothing is refused: " << client->refused.join(", ").toStdString();

  // ---- The me tab, settings, logout ----
  ASSERT_TRUE(screen.tap(tabs->barButton(KMTabBarController::Me)));
  screen.settle();
  ASSERT_TRUE(everyReplyCame("the me tab's requests"));
  ASSERT_TRUE(screen.tapTag(MyViewController::kSettingsTag));
  screen.settle();
  auto settings = screen.topAs<SetViewController>();
  ASSERT_TRUE(settings);
  client->refused.clear();
  client->sentPaths.clear();
  ASSERT_TRUE(screen.tap(settings->logoutButton()));
  ASSERT_TRUE(waitFor([&] { return UserInfo::shareUserInfo().token().isNothing(); }, "the logout"));
  ASSERT_TRUE(everyReplyCame("the requests after the logout"));
  screen.settle();

  auto& store = platform::UserDefaults::standard();
  EXPECT_EQ(store.string("ABC"), "XYZ") << "refused: " << client->refused.join(", ").toStdString();
  EXPECT_FALSE(client->sentPaths.join(' ').contains("/users//")) << client->sentPaths.join(", ").toStdString();
  EXPECT_FALSE(client->sentPaths.join(' ').contains("/promos/active/")) << client->sentPaths.join(", ").toStdString();
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);
  EXPECT_TRUE(pagerWithoutNotice());

  // ---- The program starts again on the same data folder ----
  delegate.reset();
  tabs.reset();
  restartOnTheSameData();
  if (HasFatalFailure()) return;
  launch();
  ASSERT_TRUE(everyReplyCame("the start's requests"));
  screen.settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "XYZ");
  EXPECT_TRUE(pagerWithoutNotice());
  screen.snapshot("e2e-logout-next-start");
}

}  // namespace
