// Table views: cells only for the rows in view, reuse by identifier, a reload
// asked for while cells are being made, row taps, geometry and scrolling to
// rows, section headers, and the section index.
#include "platform/core/TestClock.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewIndexBar.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;
using ui::View;

namespace {

// Marks the row label inside each cell so that cellForRow can find it again in a dequeued cell and
// rowText can read it back.
constexpr int kRowTag = 202;

// A list screen in miniature: sections of rows whose label shows "s.r". Like
// the study list, making the cell of the first row the first time runs the
// screen's own row tap, which reloads the whole list.
class ListScreen : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // One entry per section, each giving that section's row count; the default single section of 100
  // rows at 44 points makes the content 4400 points tall.
  std::vector<int> rows{100};
  qreal rowHeight = 44;
  qreal headerHeight = 0;
  QStringList index;
  bool defaultIsZero = false;  // the first row has opened itself
  int made = 0;                // new cells
  int asked = 0;               // cellForRow calls
  // Counts didSelectRow calls that arrived while the table reported isProducingCells(), that is,
  // reloads asked for from inside cellForRow.
  int reloadsFromInside = 0;
  std::vector<IndexPath> selected;
  // Each (title, position) pair the index bar passed to sectionForSectionIndexTitle, in the order
  // the bar asked.
  std::vector<std::pair<QString, int>> indexReports;

  int numberOfSections(TableView&) override { return int(rows.size()); }
  int numberOfRows(TableView&, int section) override { return rows[std::size_t(section)]; }
  std::optional<qreal> heightForRow(TableView&, const IndexPath&) override { return rowHeight; }
  std::optional<qreal> heightForHeader(TableView&, int) override { return headerHeight; }
  std::shared_ptr<View> viewForHeader(TableView&, int section) override {
    auto header = ui::Label::create();
    header->setText(QStringLiteral("header %1").arg(section));
    return header;
  }
  // Takes a pooled "identCell" when there is one and builds a new cell with its tagged label only
  // when dequeue returns null. The label text is set on every call, so a reused cell never keeps
  // the row it showed before.
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
    ++asked;
    auto cell = table.dequeueReusableCell("identCell");
    if (!cell) {
      ++made;
      cell = TableViewCell::create(TableViewCell::Style::Default, "identCell");
      cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
      auto label = ui::Label::create(QRectF(0, 0, 200, rowHeight));
      label->setTag(kRowTag);
      cell->contentView()->addSubview(label);
    }
    auto label = std::static_pointer_cast<ui::Label>(cell->viewWithTag(kRowTag));
    label->setText(QStringLiteral("%1.%2").arg(ip.section).arg(ip.row));
    // The flag is set after the call, so the first time row 0.0 is made the screen runs its own
    // row tap, and later makes of that row do not.
    if (ip.section == 0 && ip.row == 0 && !defaultIsZero) {
      didSelectRow(table, ip);
      defaultIsZero = true;
    }
    return cell;
  }
  void didSelectRow(TableView& table, const IndexPath& ip) override {
    selected.push_back(ip);
    table.deselectRow(ip, true);
    // This call to reloadData() happens inside cellForRow on the first make of row 0.0; the first
    // test checks that such a reload is deferred as a pending reload.
    if (table.isProducingCells()) ++reloadsFromInside;
    table.reloadData();
  }
  QStringList sectionIndexTitles(TableView&) override { return index; }
  // Returning the position unchanged makes the title at position i jump to section i.
  int sectionForSectionIndexTitle(TableView&, const QString& title, int i) override {
    indexReports.emplace_back(title, i);
    return i;
  }
};

// Gives an empty string when the tagged view is missing or is not a Label, so
// expectCellsShowTheirRows then fails on the text comparison.
QString rowText(const std::shared_ptr<TableViewCell>& cell) {
  auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kRowTag));
  return label ? label->text() : QString();
}

// A 375x440 table inside a 375x667 root; touches are dispatched in the root's coordinates, and
// clock.runPending() is how the tests run work the table deferred, such as a pending reload.
class TableTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<View> root = View::create(QRectF(0, 0, 375, 667));
  ui::TouchDispatcher touches{root};
  std::shared_ptr<ListScreen> screen = std::make_shared<ListScreen>();
  std::shared_ptr<TableView> table = TableView::create(QRectF(0, 0, 375, 440));

  // The same screen serves as both data source and delegate, so a row tap that the table reports
  // comes back as a reload of the same table.
  void SetUp() override {
    table->setDataSource(screen);
    table->setDelegate(screen);
    root->addSubview(table);
  }
  // Every cell in the table shows its own row.
  void expectCellsShowTheirRows() {
    // For each cell subview, the table must know its index path, the cell's label must name that
    // path, and its frame must equal rectForRow for it.
    for (const auto& cell : table->subviewsOfType<TableViewCell>()) {
      auto ip = table->indexPathForCell(cell.get());
      ASSERT_TRUE(ip.has_value());
      EXPECT_EQ(rowText(cell), QStringLiteral("%1.%2").arg(ip->section).arg(ip->row));
      EXPECT_EQ(cell->frame(), table->rectForRow(*ip));
    }
  }
};

TEST_F(TableTest, AReloadAskedForWhileCellsAreMadeWaitsForTheNextLoopTurn) {
  table->reloadData();
  // The first row ran the screen's row tap, which reloaded from inside.
  EXPECT_EQ(screen->reloadsFromInside, 1);
  EXPECT_TRUE(table->hasPendingReload());
  const int askedBefore = screen->asked;
  // 440 points in view and 220 beyond: rows 0..14.
  EXPECT_EQ(askedBefore, 15);
  EXPECT_EQ(table->subviewsOfType<TableViewCell>().size(), 15u);
  expectCellsShowTheirRows();

  // The pending reload asks again for all 15 rows but dequeues the existing cells. defaultIsZero
  // is already true, so no second selection follows.
  clock.runPending();
  EXPECT_FALSE(table->hasPendingReload());
  EXPECT_EQ(screen->asked, askedBefore + 15);  // every row in view asked again
  EXPECT_EQ(screen->made, 15);                 // ... with the same cells
  EXPECT_EQ(table->subviewsOfType<TableViewCell>().size(), 15u);
  expectCellsShowTheirRows();
  EXPECT_EQ(screen->selected.size(), 1u);  // the automatic opening happened once
  clock.runPending();
  EXPECT_FALSE(table->hasPendingReload());
}

TEST_F(TableTest, ScrollingReusesCellsAndEachShowsOnlyItsOwnRow) {
  table->reloadData();
  clock.runPending();
  // 3960 is 4400 minus the 440-point view, the last offset before the end of the content; ending
  // at 0 leaves rows 0..9 visible, since 440 / 44 = 10.
  for (qreal y : {500.0, 1300.0, 3000.0, 4400.0 - 440, 0.0}) {
    table->setContentOffset(QPointF(0, y));
    expectCellsShowTheirRows();
    EXPECT_LE(table->subviewsOfType<TableViewCell>().size(), 21u);  // view + a margin each side
  }
  EXPECT_LE(screen->made, 21);
  const auto visible = table->indexPathsForVisibleRows();
  ASSERT_EQ(visible.size(), 10u);
  EXPECT_EQ(visible.front(), (IndexPath{0, 0}));
  EXPECT_EQ(table->contentSize(), QSizeF(375, 4400));
}

// With no pooled cell and no factory registered for the identifier, dequeue gives null; once a
// factory is registered, dequeue builds a cell from it.
TEST_F(TableTest, ADequeuedCellIsNullWithoutAPoolOrFactory) {
  EXPECT_EQ(table->dequeueReusableCell("nothing"), nullptr);
  table->registerCellFactory("made", [] { return TableViewCell::create(TableViewCell::Style::Default, "made"); });
  auto cell = table->dequeueReusableCell("made");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->reuseIdentifier(), "made");
  EXPECT_EQ(cell->contentView()->superview(), cell);
}

TEST_F(TableTest, ATapSelectsTheRowUnderTheFingerAndADragDoesNot) {
  screen->defaultIsZero = true;
  table->reloadData();
  // y = 142 falls in row 3, which spans 132 to 176. defaultIsZero was set beforehand so that the
  // reload does not add a selection of its own.
  touches.tap(QPointF(100, 44 * 3 + 10));
  ASSERT_EQ(screen->selected.size(), 1u);
  EXPECT_EQ(screen->selected[0], (IndexPath{0, 3}));
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());  // the screen deselected it

  // Dragging 100 points upward scrolls the table by 100 points and does not count as a tap.
  touches.press(QPointF(100, 300));
  for (int y = 290; y >= 200; y -= 10) touches.move(QPointF(100, y));
  touches.release(QPointF(100, 200));
  EXPECT_EQ(screen->selected.size(), 1u);
  EXPECT_DOUBLE_EQ(table->contentOffset().y(), 100);
}

struct ScrollToRowCase {
  TableView::ScrollPosition position;
  int row;
  qreal expectedY;
};

class ScrollToRow : public TableTest, public ::testing::WithParamInterface<ScrollToRowCase> {};

// Expected offsets for row 20 at y 880: Top gives 880; Middle puts the row's centre at 902 in
// mid-view, giving 902 - 220 = 682; Bottom puts the row's bottom at 924 at the view's bottom,
// giving 924 - 440 = 484. Row 99 at Top would need 4356, so it stops at the maximum of 3960. Row 1
// at Bottom would be negative, so it stops at 0.
TEST_P(ScrollToRow, PutsTheRowWhereAsked) {
  screen->defaultIsZero = true;
  table->reloadData();
  const auto& c = GetParam();
  table->scrollToRow(IndexPath{0, c.row}, c.position, false);
  EXPECT_DOUBLE_EQ(table->contentOffset().y(), c.expectedY);
  EXPECT_NE(table->cellForRow(IndexPath{0, c.row}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Positions, ScrollToRow,
                         ::testing::Values(ScrollToRowCase{TableView::ScrollPosition::Top, 20, 880},
                                           ScrollToRowCase{TableView::ScrollPosition::Middle, 20, 880 + 22 - 220},
                                           ScrollToRowCase{TableView::ScrollPosition::Bottom, 20, 880 + 44 - 440},
                                           ScrollToRowCase{TableView::ScrollPosition::Top, 99, 4400 - 440},
                                           ScrollToRowCase{TableView::ScrollPosition::Bottom, 1, 0}));

// With a 100-point table header, section 0 has its 30-point header at 100 and rows at 130 and 174.
// Section 1's header is then at 218 and its first row at 248. y = 230 lies inside that header, and
// y = 250 lies inside row 1.0.
TEST_F(TableTest, SectionsHeadersAndTheTableHeaderPlaceTheRows) {
  screen->defaultIsZero = true;
  screen->rows = {2, 3};
  screen->headerHeight = 30;
  auto head = View::create(QRectF(0, 0, 10, 100));
  table->setTableHeaderView(head);
  table->reloadData();
  EXPECT_EQ(head->frame(), QRectF(0, 0, 375, 100));  // the table's width
  EXPECT_EQ(table->rectForRow(IndexPath{0, 0}), QRectF(0, 130, 375, 44));
  EXPECT_EQ(table->rectForRow(IndexPath{1, 0}), QRectF(0, 130 + 88 + 30, 375, 44));
  EXPECT_EQ(table->contentSize().height(), 100 + 30 + 88 + 30 + 132);
  auto h1 = table->headerViewForSection(1);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(h1->frame(), QRectF(0, 218, 375, 30));
  EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(5, 230)), std::nullopt);  // a header
  EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(5, 250)), (IndexPath{1, 0}));

  // A taller header set again after a resize moves every row down.
  head->setFrame(QRectF(0, 0, 375, 150));
  // Setting the header again after its frame grows by 50 points moves row 0.0 from 130 to 180.
  table->setTableHeaderView(head);
  EXPECT_EQ(table->rectForRow(IndexPath{0, 0}), QRectF(0, 180, 375, 44));
  expectCellsShowTheirRows();
}

// Section 0 ends at 30 + 880 = 910. At offset 900 a pinned header would overlap section 1's
// header, so it sits at 910 - 30 = 880. The grouped table keeps the header at its content
// position, 0.
TEST_F(TableTest, APlainTableKeepsTheSectionHeaderAtTheTopWhileItsRowsScroll) {
  screen->defaultIsZero = true;
  screen->rows = {20, 20};
  screen->headerHeight = 30;
  table->reloadData();
  table->setContentOffset(QPointF(0, 300));
  EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().top(), 300);
  // Near the end of section 0 the next header pushes it up.
  const qreal end0 = 30 + 20 * 44;
  table->setContentOffset(QPointF(0, end0 - 10));
  EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().top(), end0 - 30);

  auto grouped = TableView::create(QRectF(0, 0, 375, 440), TableView::Style::Grouped);
  grouped->setDataSource(screen);
  grouped->setDelegate(screen);
  root->addSubview(grouped);
  grouped->reloadData();
  grouped->setContentOffset(QPointF(0, 300));
  EXPECT_DOUBLE_EQ(grouped->headerViewForSection(0)->frame().top(), 0);
}

// Each section takes 30 + 10 * 44 = 470 points, so C (section 2) starts at 940 and E (section 4)
// at 1880, which is below the 2350 - 440 = 1910 maximum.
TEST_F(TableTest, TheSectionIndexReportsPressAndDragAndJumpsToTheSection) {
  screen->defaultIsZero = true;
  screen->rows = {10, 10, 10, 10, 10};
  screen->headerHeight = 30;
  screen->index = {"A", "B", "C", "D", "E"};
  table->setSectionIndexColor(QColor(0xb6, 0x7f, 0x2d));
  table->setSectionIndexBackgroundColor(Qt::transparent);
  table->setSectionIndexTrackingBackgroundColor(Qt::transparent);
  table->reloadData();
  auto bar = table->sectionIndexBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->titleLabels().size(), 5u);
  EXPECT_EQ(bar->titleLabels()[2]->text(), "C");
  EXPECT_EQ(bar->titleLabels()[2]->textColor(), QColor(0xb6, 0x7f, 0x2d));
  EXPECT_EQ(bar->backgroundColor().alpha(), 0);

  // Title rects are in the bar's coordinates; they are converted to the root because the
  // dispatcher works in the root's space.
  auto centre = [&](int i) { return bar->convertPointToView(bar->titleRect(i).center(), root.get()); };
  touches.press(centre(2));
  EXPECT_TRUE(bar->isTracking());
  EXPECT_EQ(screen->indexReports, (std::vector<std::pair<QString, int>>{{"C", 2}}));
  const qreal sectionTop = 2 * (30 + 440);
  EXPECT_DOUBLE_EQ(table->contentOffset().y(), sectionTop);

  // The bar stays at the table's right edge while the rows move under it.
  const QPointF at3 = centre(3);
  const QPointF at4 = centre(4);
  // The bar's top follows the content offset, which keeps it over the same part of the screen
  // while the table scrolls.
  EXPECT_DOUBLE_EQ(bar->frame().top(), table->contentOffset().y());
  // Just past the midpoint between C and D the bar already reports D. Moving on to D's centre adds
  // no second report for D, as the expected list shows.
  touches.move(QPointF(at3.x(), (centre(2).y() + at3.y()) / 2 + 2));
  touches.move(at3);
  touches.move(at4);
  touches.release(at4);
  EXPECT_FALSE(bar->isTracking());
  EXPECT_EQ(screen->indexReports,
            (std::vector<std::pair<QString, int>>{{"C", 2}, {"D", 3}, {"E", 4}}));
  EXPECT_DOUBLE_EQ(table->contentOffset().y(), 4 * (30 + 440));
  EXPECT_TRUE(screen->selected.empty());  // the index took the touches, not the rows
}

// With an empty title list the table creates no index bar.
TEST_F(TableTest, NoIndexWithoutTitles) {
  table->reloadData();
  EXPECT_EQ(table->sectionIndexBar(), nullptr);
}

}  // namespace
