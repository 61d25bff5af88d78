// The grade picker: the tick by name (also on rows shown after a scroll),
// up or down by "ord", "其他", the current grade doing nothing, the dialog's
// two answers, the study list told at once, and the return.
#include "ProfileFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "profile/ClassViewController.h"
#include "profile/UserViewController.h"

using namespace profile_test;

namespace {

// Fixture that builds the picker under a plain root view controller, with a UserViewController
// between them when asked, so the screen the picker returns to is known to each test.
class GradeTest : public ProfileTest {
 protected:
  std::shared_ptr<ClassViewController> openPicker(const QString& current, bool aboveCentre = false) {
    // The points-mall GET is answered with an empty map on every match, and the stub is set before
    // anything is pushed, so a request for it made while the stack settles always gets an answer.
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
    auto picker = std::make_shared<ClassViewController>();
    // The grade string is set before the push, so it is already in place when the picker's view
    // first loads and appears.
    picker->setGradeString(current);
    root = std::make_shared<ui::ViewController>();
    nav = screen.showInNavigation(root);
    // Only the confirm test asks for this; it needs a UserViewController below the picker because
    // the picker returns to it and its class label is checked there.
    if (aboveCentre) {
      centre = std::make_shared<UserViewController>();
      nav->pushViewController(centre, false);
    }
    nav->pushViewController(picker, false);
    screen.settle();
    return picker;
  }
  // The dialog's text as the page shows it.
  static QString message(const ClassViewController& picker) {
    // Gives an empty string when there is no dialog or the dialog has no web view, so a contains()
    // check on it fails rather than dereferencing null.
    return picker.dialog() && picker.dialog()->webView() ? picker.dialog()->webView()->html() : QString();
  }
  // Stays null unless openPicker was called with aboveCentre true.
  std::shared_ptr<UserViewController> centre;
};

TEST_F(GradeTest, OnlyTheCurrentGradeIsTickedWhereverItsRowIs) {
  Value grades = Value::List{};
  // Thirty grades with ids 101 to 130 and ord equal to the index, so "第27级" has ord 27, which is
  // what currentOrder is expected to report.
  for (int i = 1; i <= 30; ++i) grades.append(Value::Map{{"id", 100 + i}, {"name", QString("第%1级").arg(i)}, {"ord", i}});
  user().setGrades(grades);
  auto picker = openPicker("第27级");
  EXPECT_EQ(picker->currentOrder(), 27);
  // Gathers the 1-based numbers of rows whose cell holds a button showing the "selected" image;
  // cellForRow gives nothing for rows that are not on screen, so only visible rows are counted.
  auto ticked = [&] {
    QStringList names;
    for (int i = 0; i < 30; ++i)
      if (auto cell = picker->table()->cellForRow(ui::IndexPath{0, i}))
        for (const auto& b : cell->descendantsOfType<ui::Button>())
          if (b->currentImageName() == "selected") names << QString::number(i + 1);
    return names;
  };
  EXPECT_TRUE(ticked().isEmpty()) << "row 27 is not in view yet";
  // The second pass repeats the scrolls after every row has been shown once, so a tick left on
  // another row by the first pass would appear as an extra name.
  for (int pass = 0; pass < 2; ++pass) {
    picker->table()->scrollToRow(ui::IndexPath{0, 29}, ui::TableView::ScrollPosition::Bottom, false);
    screen.runPending();
    EXPECT_EQ(ticked(), QStringList{"27"});
    picker->table()->scrollToRow(ui::IndexPath{0, 0}, ui::TableView::ScrollPosition::Top, false);
    screen.runPending();
    EXPECT_TRUE(ticked().isEmpty());
  }
}

TEST_F(GradeTest, TheDialogSaysUpOrDownByOrder) {
  const struct {
    QString current;
    int row;
    const char* word;
  } cases[] = {{"初一", 4, "升"}, {"初一", 1, "降"}, {"其他", 0, "升"}, {"其他", 4, "升"}};
  for (const auto& c : cases) {
    auto picker = openPicker(c.current);
    ASSERT_TRUE(screen.tap(picker->rows()[size_t(c.row)]));
    ASSERT_TRUE(picker->dialog());
    // The expected name comes from the fixture's grade list at the same row, so the check follows
    // whatever list the fixture holds.
    const QString name = gradeList().at(c.row)["name"].text();
    EXPECT_TRUE(message(*picker).contains(QString("小主现在的年级%1为\"%2\"").arg(c.word, name)))
        << message(*picker);
    picker->clickLeft();  // "我点错了"
    EXPECT_FALSE(picker->dialog());
  }
  // Across all four cases the left answer only closed the dialog, so no PUT was sent.
  EXPECT_EQ(count("PUT", "/users/"), 0);

  // The current grade's row: nowhere to go.
  auto picker = openPicker("初一");
  ASSERT_TRUE(screen.tap(picker->rows()[2]));
  EXPECT_FALSE(picker->dialog());
}

TEST_F(GradeTest, AConfirmedGradeTellsTheStudyListAtOnceThenReturns) {
  int reloads = 0;
  // The observer is keyed to owner, which lives until the test ends; the lambda counts each post
  // of the notification.
  auto owner = std::make_shared<int>(0);
  platform::NotificationCenter::shared().addObserver("rfereash_study_list", owner,
                                                     [&](const Value&) { ++reloads; });
  auto picker = openPicker("初一", true);
  ASSERT_TRUE(screen.tap(picker->rows()[4]));
  // First answer refuses with code 1: its msg must show as the hint, the dialog stays, and nothing
  // is posted.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 1}, {"msg", "今天已经改过了"}});
  ASSERT_TRUE(screen.tap(picker->dialog()->rightButton()));
  screen.runPending();
  EXPECT_EQ(hintOn(*picker), "今天已经改过了");
  EXPECT_TRUE(picker->dialog()) << "the dialog stays after a refusal";
  EXPECT_EQ(reloads, 0);

  // Second answer accepts; the profile GET is held back one second so the post and the unchanged
  // stack can be checked before the reload answers.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  Value profile = profileReply();
  // The reloaded profile carries 19, the same grade the PUT body is expected to send.
  profile.set("grade", 19);
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").after(1.0).json(profile);
  ASSERT_TRUE(screen.tap(picker->dialog()->rightButton()));
  screen.runPending();
  EXPECT_EQ(screen.http().last().jsonBody, Value()) << "the reload is a GET";
  EXPECT_EQ(screen.http().findLast("PUT", "/users/101")->jsonBody, Value(Value::Map{{"grade", 19}}));
  EXPECT_EQ(reloads, 1) << "before the reload answers";
  EXPECT_EQ(top(), picker);
  // After the held-back second the record holds grade "19" as text and the stack has returned to
  // the centre.
  screen.advance(1.0);
  screen.settle();
  EXPECT_EQ(user().grade(), Value("19"));
  EXPECT_EQ(top(), centre);
  EXPECT_EQ(centre->classLab()->text(), "初三");
}

TEST_F(GradeTest, AnEmptyGradeListGivesAnEmptyTable) {
  user().setGrades(Value());
  auto picker = openPicker("初一");
  EXPECT_EQ(picker->table()->numberOfRows(0), 0);
  // An empty stored list is shown as it is; the picker does not fetch the grades again.
  EXPECT_EQ(count("GET", "/grades"), 0);
}

}  // namespace
