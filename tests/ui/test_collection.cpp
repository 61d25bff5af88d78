// Collection views: the two-column flow layout of the exchange grid, reuse by
// identifier with a registered cell class, taps, and keeping the grid across
// appearances.
#include "platform/core/TestClock.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ui::CollectionView;
using ui::CollectionViewCell;
using ui::IndexPath;
using ui::View;

namespace {

// The grid cell: built in its constructor, as a cell class is.
class GoodsCell : public CollectionViewCell {
 public:
  // Counts constructions; reset in SetUp and read to show that cells are reused rather than made
  // once per item.
  static inline int made = 0;
  // A registered cell class is built without arguments, so its label is made here; cellForItem
  // only sets the text.
  GoodsCell() {
    ++made;
    name = ui::Label::create(QRectF(0, 140, 100, 30));
    contentView()->addSubview(name);
  }
  std::shared_ptr<ui::Label> name;
};

class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  // 23 items give 12 lines in two columns, the last line holding one item.
  int count = 3 + 20;
  std::vector<IndexPath> tapped;
  int numberOfItems(CollectionView&, int) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv, const IndexPath& ip) override {
    // The cast holds only because SetUp registers "cellid" to GoodsCell; an unregistered
    // identifier gives null, as the last test shows.
    auto cell = std::static_pointer_cast<GoodsCell>(cv.dequeueReusableCell("cellid", ip));
    cell->name->setText(QStringLiteral("item %1").arg(ip.item()));
    return cell;
  }
  void didSelectItem(CollectionView&, const IndexPath& ip) override { tapped.push_back(ip); }
};

class CollectionTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<View> root = View::create(QRectF(0, 0, 375, 667));
  ui::TouchDispatcher touches{root};
  std::shared_ptr<Grid> grid = std::make_shared<Grid>();
  std::shared_ptr<CollectionView> cv;

  void SetUp() override {
    GoodsCell::made = 0;
    // The exchange tab's grid: panel width - 20 wide, items (width / 2 - 5) x 170.
    const qreal width = 355;
    // Item width 355 / 2 - 5 = 172.5; two items plus the 10-point spacing make exactly 355, so two
    // columns fit.
    ui::FlowLayout layout;
    layout.itemSize = QSizeF(width / 2 - 5, 170);
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 10;
    // x = 10 sets the grid 10 points in from the root's edge; tap points in root coordinates add
    // this offset.
    cv = CollectionView::create(QRectF(10, 0, width, 500), layout);
    // With bouncing off, a drag moves the offset by exactly the finger's travel, 150 in the drag
    // test.
    cv->setBounces(false);
    cv->setBackgroundColor(Qt::transparent);
    cv->registerClass<GoodsCell>("cellid");
    cv->setDataSource(grid);
    cv->setDelegate(grid);
    root->addSubview(cv);
    // Loading after the grid is attached makes the cells for the visible lines, counted as 10 in
    // the reuse test.
    cv->reloadData();
  }
};

TEST_F(CollectionTest, TwoColumnsOfTheGivenSizeWithTheSpacing) {
  EXPECT_EQ(cv->columns(), 2);
  const qreal itemW = 355.0 / 2 - 5;
  EXPECT_EQ(cv->frameForItem(IndexPath::forItem(0, 0)), QRectF(0, 0, itemW, 170));
  // The second column starts at 172.5 + 10 = 182.5; the third item starts the next line at 170 +
  // 10 = 180.
  EXPECT_EQ(cv->frameForItem(IndexPath::forItem(1, 0)), QRectF(itemW + 10, 0, itemW, 170));
  EXPECT_EQ(cv->frameForItem(IndexPath::forItem(2, 0)), QRectF(0, 180, itemW, 170));
  // 12 lines of 170 with 11 gaps of 10: 2040 + 110 = 2150.
  EXPECT_DOUBLE_EQ(cv->contentSize().height(), 12 * 170 + 11 * 10);  // 23 items: 12 lines
  // x = 177.5 lies in the 10-point gap between the columns, so no item is found there.
  EXPECT_EQ(cv->indexPathForItemAtPoint(QPointF(itemW + 5, 100)), std::nullopt);  // the gap
  EXPECT_EQ(cv->indexPathForItemAtPoint(QPointF(itemW + 20, 190)), IndexPath::forItem(3, 0));
}

TEST_F(CollectionTest, CellsAreMadeForTheItemsInViewAndReused) {
  // 500 high and 250 beyond: lines 0..4, ten items.
  EXPECT_EQ(GoodsCell::made, 10);
  // Offsets near the end of the 2150-high content and then back at the top; at each one, every
  // visible cell must show its own item's text, so reused cells are filled again.
  for (qreal y : {600.0, 1500.0, 1650.0, 0.0}) {
    cv->setContentOffset(QPointF(0, y));
    for (const auto& cell : cv->subviewsOfType<GoodsCell>()) {
      const auto ip = cv->indexPathForItemAtPoint(cell->frame().center());
      ASSERT_TRUE(ip.has_value());
      EXPECT_EQ(cell->name->text(), QStringLiteral("item %1").arg(ip->item()));
    }
  }
  // At most 14 made over all these scrolls, so cells are reused and not made per item.
  EXPECT_LE(GoodsCell::made, 14);
}

TEST_F(CollectionTest, ATapSelectsTheItemAndADragScrollsInstead) {
  touches.tap(QPointF(10 + 250, 200));  // item 3
  ASSERT_EQ(grid->tapped.size(), 1u);
  EXPECT_EQ(grid->tapped[0], IndexPath::forItem(3, 0));
  touches.press(QPointF(100, 400));
  // The finger moves 150 points up in steps of 10 and is then released: a drag, not a tap, so
  // nothing is selected and the offset becomes 150.
  for (int y = 390; y >= 250; y -= 10) touches.move(QPointF(100, y));
  touches.release(QPointF(100, 250));
  EXPECT_EQ(grid->tapped.size(), 1u);
  EXPECT_DOUBLE_EQ(cv->contentOffset().y(), 150);
}

TEST_F(CollectionTest, TheGridCanBeKeptAndPutIntoANewPanel) {
  auto panel = View::create(QRectF(0, 100, 375, 500));
  cv->removeFromSuperview();
  // The grid is reloaded with 3 items while detached and then put into a panel 100 points lower.
  grid->count = 3;
  cv->reloadData();
  panel->addSubview(cv);
  root->addSubview(panel);
  EXPECT_EQ(cv->subviewsOfType<GoodsCell>().size(), 3u);
  // Root point (30, 120) is (20, 20) in the grid after subtracting the panel's and the grid's
  // origins, so this is item 0.
  touches.tap(QPointF(10 + 20, 100 + 20));
  ASSERT_EQ(grid->tapped.size(), 1u);
  EXPECT_EQ(grid->tapped[0], IndexPath::forItem(0, 0));
}

TEST_F(CollectionTest, AnIdentifierWithoutACellClassGivesNone) {
  EXPECT_EQ(cv->dequeueReusableCell("unknown", IndexPath::forItem(0, 0)), nullptr);
}

}  // namespace
