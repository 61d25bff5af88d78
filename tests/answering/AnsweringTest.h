#pragma once
// What the answering, review and figure-explanation tests start from: a
// screen driver (test clock, FakeHttp, fresh store and data folder), a
// signed-in session record, the test web engine and a 375 x 667 screen; and
// builders of the replies these screens read. Every picture the screens ask
// for must exist: a missing one fails the test.
#include "ScreenDriver.h"
#include "ScreenReads.h"
#include "ScreenTest.h"

#include "platform/core/Settings.h"
#include "platform/services/IMClient.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTabBarHost.h"

#include <gtest/gtest.h>
#include <memory>

namespace answering_test {

using namespace screen_reads;

using platform::Value;

// The root the study tab would be: screens are pushed over it.
class StudyRoot : public ui::ViewController {
 public:
  QString className() const override { return QStringLiteral("StudyViewController"); }
};

// The study tab's stack inside a tab controller, as in the program (the
// re-login returns that stack to its root).
inline std::shared_ptr<ui::NavigationController> showStudyStack(ScreenDriver& s) {
  auto nav = ui::NavigationController::create(std::make_shared<StudyRoot>());
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav});
  s.show(tabs);
  return nav;
}

// An option record: id and "X. text" content.
inline Value option(qint64 id, const QString& content) { return Value::Map{{"id", id}, {"content", content}}; }

// A question whose options are ids base+1 .. base+4 with contents "A. a<base>" ...
inline Value exercise(qint64 base, const QString& content = QStringLiteral("<p>题目</p>")) {
  Value::List options;
  for (int i = 0; i < 4; ++i)
    options.push_back(option(base + i + 1, QString(QChar('A' + i)) + ". " + QChar('a' + i) + QString::number(base)));
  return Value::Map{{"id", base}, {"content", content}, {"options", Value(options)}};
}

inline Value segment(qint64 id, qint64 dmeid, int limitSecs, const Value& question) {
  return Value::Map{{"id", id}, {"dmeid", dmeid}, {"limitSecs", limitSecs}, {"exercise", question}};
}

// The cards as the service lists them: auto-correct (1), double points (2),
// extend-time (3), remove-wrong (4).
inline Value items(int autoCount = 2, int extendCount = 3, int status = 0) {
  return Value::List{Value::Map{{"id", 1}, {"status", status}, {"icount", autoCount}},
                     Value::Map{{"id", 2}, {"status", status}, {"icount", 0}},
                     Value::Map{{"id", 3}, {"status", status}, {"icount", extendCount}},
                     Value::Map{{"id", 4}, {"status", 1}, {"icount", 0}}};
}

// An answering-session record: session 77 of `count` questions, the first
// segment 501 with question 1000 and the given time.
inline Value record(int count = 3, int limitSecs = 60, const Value& cards = items()) {
  return Value::Map{{"id", 77},
                    {"ecount", count},
                    {"items", cards},
                    {"segments", Value::List{segment(501, 77, limitSecs, exercise(1000))}}};
}

// Whether the loading indicator shows on a screen, and with what text.
inline QString loadingOn(ui::ViewController& screen);

class AnsweringTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    freshSession();
  }

  // A fresh session record with a token, as the driver starts (again) afresh.
  static void freshSession() {
    UserInfo::resetSharedForTesting();
    services::IMClient::setShared(nullptr);
    KMTabBarHost::setCurrent(nullptr);
    UserInfo::shareUserInfo().setToken(Value("tok-study"));
  }
};

inline QString loadingOn(ui::ViewController& screen) {
  auto hud = std::dynamic_pointer_cast<ui::HUD>(screen.view()->viewWithTag(Alert::kLoadingTag));
  if (!hud || !hud->isShowing() || !hud->isVisibleInTree()) return QString();
  for (const auto& label : hud->descendantsOfType<ui::Label>())
    if (!label->text().isEmpty()) return label->text();
  return QStringLiteral("(no text)");
}

}  // namespace answering_test
