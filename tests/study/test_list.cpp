// The study tab's gate, its book and unit list and the session start.
#include "StudyFixture.h"

#include "account/LoginViewController.h"

#include "platform/ui/HUD.h"
#include "platform/ui/TableViewCell.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "study/ExerciseViewController.h"

#include <QUrlQuery>

namespace {

// No session is stored by default; each test stores one when it needs it.
class StudyGate : public StudyTest {};

TEST_F(StudyGate, WithoutATokenThePagerComesAndNothingIsAsked) {
  serveStudy();
  launch();
  // Without a token the pager is presented. No re-login notice shows and no study request is sent.
  EXPECT_TRUE(pagerShown());
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
  EXPECT_EQ(studyRequests(), 0) << screen.http().describe();
  EXPECT_FALSE(screen.isShowing("课本和单元即将开放"));
}

TEST_F(StudyGate, AfterAForcedReLoginTheNoticeShowsOnce) {
  storeSession();
  serveStudy();
  launch();
  ASSERT_FALSE(pagerShown());
  ASSERT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));

  // The session ended elsewhere: every request is refused from now on. The
  // me tab's level and promotions requests are refused together, and each
  // refusal runs the re-login.
  screen.http().clearRules();
  // "." matches every GET path, so every request from now on gets 403 with an invalid-token
  // detail.
  screen.http().onMatch("GET", ".").always().status(403, Value{{"detail", "invalid token"}});
  const int before = screen.http().count();
  ASSERT_TRUE(screen.tap(tabs->barButton(KMTabBarController::Me)));
  screen.settle();
  int refused = 0;
  // Counts the learning and promotions requests sent after switching to the Me tab. Both must have
  // been refused for the test to mean anything.
  for (int i = before; i < screen.http().count(); ++i) {
    const QString url = screen.http().requests()[size_t(i)].url;
    if (url.contains("/learning") || url.contains("/promos/active/")) ++refused;
  }
  ASSERT_GE(refused, 2) << screen.http().describe().toStdString();
  // The refusals clear the token, bring the study tab back, and present one pager with one notice.
  // This holds even though at least two refusals each ran the re-login.
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);
  ASSERT_TRUE(pagerShown());
  EXPECT_EQ(screen.presentedControllers().size(), 1u);
  EXPECT_EQ(screen.viewsWithText(StudyViewController::kReLoginNotice).size(), 1u);

  // The notice is a hint: gone after its two seconds, and not shown again
  // when the pager comes back from the login page.
  screen.advance(2.5);
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
  // The pager opens the login page, whose left button leads back to the pager. The notice does not
  // come again.
  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
  screen.settle();
  auto login = screen.topAs<LoginViewController>();
  ASSERT_TRUE(login);
  ASSERT_TRUE(screen.tap(login->leftButton()));
  screen.settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<ZheZhaoViewController>(screen.topViewController()));
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));

  // Another appearance while the pager is up presents no second pager and no
  // second notice.
  study()->viewWillAppear(false);
  screen.runPending();
  EXPECT_EQ(screen.presentedControllers().size(), 1u);
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
}

TEST_F(StudyGate, TheReturnCallbackWithATokenOpensTheCurrentBook) {
  serveStudy();
  storeSession();
  launch();
  auto tab = study();
  ASSERT_EQ(tab->resultArray().size(), 3);
  ASSERT_TRUE(tab->isOpen());
  EXPECT_EQ(tab->lSection(), 0);

  // The student opens the second book, closes it, and signs in again.
  tab->table()->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  tab->table()->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  ASSERT_FALSE(tab->isOpen());
  // OPEN_FIRST_ROW reopens the book last opened, section 1 here, and not the first. Section 1 then
  // shows its book row and two units.
  platform::NotificationCenter::shared().post("OPEN_FIRST_ROW");
  screen.runPending();
  EXPECT_TRUE(tab->isOpen());
  EXPECT_EQ(tab->lSection(), 1);
  EXPECT_EQ(tab->table()->numberOfRows(1), 3);
}

TEST_F(StudyGate, ARefusedSessionWhileTheStudyRootIsShownAsksAtOnce) {
  storeSession();
  // The entries request is refused during launch while the study root is on screen. The refusal
  // itself clears the token and brings up the pager with the notice, on tab 0.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/entries").status(403, Value{{"code", 403}, {"msg", "登录已失效"}});
  serveStudy();
  launch();
  screen.settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_TRUE(pagerShown()) << "the study root was on screen: no appearance would have asked";
  EXPECT_TRUE(screen.isShowing(StudyViewController::kReLoginNotice));
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(StudyGate, AReLoginDuringTheProfilePagesAsksAtOnceAndLeavesNoPageBehind) {
  // With this session the tab shows blueView and hides the tab bar at alpha 0. A re-login removes
  // blueView and leaves the tab's view visible under the pager.
  storeSession("2");
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tab->blueView());
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  Alert::reLogin(*tab);
  screen.runPending();
  EXPECT_TRUE(pagerShown());
  EXPECT_FALSE(tab->blueView());
  EXPECT_FALSE(tab->view()->isHidden());
}

class StudyList : public StudyTest {
 protected:
  void SetUp() override { storeSession(); }
  // Cells are read from the table as laid out; the helpers below answer "(no cell)" when a row has
  // none.
  std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
    return study()->table()->cellForRow(ui::IndexPath::forRow(row, section));
  }
  QString rowPicture(int section, int row) {
    auto c = cell(section, row);
    if (!c) return "(no cell)";
    return std::dynamic_pointer_cast<ui::ImageView>(c->viewWithTag(StudyViewController::kRowPictureTag))->imageName();
  }
  // Book and unit rows share one cell layout with both labels. The unit label shows when its alpha
  // is above 0, and the book label otherwise.
  QString shownText(int section, int row) {
    auto c = cell(section, row);
    if (!c) return "(no cell)";
    auto unit = std::dynamic_pointer_cast<ui::Label>(c->viewWithTag(StudyViewController::kUnitLabelTag));
    auto book = std::dynamic_pointer_cast<ui::Label>(c->viewWithTag(StudyViewController::kBookLabelTag));
    return unit->alpha() > 0 ? unit->text() : book->text();
  }
};

TEST_F(StudyList, BooksUnitsStarsAndTheFirstBookOpenedOnce) {
  serveStudy();
  launch();
  auto tab = study();
  EXPECT_EQ(tab->view()->backgroundColor(), ui::rgb(45, 92, 93));
  EXPECT_EQ(tab->imageView2()->imageName(), "home_1star");
  ASSERT_EQ(tab->table()->numberOfSections(), 3);
  // The first book opens itself: its row plus three units. Its picture is the open-book image and
  // row 2 is a unit row.
  EXPECT_EQ(tab->table()->numberOfRows(0), 4) << "the first book opens by itself";
  EXPECT_EQ(rowPicture(0, 0), "jiaocai_zhankai");
  EXPECT_EQ(shownText(0, 0), "七年级数学");
  EXPECT_EQ(rowPicture(0, 2), "danyuan");
  EXPECT_EQ(shownText(0, 2), "整式");
  EXPECT_EQ(rowPicture(1, 0), "jiaocai");
  EXPECT_FALSE(screen.isShowing("课本和单元即将开放"));
  screen.snapshot("study-tab");

  // Close it; coming back to the tab does not open it again.
  tab->table()->tapRow(ui::IndexPath::forRow(0, 0));
  screen.runPending();
  EXPECT_EQ(tab->table()->numberOfRows(0), 1);
  ASSERT_TRUE(screen.tap(tabs->barButton(3)));
  ASSERT_TRUE(screen.tap(tabs->barButton(0)));
  screen.settle();
  EXPECT_EQ(tab->table()->numberOfRows(0), 1);
  EXPECT_EQ(rowPicture(0, 0), "jiaocai");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(StudyList, OpeningAnotherBookClosesTheFormerAndATapClosesTheOpenOne) {
  serveStudy();
  launch();
  auto table = study()->table();
  // Opening the second book collapses the first to its book row and gives the second its two
  // units.
  table->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  EXPECT_EQ(table->numberOfRows(0), 1);
  EXPECT_EQ(table->numberOfRows(1), 3);
  EXPECT_EQ(rowPicture(1, 0), "jiaocai_zhankai");
  table->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  EXPECT_EQ(table->numberOfRows(1), 1);
  table->tapRow(ui::IndexPath::forRow(0, 1));
  screen.runPending();
  EXPECT_EQ(table->numberOfRows(1), 3);
}

TEST_F(StudyList, StarsFollowBestScoreAndOnlyAMarkerReplacesTheBooks) {
  struct Case {
    Value best;
    const char* picture;
  };
  // Scores map to stars. 2 gives two stars, the string "3" three, and 5 is capped at three. An
  // absent score leaves three stars here, after the case before it, and 0 gives none.
  const Case cases[] = {{Value(2), "home_2star"}, {Value("3"), "home_3star"}, {Value(5), "home_3star"},
                        {Value(), "home_3star"},  {Value(0), "home_0star"}};
  auto& http = screen.http();
  for (const Case& c : cases) {
    // Queues five one-shot entries replies, one book each, served in order. launch takes the
    // first.
    Value reply = entries(Value::List{book("一本", {})});
    reply.set("bestScore", c.best);
    http.onPath("GET", "/kemoraapi/v1/users/dmes/entries").json(reply);
  }
  serveStudy();  // from the sixth load on: the three books
  launch();
  auto tab = study();
  EXPECT_EQ(tab->imageView2()->imageName(), "home_2star");
  // Each later call takes the next queued reply and shows its stars.
  for (size_t i = 1; i < std::size(cases); ++i) {
    tab->getBestScoreWithNewUser();
    screen.runPending();
    EXPECT_EQ(tab->imageView2()->imageName(), cases[i].picture) << i;
  }
  EXPECT_EQ(tab->resultArray().size(), 1);
  // The sixth load gets serveStudy's three books, and that reply replaces nothing, so the one-book
  // list stays.
  tab->getBestScoreWithNewUser();  // no marker: the books stay
  screen.runPending();
  EXPECT_EQ(tab->resultArray().size(), 1);
  // A grade-change notification reloads the list, and this reply's three books replace it.
  platform::NotificationCenter::shared().post("rfereash_study_list");  // a grade change replaces them
  screen.runPending();
  EXPECT_EQ(tab->resultArray().size(), 3);
}

TEST_F(StudyList, AnEmptyBookListStillShowsTheSmartBlock) {
  serveStudy(Value::List{});
  launch();
  auto tab = study();
  // With no books the table has no sections, yet the smart button is on screen with the "smart"
  // image.
  EXPECT_EQ(tab->table()->numberOfSections(), 0);
  EXPECT_TRUE(screen.isSeen(*tab->beginButton()));
  EXPECT_EQ(tab->beginButton()->currentImageName(), "smart");
}

class SessionStart : public StudyList {
 protected:
  // The signature the stand-in would expect for the unit, at the request's ts.
  static QString signatureFor(const QString& unitId, const QString& ts) {
    Value set(Value::Map{{"id", Value(unitId)}, {"appid", Value(ServerClient::kAppId)}, {"ts", Value(ts)},
                         {"a", Value("dmes")}});
    return QStringLiteral("%1_%2_%3")
        .arg(ServerClient::kAppId, ServerClient::getSignatureWith(set, ServerClient::signingKey(), ts), ts);
  }
};

TEST_F(SessionStart, AUnitAndTheSmartSetAreSignedWithDmes) {
  // Every dmes POST is answered half a second late, so the starting state and loading hint can be
  // seen first.
  screen.http().onPath("POST", "/kemoraapi/v1/users/dmes").always().reply(FakeHttp::Reply::json(session()).after(0.5));
  serveStudy();
  launch();
  auto tab = study();
  struct Case {
    const char* name;
    std::function<void()> tap;
    QString unit;
  };
  const Case cases[] = {
      {"unit 12", [&] { tab->table()->tapRow(ui::IndexPath::forRow(2, 0)); }, "12"},
      {"smart set", [&] { ASSERT_TRUE(screen.tap(tab->beginButton())); }, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = screen.http().count("POST", "/users/dmes");
    c.tap();
    EXPECT_TRUE(tab->isStartingSession());
    EXPECT_TRUE(screen.isShowing("取题中..."));
    ASSERT_EQ(screen.http().count("POST", "/users/dmes"), before + 1);
    const auto* post = screen.http().findLast("POST", "/users/dmes");
    EXPECT_TRUE(post->jsonBody.isAbsent()) << "no body";
    EXPECT_EQ(post->header("Authorization"), "Token tok-1");
    const QString signature = post->queryItem("signature");
    // section('_', 2) takes the third underscore-separated field, the ts.
    const QString ts = signature.section('_', 2);
    EXPECT_EQ(signature, signatureFor(c.unit, ts));
    if (c.unit == "-1")
      EXPECT_TRUE(post->queryItem("unitid").isNull()) << post->url;
    else
      EXPECT_EQ(post->queryItem("unitid"), c.unit);
    // settle delivers the delayed reply. The session's id 77 reaches the exercise page along with
    // the unit.
    screen.settle();
    auto exercise = screen.topAs<ExerciseViewController>();
    ASSERT_TRUE(exercise);
    EXPECT_EQ(exercise->unitid(), c.unit);
    EXPECT_EQ(exercise->dict()["id"].integerValue(), 77);
    stack(0)->popToRootViewControllerAnimated(false);
    screen.settle();
  }
}

TEST_F(SessionStart, ASecondTapWhileTheStartIsUnderWaySendsNothing) {
  serveStudy();
  launch();
  auto tab = study();
  // Two unit taps and beginStudy in a row. The start already under way blocks the later two, so
  // one POST goes out.
  tab->table()->tapRow(ui::IndexPath::forRow(1, 0));
  tab->table()->tapRow(ui::IndexPath::forRow(2, 0));
  tab->beginStudy();
  screen.runPending();
  EXPECT_EQ(screen.http().count("POST", "/users/dmes"), 1);
  ASSERT_TRUE(screen.http().respond("POST", "/users/dmes", FakeHttp::Reply::json(session())));
  screen.settle();
  EXPECT_TRUE(screen.topAs<ExerciseViewController>());
}

TEST_F(SessionStart, ARefusalShowsItsMessageAndLeavesTheSmartButtonLive) {
  struct Case {
    const char* name;
    FakeHttp::Reply reply;
    QString shown;
  };
  // A 400 with msg, a success carrying msg, a session with no segments, an HTML error page, and a
  // timeout each end in a shown message. The last two share the network message.
  const Case cases[] = {
      {"refused with msg", FakeHttp::Reply::json(Value{{"code", 4}, {"msg", "体力不足"}}, 400), "体力不足"},
      {"no session in a success", FakeHttp::Reply::json(Value{{"code", 0}, {"msg", "暂无题目"}}), "暂无题目"},
      {"segments without a question", FakeHttp::Reply::json(Value{{"id", 3}, {"segments", Value::List{}}}),
       "暂时没有题目，请稍后再试"},
      {"html page", FakeHttp::Reply::text("<html>502</html>", "text/html", 502), "网络不给力，请稍后再试"},
      {"no network", FakeHttp::Reply::timedOut(), "网络不给力，请稍后再试"},
  };
  serveStudy();
  launch();
  auto tab = study();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three seconds lets the previous case's hint fade, so isShowing sees only this case's text.
    screen.advance(3);  // the hint before fades
    ASSERT_TRUE(screen.tap(tab->beginButton()));
    screen.runPending();
    ASSERT_TRUE(screen.http().respond("POST", "/users/dmes", c.reply));
    screen.runPending();
    EXPECT_FALSE(tab->isStartingSession());
    EXPECT_TRUE(screen.isShowing(c.shown)) << screen.visibleTexts().join(" | ");
    EXPECT_FALSE(screen.isShowing("取题中..."));
    // After each failure the smart button takes taps again and no page was pushed.
    EXPECT_TRUE(tab->beginButton()->isUserInteractionEnabled());
    EXPECT_EQ(stack(0)->viewControllers().size(), 1u);
  }
}

TEST_F(SessionStart, ForbiddenSignsTheStudentOut) {
  // A 403 on the start clears the token and brings up the pager. The loading hint is gone.
  screen.http().onPath("POST", "/kemoraapi/v1/users/dmes").status(403, Value{{"code", 403}});
  serveStudy();
  launch();
  ASSERT_TRUE(screen.tap(study()->beginButton()));
  screen.settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_TRUE(pagerShown());
  EXPECT_FALSE(screen.isShowing("取题中..."));
}

}  // namespace
