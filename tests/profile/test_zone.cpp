// The zone picker: the rows in the order given, the POST, a refusal by
// "code", a failure, and a tap outside the panel.
#include "ProfileFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "profile/ChangeZoneViewController.h"
#include "study/StudyViewController.h"

using namespace profile_test;

namespace {

// Opens the zone page over a study controller, so an accepted move can be checked on the study tab
// it returns to.
class ZoneTest : public ProfileTest {
 protected:
  std::shared_ptr<ChangeZoneViewController> openZones(const Value& zones) {
    // This catch-all GET rule answers the study tab's loads, so opening it sends no unanswered
    // request.
    screen.http().onMatch("GET", ".*").always().json(Value::Map{});  // the study tab's own loads
    study = std::make_shared<StudyViewController>();
    auto page = std::make_shared<ChangeZoneViewController>();
    page->setResultArray(zones);
    open(page, study);
    // The HTTP record is reset once the page is up, so the tests' finds and counts see the zone
    // POSTs rather than the study tab's loads.
    screen.http().reset();
    return page;
  }
  std::shared_ptr<ui::Button> rowButton(const QString& name) {
    // Finds a view by its visible text. The cast yields null if that text is not on a button.
    return std::dynamic_pointer_cast<ui::Button>(screen.viewWithText(name));
  }
  std::shared_ptr<StudyViewController> study;
  // The ids are out of order (3, 12, 1), so a list sorted by id would fail the order check.
  const Value zones = Value::List{Value::Map{{"id", 3}, {"name", "三区"}}, Value::Map{{"id", 12}, {"name", "十二区"}},
                                  Value::Map{{"id", 1}, {"name", "一区"}}};
};

TEST_F(ZoneTest, ListsTheZonesInTheOrderGivenUnderTheHeader) {
  auto page = openZones(zones);
  EXPECT_TRUE(screen.isShowing("所有服务器"));
  ASSERT_EQ(page->table()->numberOfRows(0), 3);
  QStringList rows;
  for (int i = 0; i < 3; ++i)
    for (const auto& b : page->table()->cellForRow(ui::IndexPath{0, i})->descendantsOfType<ui::Button>())
      rows << b->currentTitle();
  EXPECT_EQ(rows, (QStringList{"三区", "十二区", "一区"}));
  // An empty zone list gives a table with no rows.
  EXPECT_EQ(openZones(Value::List{})->table()->numberOfRows(0), 0);
}

TEST_F(ZoneTest, AnAcceptedMoveHandsTheNameToTheStudyTab) {
  // A reply with `code` 0 and a reply with no `code` at all are both expected to count as
  // accepted.
  for (const Value& reply : {Value(Value::Map{{"code", 0}}), Value(Value::Map{{"msg", "ok"}})}) {
    auto page = openZones(zones);
    screen.http().onPath("POST", "/kemoraapi/v1/users/servers/12").json(reply);
    ASSERT_TRUE(screen.tap(rowButton("十二区")));
    screen.settle();
    const auto* post = screen.http().find("POST", "/users/servers/12");
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->url.endsWith("/kemoraapi/v1/users/servers/12"));
    // The POST carries no JSON body; the zone id travels only in the path.
    EXPECT_TRUE(post->jsonBody.isAbsent());
    EXPECT_EQ(study->zoneName(), "十二区");
    EXPECT_EQ(top(), study);
  }
}

TEST_F(ZoneTest, ARefusalOrAFailureStaysOnTheList) {
  auto page = openZones(zones);
  // A nonzero `code` is a refusal. Its `msg` is expected as the hint, and the page stays on top
  // with no zone name handed over.
  screen.http().onPath("POST", "/kemoraapi/v1/users/servers/3").json({{"code", 2}, {"msg", "该区已满"}});
  ASSERT_TRUE(screen.tap(rowButton("三区")));
  screen.settle();
  EXPECT_EQ(hintOn(*page), "该区已满");
  EXPECT_EQ(top(), page);
  EXPECT_TRUE(study->zoneName().isEmpty());

  screen.http().onPath("POST", "/kemoraapi/v1/users/servers/3").status(500);
  ASSERT_TRUE(screen.tap(rowButton("三区")));
  screen.settle();
  EXPECT_EQ(top(), page);

  screen.http().onPath("POST", "/kemoraapi/v1/users/servers/3").status(403);
  ASSERT_TRUE(screen.tap(rowButton("三区")));
  screen.settle();
  EXPECT_TRUE(user().token().isNothing()) << "a refused session signs out";
}

TEST_F(ZoneTest, ATapOutsideThePanelReturnsWithoutAChange) {
  auto page = openZones(zones);
  // The point (5, 5) in the screen's corner is taken to lie outside the panel.
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  screen.settle();
  EXPECT_EQ(top(), study);
  EXPECT_EQ(count("POST", "/users/servers"), 0);
}

}  // namespace
