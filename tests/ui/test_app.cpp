// The application object: launch order, active and background following the
// window, the store in the data folder, the global delegate.
#include "ScreenDriver.h"
#include "test_controller_log.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Records each lifecycle callback by name in the order the Application posts it, so tests compare
// whole sequences. didFinishLaunching also builds the window and writes to the store, and later
// tests read both back.
class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  // Callback names in order of arrival; tests clear this after launch so their checks cover only
  // later transitions.
  QStringList events;
  // Owned here so the window outlives didFinishLaunching; tests reach it to hide, show or minimise
  // it.
  std::unique_ptr<ui::Window> window;
  // Wrapped in a NavigationController at launch; the first test expects it as the top controller
  // and checks its load and appearance entries.
  std::shared_ptr<lifecycle::Screen> root = lifecycle::Screen::make("root");
  // The last device token handed to the delegate; empty until registeredForRemoteNotifications is
  // called.
  QByteArray token;

  // Returns true for a successful launch. The "launched" key written here is read back by the test
  // that checks a value stored before launch is kept alongside it.
  bool didFinishLaunching(ui::Application& app) override {
    events << "didFinishLaunching";
    window = std::make_unique<ui::Window>();
    ui::setRootViewController(*window, ui::NavigationController::create(root));
    // The window must be shown: the tests below tie active and background to this window's
    // visibility and minimised state.
    window->makeKeyAndVisible();
    platform::UserDefaults::standard().setObject(platform::Value("yes"), "launched");
    return true;
  }
  void didBecomeActive(ui::Application&) override { events << "didBecomeActive"; }
  void willResignActive(ui::Application&) override { events << "willResignActive"; }
  void didEnterBackground(ui::Application&) override { events << "didEnterBackground"; }
  void willEnterForeground(ui::Application&) override { events << "willEnterForeground"; }
  void willTerminate(ui::Application&) override { events << "willTerminate"; }
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const QByteArray& t) override { token = t; }
};

class AppTest : public ::testing::Test {
 protected:
  ScreenDriver screen;
  // A fresh delegate per test; the shared pointer lets the first test check that delegateAs
  // returns this same object.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AppTest, LaunchFinishesThenBecomesActiveWithTheRootOnScreen) {
  // Empties the shared lifecycle log so entries from earlier tests, such as dealloc lines, do not
  // mix into the appearance check below.
  lifecycle::take();
  auto& app = screen.launch(delegate);
  // Launch must post didFinishLaunching before didBecomeActive, with nothing else between or after
  // them.
  EXPECT_EQ(delegate->events, QStringList({"didFinishLaunching", "didBecomeActive"}));
  EXPECT_EQ(app.state(), ui::Application::State::Active);
  EXPECT_EQ(ui::Application::shared(), &app);
  EXPECT_EQ(ui::Application::shared()->delegateAs<RecordingDelegate>(), delegate);
  EXPECT_EQ(app.keyWindow(), delegate->window.get());
  EXPECT_EQ(screen.topViewController(), delegate->root);
  // Only the root was put on the stack, so it loads once and appears once.
  EXPECT_EQ(lifecycle::takeAppearance(), QStringList({"root.viewDidLoad", "root.willAppear", "root.didAppear"}));
  // The store lives in the data folder.
  EXPECT_EQ(app.storePath(), screen.dataDir() + "/defaults.json");
  // The standard store writes to the same file the application reports.
  EXPECT_EQ(platform::UserDefaults::standard().filePath(), app.storePath());
}

TEST_F(AppTest, WhatATestStoredBeforeLaunchIsStillThereAfterIt) {
  // Stored before launch, while the value is only in memory; the test checks that launch keeps it
  // rather than replacing it with what is on disk.
  platform::UserDefaults::standard().setObject(platform::Value("13800000000"), "oldMobile");  // not yet on disk
  screen.launch(delegate);
  EXPECT_EQ(platform::UserDefaults::standard().string("oldMobile"), "13800000000");
  EXPECT_EQ(platform::UserDefaults::standard().string("launched"), "yes");
}

TEST_F(AppTest, HidingAndShowingTheWindowMovesBetweenBackgroundAndActiveOnce) {
  auto& app = screen.launch(delegate);
  // Drops the launch events so the counts below cover only the window's changes.
  delegate->events.clear();

  // Hiding the window sends the app to the background, resigning first and then entering the
  // background.
  delegate->window->hide();
  EXPECT_EQ(delegate->events, QStringList({"willResignActive", "didEnterBackground"}));
  EXPECT_EQ(app.state(), ui::Application::State::Background);
  // A second hide and an explicit enterBackground while already in the background must post
  // nothing, so the count stays at 2.
  delegate->window->hide();
  app.enterBackground();
  EXPECT_EQ(delegate->events.size(), 2) << "no change of state, nothing posted";

  // Coming back posts willEnterForeground before didBecomeActive, appended after the two earlier
  // entries.
  delegate->window->show();
  EXPECT_EQ(delegate->events,
            QStringList({"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"}));
  // Showing, activating and calling becomeActive while already active add nothing, so the count
  // stays at 4.
  delegate->window->show();
  delegate->window->activateWindow();
  app.becomeActive();
  EXPECT_EQ(delegate->events.size(), 4);
}

TEST_F(AppTest, MinimisingCountsAsGoingToTheBackground) {
  auto& app = screen.launch(delegate);
  delegate->events.clear();
  // Minimising counts as going to the background even though the window is not hidden.
  delegate->window->setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(app.state(), ui::Application::State::Background);
  // Clearing the minimised state and showing again gives one full round trip: four entries, each
  // posted once.
  delegate->window->setWindowState(Qt::WindowNoState);
  delegate->window->show();
  EXPECT_EQ(app.state(), ui::Application::State::Active);
  EXPECT_EQ(delegate->events,
            QStringList({"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"}));
}

TEST_F(AppTest, TerminationIsToldOnceAndTheDeviceTokenReachesTheDelegate) {
  auto& app = screen.launch(delegate);
  // 32 bytes, all the same value; the delegate must receive exactly this array.
  app.registeredForRemoteNotifications(QByteArray(32, '\x07'));
  EXPECT_EQ(delegate->token, QByteArray(32, '\x07'));
  delegate->events.clear();
  // Calling terminate a second time must not call willTerminate again, so the list holds exactly
  // one entry.
  app.terminate();
  app.terminate();
  EXPECT_EQ(delegate->events, QStringList({"willTerminate"}));
}

// Qt's own words (an editor's menu) read Chinese once the application is
// made; a missing catalogue is told, and nothing breaks.
TEST_F(AppTest, QtsOwnWordsReadChinese) {
  // The line edit is made after launch, so its standard menu is built with whatever translation
  // launch installed.
  screen.launch(delegate);
  QLineEdit edit;
  // createStandardContextMenu hands ownership of the menu to the caller; unique_ptr deletes it
  // when the test ends.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  // True when any entry begins with the word; a prefix match leaves room for a mnemonic or
  // shortcut text after it.
  auto has = [&](const QString& word) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(word); });
  };
  // Qt's catalogue writes Undo 撤消 (the older form of 撤销).
  EXPECT_TRUE(has(QStringLiteral("撤消")) || has(QStringLiteral("撤销"))) << texts.join('|').toStdString();
  EXPECT_TRUE(has(QStringLiteral("粘贴"))) << texts.join('|').toStdString();
  // An English "&Undo" entry would mean Qt's own catalogue was not installed.
  EXPECT_FALSE(has(QStringLiteral("&Undo"))) << texts.join('|').toStdString();

  // A folder that does not exist makes loadQtChinese return false instead of failing the run.
  EXPECT_FALSE(ui::Application::shared()->loadQtChinese(screen.dataDir() + "/no-such-folder"));
}

// Qt's own values (a file's date, a file type's name in the file dialog)
// read Chinese as its words do, on a machine whose language is English too:
// Qt reads the machine's language once, before anything is made, so the
// test runs itself again in a process of its own with English settings.
TEST(AppValues, QtsOwnValuesReadChineseWhateverTheMachinesLanguage) {
  // The outer run finds the variable empty and starts a child with it set; the child skips this
  // block. Both runs then make the checks below, the child under English settings.
  if (qEnvironmentVariableIsEmpty("KEMORA_TEST_MACHINE_IN_ENGLISH")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KEMORA_TEST_MACHINE_IN_ENGLISH", "1");
    // LC_ALL, LANG and LANGUAGE are all set so the child sees English whichever of them the locale
    // lookup reads.
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("LANG", "en_US.UTF-8");
    env.insert("LANGUAGE", "en_US:en");
    // The parent's run checks for leaks; a second check adds nothing.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test binary, filtered to this one test so the child does not rerun the
    // whole suite.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=AppValues.QtsOwnValuesReadChineseWhateverTheMachinesLanguage"});
    // Waits at most 300000 ms, five minutes; if the child is still running, the parent test fails
    // here.
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // With channels merged, a failure message carries the child's whole log. The PASSED line for
    // exactly one test rules out a filter that matched nothing, which would also exit with 0.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
  }
  // A fixed moment, so the expected strings below can be exact.
  const QDateTime moment(QDate(2026, 12, 14), QTime(22, 38, 5));
  // The system locale's short format must give the Chinese form, including in the child whose
  // environment says English.
  EXPECT_EQ(QLocale::system().toString(moment, QLocale::ShortFormat), QStringLiteral("2026/12/14 22:38"));
  EXPECT_EQ(QLocale().toString(moment.date(), QLocale::LongFormat), QStringLiteral("2026年12月14日星期一"));
  // The MIME type's description comes from Qt's data and must be translated too.
  EXPECT_EQ(QMimeDatabase().mimeTypeForName("image/png").comment(), QStringLiteral("PNG 图像"));
}

}  // namespace
