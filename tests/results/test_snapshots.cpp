// Pictures of the result screen (with its chest, its level-up panel and its
// final layout) and of the exercise history, written under build/screens/.
#include "ResultsTestSupport.h"

#include "platform/ui/Image.h"
#include "study/HistoryViewController.h"

#include <QFileInfo>

using namespace results_test;

namespace {

// Drives the result screen and the exercise history through their timed stages and writes a
// picture at each stop. save() asks the screen for a named snapshot and checks that the file is
// not empty. Each test clears the list of missing image names first, because TearDown fails if any
// picture the screens asked for was not found. The result tests advance the clock after each tap
// on the dark overlay. The history test serves a canned list before it pushes the history screen
// into a navigation stack.
class Snapshots : public ResultsScreens {
 protected:
  void TearDown() override {
    // Every picture the screens asked for is drawn.
    EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
    ResultsScreens::TearDown();
  }
  // Passing the name to the check makes a failure say which picture came out empty.
  void save(const QString& name) {
    const QString path = screen.snapshot(name);
    EXPECT_TRUE(QFileInfo(path).size() > 0) << name;
  }
};

TEST_F(Snapshots, ResultScreenWithChestLevelUpAndFinalLayout) {
  ui::Image::clearMissingNames();
  // A chest of 20 points with no experience, health or items, plus a level-up from 4 to 5 that
  // names one feature, so the reply carries data for both the chest stage and the level-up stage.
  const Value chest = Value::Map{{"t", 2}, {"points", 20}, {"exp", 0}, {"hp", 0}, {"items", Value::List{}}};
  const Value bonus = Value::Map{{"level", 5}, {"lastLevel", 4}, {"hp", 5},
                                 {"features", Value::List{Value::Map{{"fname", "排行榜"}}}}};
  Stack st = finishWith(finishReply({1, 1, 0}, ranks(128, 12), chest, bonus));
  auto& r = *st.result;
  screen.advance(0.75);
  save("result-chest-drop");
  // Each tap on the overlay moves to the next stage, and the advance after it waits out that
  // stage's animation before the picture is taken.
  ASSERT_TRUE(screen.tap(r.blackView()));
  screen.advance(2.0);
  save("result-chest-prize");
  ASSERT_TRUE(screen.tap(r.blackView()));
  screen.advance(1.5);
  save("result-level-up");
  ASSERT_TRUE(screen.tap(r.blackView()));
  screen.advance(0.6);
  save("result-guide");
  // The guide is left by a tap at a fixed point, not on a view.
  ASSERT_TRUE(screen.tapAt(QPointF(300, 600)));
  screen.settle();
  save("result-final");
}

TEST_F(Snapshots, ResultScreenWithThreeStarsAndNoChest) {
  ui::Image::clearMissingNames();
  // A null chest and an unchanged level (2 to 2), so neither the chest stage nor the level-up
  // stage has data.
  Stack st = finishWith(finishReply({1, 1, 1}, ranks(0, 0), Value(), Value::Map{{"level", 2}, {"lastLevel", 2}}));
  screen.advance(1.0);
  save("result-three-stars");
}

TEST_F(Snapshots, ExerciseHistory) {
  ui::Image::clearMissingNames();
  Value list = Value::List{};
  // Eight entries with ids falling from 90 to 83, unit id 0 when i is 0, 3 or 6 and 12 otherwise,
  // and achv cycling through 0 to 3.
  for (int i = 0; i < 8; ++i)
    list.append(Value::Map{{"id", 90 - i}, {"unitid", i % 3 == 0 ? 0 : 12}, {"createTime", QString("2015-06-0%1 1%2:30:0%3").arg(8 - i).arg(i).arg(i)},
                           {"achv", i % 4}});
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").json(list);
  auto root = std::make_shared<ui::ViewController>();
  auto nav = screen.showInNavigation(root);
  auto history = std::make_shared<HistoryViewController>();
  nav->pushViewController(history, false);
  screen.settle();
  save("history");
}

}  // namespace
