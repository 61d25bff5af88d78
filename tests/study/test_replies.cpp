// Every reply of the study tab mutated one at a time (ReplyChecks): the loads
// of the tab and the session start, the mailbox, and the whole first run
// (profile pages, zone splash, profile reload, first-task guide). Nothing may
// crash, keep spinning, show success for a refused or broken reply, or leave
// the student without a way on.
#include "StudyFixture.h"

#include "ReplyChecks.h"
#include "social/NoticeViewController.h"
#include "study/ExerciseViewController.h"

#include <algorithm>

namespace {

class StudyReplies : public StudyTest {
 protected:
  void hook(ReplyChecks& checks) {
    checks
        .prepare([this](ScreenDriver&) {
          services::IMClient::setShared(im);
          UserInfo::resetSharedForTesting();
        })
        .cleanup([this](ScreenDriver&) {
          delegate.reset();
          tabs.reset();
          UserInfo::resetSharedForTesting();
        });
    // A refused session ends in the sign-in, never in a dead tab.
    checks.invariant("signed out means asked to sign in", [this](ScreenDriver&, const std::shared_ptr<ui::ViewController>&) {
      if (UserInfo::shareUserInfo().token().isNothing() && !pagerShown())
        return ::testing::AssertionFailure() << "signed out, but nothing asks to sign in again";
      return ::testing::AssertionSuccess();
    });
    // The study root is a tab root: another tab's button leaves it. During
    // the first run the bar is hidden on purpose, so the student leaves by
    // going on: retry, choose, next, go, as a student would, then the tab.
    checks.leaveBy([this](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) -> ::testing::AssertionResult {
      for (int step = 0; step < 20; ++step) {
        auto tab = study();
        if (!tab || !tab->isOnScreen()) return ::testing::AssertionSuccess();
        ::testing::AssertionResult done = ::testing::AssertionSuccess();
        if (auto alert = tab->alertView()) {
          done = alert->rightButton() ? s.tap(alert->rightButton()) : ::testing::AssertionSuccess();
        } else if (tab->gradeRetryView()) {
          done = tapButtonShowing(s, "重新加载");
        } else if (tab->bgImage()) {
          const auto choices = tab->bgImage()->descendantsOfType<ComButtom>();
          if (!choices.empty()) s.tap(choices.front());
          done = tapButtonShowing(s, "确定");
        } else if (tab->blueView()) {
          auto next = tab->nextBt();
          if (next && next->isUserInteractionEnabled()) {
            done = s.tap(next);
          } else if (auto sex = tab->blueView()->viewWithTag(300); sex && tab->sexId() != "-1") {
            done = s.tap(sex);
          } else if (auto love = tab->blueView()->viewWithTag(400)) {
            done = s.tap(love);
          } else {
            auto choices = tab->blueView()->descendantsOfType<KmButton>();
            auto it = std::find_if(choices.begin(), choices.end(), [](const auto& b) { return b->isEnabled(); });
            if (it == choices.end()) return ::testing::AssertionFailure() << "a profile page with nothing to tap";
            done = s.tap(*it);
          }
        } else if (tab->blackView()) {
          if (!tab->goButton()) return ::testing::AssertionFailure() << "an overlay with no go button";
          done = s.tap(tab->goButton());
        } else if (tabs && tabs->blackBgView()) {
          done = s.tapAt(QPointF(5, 5));  // a guide: its dark area closes it
        } else {
          return s.tap(tabs->barButton(3));
        }
        if (!done) return done;
        s.advance(3);
      }
      return ::testing::AssertionFailure() << "still in the first run after twenty steps: "
                                           << s.visibleTexts().join(" | ").toStdString();
    });
  }
  static ::testing::AssertionResult tapButtonShowing(ScreenDriver& s, const QString& caption) {
    for (auto v = s.viewWithText(caption); v; v = v->superview())
      if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) return s.tap(b);
    return ::testing::AssertionFailure() << "no button " << caption.toStdString();
  }
};

TEST_F(StudyReplies, TheLoadsOfTheTab) {
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    storeSession();
    UserInfo::shareUserInfo().setActivityRate(0.8);  // the new rate is a drop: a guide
    serveStudy(threeBooks(), Value::List{Value{{"bmsg", "加油"}}}, learning(0.6, 0.5));
    launch();
    s.settle();
    return study();
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/users/dmes/entries", [this](ScreenDriver&) {
    return study() && study()->table()->numberOfSections() == 3;
  }).needs({"books"});
  // The level load and the learning load ask for the same resource.
  checks.success("GET", "/kemoraapi/v1/users/101/learning", [this](ScreenDriver&) {
    return study() && study()->levelImage() && study()->huoyueduBt();
  });
  checks.success("GET", "/promos/active/", [this](ScreenDriver&) {
    return study() && study()->jinbiLabel()->text() == "250";
  }).needs({"points"});
  checks.success("GET", "/kemoraapi/v1/users/bulletscreens", [this](ScreenDriver&) {
    return study() && !study()->danmuRows().empty();
  }).anyBody();
  EXPECT_TRUE(checks.run());
}

TEST_F(StudyReplies, TheMailboxAndTheSessionStart) {
  ReplyChecks checks(screen);
  checks.scenario([this, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    storeSession();
    s.http().onPath("POST", "/kemoraapi/v1/users/dmes").json(session());
    s.http().onPath("GET", "/kemoraapi/v1/users/messages").json(
        Value::List{Value{{"msg", "欢迎"}, {"mtype", 0}, {"mtime", "2025-01-02 10:00:00"}}});
    serveStudy(threeBooks(), Value::List{Value{{"bmsg", "加油"}}});
    launch();
    s.settle();
    auto tab = study();
    // The mailbox, under the bullet rows' tap area.
    s.tapAt(tab->xinButton()->presentedRectInRoot().center());
    s.settle();
    checks.checkpoint();
    if (s.topAs<NoticeViewController>()) {
      stack(0)->popToRootViewControllerAnimated(false);
      s.settle();
    }
    tab->table()->tapRow(ui::IndexPath::forRow(2, 0));
    s.settle();
    return tab;
  });
  hook(checks);
  checks.only("GET", "/kemoraapi/v1/users/messages").only("POST", "/kemoraapi/v1/users/dmes");
  checks.success("GET", "/kemoraapi/v1/users/messages", [](ScreenDriver& s) {
    return s.topAs<NoticeViewController>() != nullptr;
  }).anyBody();
  checks.success("POST", "/kemoraapi/v1/users/dmes", [](ScreenDriver& s) {
    return s.topAs<ExerciseViewController>() != nullptr;
  }).needs({"segments"});
  EXPECT_TRUE(checks.run());
}

TEST_F(StudyReplies, TheFirstRunFromTheProfilePagesToTheFirstTaskGuide) {
  ReplyChecks checks(screen);
  checks.scenario([this, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    storeSession("2");
    s.http().onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}, {"msg", "保存成功"}});
    s.http().onPath("GET", "/kemoraapi/v1/users/servers").always().json(
        Value{{"code", 0}, {"suggestServer", 2}, {"choiceService", "0"},
              {"servers", Value::List{Value{{"id", 2}, {"name", "二区"}}}}});
    s.http().onPath("GET", "/kemoraapi/v1/users/101").always().json(
        Value{{"code", 0}, {"uid", 101}, {"realname", "小明"}, {"grade", 7}, {"gender", 1}});
    s.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(
        Value{{"code", 0}, {"jobgroups", Value::List{Value{{"jobs", Value::List{Value{{"id", 1}}}}}}}});
    serveStudy();
    launch();
    auto tab = study();
    checks.checkpoint();
    auto tapNamed = [&s](const QString& caption) {
      for (auto v = s.viewWithText(caption); v; v = v->superview())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) return s.tap(b);
      return ::testing::AssertionFailure();
    };
    auto tapTagged = [&s, &tab](int tag) {
      auto page = tab->blueView();
      auto b = page ? page->viewWithTag(tag) : nullptr;
      return b ? s.tap(b) : ::testing::AssertionFailure();
    };
    // A grade with the arts-or-science choice: its save goes beside the grade's.
    tapNamed("高二");
    tapNamed("理科");
    tapNamed("确定");
    if (tab->nextBt()) s.tap(tab->nextBt());
    s.runPending();
    tapNamed("乖乖の学民");
    if (tab->nextBt()) s.tap(tab->nextBt());
    s.runPending();
    tapTagged(300);
    s.runPending();
    tapTagged(402);
    s.runPending();
    if (tab->nextBt()) s.tap(tab->nextBt());
    s.runPending();
    checks.checkpoint();
    if (tab->goButton() && tab->blackView()) s.tap(tab->goButton());
    s.settle();
    checks.checkpoint();
    return tab;
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/grades", [](ScreenDriver& s) { return s.isShowing("你的年级"); })
      .needs({"grades"});
  // Every save on the way: the splash is reached only when each one was taken.
  checks.success("PUT", "/kemoraapi/v1/users/101", [this](ScreenDriver& s) {
    return study() && study()->goButton() && s.isShowing("边学习，边赚零花钱！");
  }).code(QStringLiteral("code"), false);
  checks.success("GET", "/kemoraapi/v1/users/servers", [this](ScreenDriver&) {
    return study() && study()->huanquLab() && study()->huanquLab()->text().startsWith("二区");
  }).needs({"suggestServer", "servers"});
  checks.success("GET", "/kemoraapi/v1/users/101", [](ScreenDriver&) {
    return platform::UserDefaults::standard().string("show") == "0";
  }).code();
  checks.success("GET", "/kemoraapi/v1/users/jobs/v2", [this](ScreenDriver&) {
    return tabs && tabs->blackBgView() && tabs->imageView() && tabs->imageView()->isUserInteractionEnabled();
  }).needs({"jobgroups"});
  EXPECT_TRUE(checks.run());
}

}  // namespace
