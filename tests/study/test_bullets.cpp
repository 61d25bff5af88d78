// Bullet comments: the study tab's rows (their page, their place, their
// clearing, taps passing through them) and the two-lane engine of flying
// comments (BulletManager, BulletView).
#include "StudyFixture.h"

#include "platform/ui/Animation.h"
#include "study/BulletManager.h"
#include "study/BulletView.h"

#include <set>

namespace {

// Fixture for the bullet rows: each test stores a session before launch, so the study tab loads
// past its sign-in gate and asks for bullets.
class StudyBullets : public StudyTest {
 protected:
  void SetUp() override { storeSession(); }
  // Builds n items with ids 0 to n-1, each with a bmsg holding its index inside inline bold
  // markup; the rows' pages must carry that markup as written.
  static Value bullets(int n) {
    Value::List out;
    for (int i = 0; i < n; ++i) out.push_back(Value{{"id", i}, {"bmsg", QStringLiteral("第%1条<b>弹幕</b>").arg(i)}});
    return out;
  }
};

TEST_F(StudyBullets, RowsShowTheMarkupRunNoScriptAndLetTapsThrough) {
  Value list = bullets(6);
  // A seventh item with an image error handler and a script tag; the only check on it is that its
  // page carries a policy that forbids scripts.
  list.append(Value{{"bmsg", "<img src=x onerror=\"alert(1)\"><script>alert(2)</script>"}});
  serveStudy(threeBooks(), list);
  launch();
  auto tab = study();
  const auto& rows = tab->danmuRows();
  ASSERT_EQ(rows.size(), 7u);
  // s scales units of a 750-wide layout to points. Rows start at 110 units and step by 160, so row
  // i's top is (110 + 160 i) s; row 2 sits at 430 s.
  const qreal s = ui::screenWidth() / 750;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i]->diy_y(), 110 * s + qreal(i) * 160 * s, 1e-6);
    EXPECT_EQ(rows[i]->diy_width(), ui::screenWidth());
    // Rows take no touches. This is what lets the tap later in this test fall through to the table
    // under them.
    EXPECT_FALSE(rows[i]->isUserInteractionEnabled());
    EXPECT_TRUE(rows[i]->isTransparent());
  }
  const QString page = rows[0]->html();
  EXPECT_TRUE(page.contains("<marquee direction='left behavior='scroll' scrollamount='2.5' scrolldelay='0' "
                            "loop='-1' width='100%' height='20' hspace='10' vspace='10'>第0条<b>弹幕</b></marquee>"))
      << page;
  EXPECT_TRUE(page.contains("text-align:left;color:#fff;font-size:12px;"));
  // This is row 6, the one built from the hostile markup above.
  EXPECT_TRUE(rows[6]->html().contains("Content-Security-Policy\" content=\"script-src 'none'"));
  // A link in a comment leads nowhere.
  ASSERT_TRUE(rows[0]->delegate());
  // The delegate answers false for a clicked link, so a row's page stays on its own generated
  // content.
  EXPECT_FALSE(rows[0]->delegate()->webViewShouldStartLoad(*rows[0], QUrl("http://elsewhere.example/"),
                                                           ui::WebNavigationType::LinkClicked));

  // The seven tap areas lie over the header, above the rows.
  ASSERT_EQ(tab->tapAreas().size(), 7u);
  // Each area sits on the tab's own view, and the last is its topmost subview. That puts the areas
  // over the bullet rows.
  for (const auto& area : tab->tapAreas()) EXPECT_EQ(area->superview(), tab->view());
  EXPECT_EQ(tab->view()->subviews().back(), tab->tapAreas().back());
  // The first area lies 20 points below the top of jinbiImage.
  EXPECT_NEAR(tab->tapAreas()[0]->diy_y(), tab->jinbiImage()->diy_y() + 20, 1e-6);

  // A tap on a unit row under a bullet row reaches the list.
  auto table = tab->table();
  // Row 1 of section 0 is a unit row of the first book, which opens by itself on load. The rect is
  // moved into root coordinates so it can be compared with the rows' presented rects.
  const QRectF unitRow = table->convertRectToView(table->rectForRow(ui::IndexPath::forRow(1, 0)), nullptr);
  bool covered = false;
  // Without a bullet row over the unit row, the tap below would prove nothing about passing
  // through.
  for (const auto& row : rows) covered = covered || row->presentedRectInRoot().intersects(unitRow);
  ASSERT_TRUE(covered) << "the test needs a row over the list";
  // A tap on a unit row starts a session with a POST to dmes. One such POST shows the tap crossed
  // the transparent row and reached the table.
  screen.http().onPath("POST", "/kemoraapi/v1/users/dmes").json(session());
  ASSERT_TRUE(screen.tapAt(unitRow.center()));
  EXPECT_EQ(screen.http().count("POST", "/users/dmes"), 1);
}

TEST_F(StudyBullets, RowsStopAtTheScreenAndGoAtEachClearing) {
  serveStudy(threeBooks(), bullets(20));
  launch();
  auto tab = study();
  const qreal s = ui::screenWidth() / 750;
  // Rows whose top would fall at or below the screen's bottom are not made. If the screen were
  // 1334 units tall, (1334 − 110) / 160 = 7.65 rounds up to 8 rows, although 20 bullets were
  // served.
  const size_t fit = size_t(std::ceil((ui::screenHeight() - 110 * s) / (160 * s)));
  EXPECT_EQ(tab->danmuRows().size(), fit) << "no row below the screen";
  // Index 4 gives (110 + 4 × 160) s = 750 s.
  EXPECT_NEAR(tab->danmuRows()[4]->diy_y(), 750 * s, 1e-6) << "the fifth at 750d";

  // Leaving the tab clears them; a reply that comes after the clearing adds none.
  auto rows = tab->danmuRows();
  // Bar button 4 leaves the study tab. The clearing removes the rows and the tap areas from their
  // superviews.
  ASSERT_TRUE(screen.tap(tabs->barButton(4)));
  screen.settle();
  EXPECT_TRUE(tab->danmuRows().empty());
  EXPECT_TRUE(tab->tapAreas().empty());
  for (const auto& row : rows) EXPECT_FALSE(row->superview());
  // The old rules go. The study load is served again with no bullets, and the bullet request gets
  // three items one second after it is asked.
  screen.http().clearRules();
  serveStudy(threeBooks(), Value::List{});
  screen.http().onPath("GET", "/kemoraapi/v1/users/bulletscreens").reply(FakeHttp::Reply::json(bullets(3)).after(1));
  // Coming back to tab 0 sends the delayed bullet request, and leaving again clears the tab before
  // that reply lands.
  ASSERT_TRUE(screen.tap(tabs->barButton(0)));
  ASSERT_TRUE(screen.tap(tabs->barButton(4)));
  // Two seconds is past the one-second delay. The late reply must still add no rows.
  screen.advance(2);
  EXPECT_TRUE(tab->danmuRows().empty());
}

TEST_F(StudyBullets, SwitchedOffOrEmptyShowsNothing) {
  // With the "YESorNo" default at "NO", the three served bullets make no rows.
  platform::UserDefaults::standard().setObject("NO", "YESorNo");
  serveStudy(threeBooks(), bullets(3));
  launch();
  EXPECT_TRUE(study()->danmuRows().empty());
  // Switched back on, an empty bullet list still builds no rows and no tap areas. runPending
  // delivers the reply asked for by getDanmu.
  platform::UserDefaults::standard().setObject("YES", "YESorNo");
  screen.http().clearRules();
  serveStudy(threeBooks(), Value::List{});
  study()->getDanmu();
  screen.runPending();
  EXPECT_TRUE(study()->danmuRows().empty());
  EXPECT_TRUE(study()->tapAreas().empty());
}

// ---- The engine ----

class BulletEngine : public ::testing::Test {
 protected:
  // The host is as wide as the screen and 100 points tall; views start 50 points past its right
  // edge.
  BulletEngine() { host->setFrame(QRectF(0, 0, ui::screenWidth(), 100)); }
  // Stops the manager, then runs the clock six seconds, past a view's five-second flight.
  // Animations and end callbacks finish before the fixture's members go.
  ~BulletEngine() override {
    if (manager) manager->stop();
    screen.advance(6);
  }
  // The host: lays each view in its lane 50 points beyond the right edge and starts it.
  void attach() {
    // The manager keeps the block, so the block holds the host only weakly and never keeps it
    // alive.
    std::weak_ptr<ui::View> weakHost = host;
    manager->setGenerateBulletBlock([this, weakHost](const std::shared_ptr<BulletView>& v) {
      created.push_back(v);
      lanes.push_back(v->trajectory());
      if (auto h = weakHost.lock()) {
        // Lane y is 10 + 30 × trajectory: 10 for lane 0 and 40 for lane 1.
        v->setFrame(QRectF(ui::screenWidth() + 50, 10 + 30 * v->trajectory(), v->diy_width(), v->diy_height()));
        h->addSubview(v);
        v->startAnimation();
      }
    });
  }
  // Texts of the created views in creation order. Index i matches lanes[i].
  std::vector<QString> texts() const {
    std::vector<QString> out;
    for (const auto& v : created) out.push_back(v->lbComment()->text());
    return out;
  }

  ScreenDriver screen;
  std::shared_ptr<ui::View> host = ui::View::create();
  std::shared_ptr<BulletManager> manager = BulletManager::create();
  std::vector<std::shared_ptr<BulletView>> created;
  std::vector<long> lanes;
};

TEST_F(BulletEngine, AViewIsARedStripThatFliesOutInFiveSeconds) {
  // A view is its label inset 5 points on each side, so width is label width + 10, on a
  // 25-point-high red strip.
  auto v = BulletView::initWithContent("弹幕");
  EXPECT_EQ(v->backgroundColor(), QColor(Qt::red));
  EXPECT_EQ(v->diy_height(), 25);
  EXPECT_EQ(v->lbComment()->diy_x(), 5);
  EXPECT_EQ(v->diy_width(), v->lbComment()->diy_width() + 10);
  std::vector<std::pair<int, double>> reports;
  const double start = screen.clock().now();
  // Records each status with the seconds elapsed since start.
  v->setMoveBlock([&](int status) { reports.push_back({status, screen.clock().now() - start}); });
  v->setFrame(QRectF(ui::screenWidth() + 50, 0, v->diy_width(), v->diy_height()));
  host->addSubview(v);
  v->startAnimation();
  // 5.1 seconds covers the whole flight. Status 0 comes at start and 1 once fully entered, at
  // enterSeconds(width, screenWidth). Status 2 comes at the end, where the view rests at x =
  // −width and is removed from the host.
  screen.advance(5.1);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].first, 0);
  EXPECT_EQ(reports[1].first, 1);
  EXPECT_NEAR(reports[1].second, BulletView::enterSeconds(v->diy_width(), ui::screenWidth()), 0.05);
  EXPECT_EQ(reports[2].first, 2);
  EXPECT_EQ(v->diy_x(), -v->diy_width());
  EXPECT_FALSE(v->superview());
}

TEST_F(BulletEngine, OneTextOneRandomLaneAndNothingWithoutTexts) {
  // A new manager holds six sample texts.
  EXPECT_EQ(manager->allComments().size(), 6) << "six sample texts until the host sets its own";
  // With no texts, start creates nothing and the block is never called.
  manager->setAllComments({});
  attach();
  manager->start();
  EXPECT_TRUE(created.empty());
  manager->setAllComments({"只有一条"});
  manager->start();
  ASSERT_EQ(created.size(), 1u);
  // The single view's lane is picked at random between 0 and 1.
  EXPECT_TRUE(lanes[0] == 0 || lanes[0] == 1);
  // A flying view stays in bulletQueue until its flight ends.
  EXPECT_EQ(manager->bulletQueue().size(), 1u);
}

TEST_F(BulletEngine, LanesFillIndependentlyAndCyclesFollowEachOther) {
  manager->setAllComments({"一", "二", "三", "四", "五"});
  attach();
  // start fills both lanes at once, one text each, in list order.
  manager->start();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(std::set<long>(lanes.begin(), lanes.end()), (std::set<long>{0, 1}));
  // As soon as a comment has fully entered, its lane takes the next text.
  screen.advance(1.0);
  EXPECT_EQ(texts(), (std::vector<QString>{"一", "二", "三", "四"}));
  EXPECT_EQ(lanes[2], lanes[0]);
  EXPECT_EQ(lanes[3], lanes[1]);
  // The last flying comment's end starts the next cycle, refilled.
  screen.advance(20);
  ASSERT_GE(created.size(), 7u);
  EXPECT_EQ(texts()[4], "五");
  // Index 4 is the fifth and last text of the first cycle, and index 5 starts the list again.
  EXPECT_EQ(texts()[5], "一") << "a new cycle from all the texts";
}

TEST_F(BulletEngine, StopTakesTheFlyingViewsOffAndALaterStartFlowsAgain) {
  manager->setAllComments({"一", "二", "三"});
  attach();
  manager->start();
  screen.advance(1);
  const size_t before = created.size();
  // stop empties bulletQueue and takes every flying view off the host.
  manager->stop();
  EXPECT_TRUE(manager->bulletQueue().empty());
  for (const auto& v : created) EXPECT_FALSE(v->superview());
  // Ten seconds is past any flight; the removed views start no new cycle while stopped.
  screen.advance(10);
  EXPECT_EQ(created.size(), before) << "nothing more while stopped";

  // A later start creates views at once, without waiting on the clock.
  manager->start();
  EXPECT_GT(created.size(), before);
  screen.advance(30);
  EXPECT_GE(created.size(), before + 4) << "the flow goes on, cycle after cycle";
}

}  // namespace
