// Scroll views: drags through the touch path, paging, nested scroll views,
// the wheel, the run-loop tracking mode during a drag, animated offsets, and
// the page control that follows a pager.
#include "platform/core/Scheduler.h"
#include "platform/core/TestClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using ui::ScrollView;
using ui::View;

namespace {

// Screen-sized frame shared by the root view and each pager, so a settled pager's x offset is a
// whole multiple of W.
constexpr qreal W = 375, H = 667;

// Records the delegate calls in order; the pager's page is read on each scroll.
class Recorder : public ui::ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<int> pages;
  // Consecutive scroll callbacks collapse into one "scroll" entry, so the expected call sequences
  // do not depend on how many frames a drag or deceleration produces, while every callback still
  // appends the current page to pages.
  void scrollViewDidScroll(ScrollView& sv) override {
    if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
    pages.push_back(sv.currentPage());
  }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

// Members initialize in declaration order, so root must come before touches, whose constructor is
// given root.
class ScrollTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<View> root = View::create(QRectF(0, 0, W, H));
  ui::TouchDispatcher touches{root};

  // The welcome pager's scroll view: three pages side by side, no height.
  std::shared_ptr<ScrollView> makePager(int pages = 3) {
    auto sv = ScrollView::create(QRectF(0, 0, W, H));
    sv->setPagingEnabled(true);
    sv->setBounces(false);
    sv->setShowsHorizontalScrollIndicator(false);
    sv->setShowsVerticalScrollIndicator(false);
    // A content height of 0 is less than the view's height, so the pager can only move sideways; a
    // vertical drag leaves it and its delegate untouched.
    sv->setContentSize(QSizeF(pages * W, 0));
    root->addSubview(sv);
    return sv;
  }

  // A drag in steps of 10 points, `seconds` long in all.
  void drag(QPointF from, QPointF by, double seconds = 0, bool release = true) {
    touches.press(from);
    // One step per started 10 points of distance, and at least one: for example (-250, 0) gives 25
    // moves, (-60, 0) gives 6, and a zero movement still gives a single move.
    const int steps = std::max(1, int(std::ceil(std::hypot(by.x(), by.y()) / 10)));
    for (int i = 1; i <= steps; ++i) {
      // Splitting the time evenly across the steps makes the whole drag last `seconds`; with 0 the
      // clock never advances, so the release carries no speed.
      if (seconds > 0) clock.advance(seconds / steps);
      touches.move(from + by * (double(i) / steps));
    }
    // Passing release = false leaves the finger down, so a test can look at the state mid-drag and
    // release it itself.
    if (release) touches.release(from + by);
  }
};

struct PagingCase {
  const char* name;
  qreal startPage;
  qreal dragX;     // finger movement; negative moves to the right-hand pages
  double seconds;  // 0: no time passes (no velocity)
  // The settled x offset, expected to be a whole number of pages.
  qreal expectedOffset;
};

class PagingOffsets : public ScrollTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingOffsets, SettleOnAWholePage) {
  const PagingCase& c = GetParam();
  auto pager = makePager();
  pager->setContentOffset(QPointF(c.startPage * W, 0));
  drag(QPointF(200, 300), QPointF(c.dragX, 0), c.seconds);
  // One second is enough for any spring-back or deceleration to finish, so the offset read next is
  // the resting one.
  clock.advance(1.0);
  EXPECT_DOUBLE_EQ(pager->contentOffset().x(), c.expectedOffset) << c.name;
  EXPECT_DOUBLE_EQ(pager->contentOffset().y(), 0) << c.name;
  // The page is the settled offset divided by W, so W gives page 1 and 2 * W gives page 2.
  EXPECT_EQ(pager->currentPage(), int(c.expectedOffset / W)) << c.name;
  EXPECT_FALSE(pager->isDecelerating());
}

// Half a page is 187.5, so 150 springs back and 200 turns the page; a 60-point drag over 0.05 s
// (1200 points per second) turns it, but over 2 s (30 points per second) it does not; 600 points
// is 1.6 pages and rounds to 2. Cases are named by index because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Pager, PagingOffsets,
    ::testing::Values(PagingCase{"less than half a page springs back", 0, -150, 0, 0},
                      PagingCase{"more than half a page turns it", 0, -200, 0, W},
                      PagingCase{"a fast short flick turns it", 0, -60, 0.05, W},
                      PagingCase{"a slow short drag does not", 0, -60, 2.0, 0},
                      PagingCase{"back from the second page", 1, 220, 0, 0},
                      PagingCase{"no page before the first (no bounce)", 0, 300, 0, 0},
                      PagingCase{"no page after the last", 2, -300, 0, 2 * W},
                      PagingCase{"a long drag stops on the nearest page", 0, -600, 0, 2 * W}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ScrollTest, PagerReportsDragsInOrderAndTheIntegerPageWhileMoving) {
  auto pager = makePager();
  auto rec = std::make_shared<Recorder>();
  pager->setDelegate(rec);
  // 250 of 375 is past half a page, so the release sends the pager on to page 1 even though the
  // drag carries no speed.
  drag(QPointF(300, 300), QPointF(-250, 0));
  // Right after release the pager is still moving towards page 1, so it reports decelerating until
  // the clock advances.
  EXPECT_TRUE(pager->isDecelerating());
  clock.advance(1.0);
  const std::vector<std::string> expected{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                          "willBeginDecelerating", "scroll", "didEndDecelerating"};
  EXPECT_EQ(rec->calls, expected);
  // While the finger is at 250 of 375 the left edge still shows page 0.
  ASSERT_FALSE(rec->pages.empty());
  EXPECT_EQ(rec->pages.front(), 0);
  EXPECT_EQ(rec->pages.back(), 1);
  // The page reported on each scroll never goes back down while the pager moves from page 0 to
  // page 1.
  EXPECT_TRUE(std::is_sorted(rec->pages.begin(), rec->pages.end()));
}

TEST_F(ScrollTest, ContentNoTallerThanTheViewDoesNotScrollVertically) {
  auto pager = makePager();
  auto rec = std::make_shared<Recorder>();
  pager->setDelegate(rec);
  drag(QPointF(100, 400), QPointF(0, -200));
  clock.advance(1.0);
  EXPECT_EQ(pager->contentOffset(), QPointF(0, 0));
  // Not even willBeginDragging is reported when the view cannot move along the drag.
  EXPECT_TRUE(rec->calls.empty());
}

TEST_F(ScrollTest, WithoutBounceADragStopsAtTheEdges) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setBounces(false);
  sv->setContentSize(QSizeF(W, 1000));
  root->addSubview(sv);
  // Without bounce a downward pull at the top leaves the offset at 0 instead of going negative.
  drag(QPointF(100, 100), QPointF(0, 150));  // pulls down at the top
  EXPECT_EQ(sv->contentOffset(), QPointF(0, 0));
  drag(QPointF(100, 380), QPointF(0, -370));
  // The two drags add up to 740 points, but the offset stops at the largest one, content height
  // minus view height.
  drag(QPointF(100, 380), QPointF(0, -370));
  EXPECT_EQ(sv->contentOffset(), QPointF(0, 600));  // 1000 - 400
}

TEST_F(ScrollTest, WithBounceAPullSpringsBackInside) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setContentSize(QSizeF(W, 1000));
  root->addSubview(sv);
  // The finger stays down 100 points lower so the rubber-band offset can be checked before
  // release.
  drag(QPointF(100, 100), QPointF(0, 100), 0, false);
  EXPECT_LT(sv->contentOffset().y(), 0);   // the rubber band shows the pull
  EXPECT_GT(sv->contentOffset().y(), -100);  // against resistance
  touches.release(QPointF(100, 200));
  clock.advance(1.0);
  EXPECT_EQ(sv->contentOffset(), QPointF(0, 0));
}

// The inner page has width 0 and height 2000, so it can only move vertically while the pager can
// only move sideways; each drag goes to whichever of them can move along it.
TEST_F(ScrollTest, NestedPagesTakeVerticalDragsAndTheirPagerTakesSidewaysOnes) {
  auto pager = makePager();
  auto page = ScrollView::create(QRectF(0, 0, W, H));
  page->setBounces(false);
  page->setContentSize(QSizeF(0, 2000));
  pager->addSubview(page);

  drag(QPointF(200, 500), QPointF(0, -300));
  clock.advance(1.0);
  EXPECT_DOUBLE_EQ(page->contentOffset().y(), 300);
  EXPECT_DOUBLE_EQ(pager->contentOffset().x(), 0);

  // A 20-point vertical component does not stop this mostly sideways drag from turning the pager,
  // and the inner page keeps its offset.
  drag(QPointF(300, 300), QPointF(-250, 20));
  clock.advance(1.0);
  EXPECT_DOUBLE_EQ(pager->contentOffset().x(), W);
  EXPECT_DOUBLE_EQ(page->contentOffset().y(), 300);
}

TEST_F(ScrollTest, DefaultModeTimersStandStillDuringADragWhileCommonModeTimersRun) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setContentSize(QSizeF(W, 2000));
  root->addSubview(sv);
  int defaultTicks = 0, commonTicks = 0;
  auto& scheduler = platform::Scheduler::main();
  // Repeats every second in the default run-loop mode; the next timer repeats in the common mode.
  auto countdown = scheduler.scheduleTimer(1.0, true, [&](platform::Timer&) { ++defaultTicks; });
  auto letterFade =
      scheduler.scheduleTimer(1.0, true, [&](platform::Timer&) { ++commonTicks; }, platform::RunLoopMode::Common);

  drag(QPointF(100, 300), QPointF(0, -100), 0, false);
  ASSERT_TRUE(sv->isDragging());
  EXPECT_TRUE(scheduler.tracking());
  // During the drag the scheduler is tracking, so three seconds give three common-mode ticks and
  // no default-mode ticks.
  clock.advance(3.0);
  EXPECT_EQ(defaultTicks, 0);
  EXPECT_EQ(commonTicks, 3);

  touches.release(QPointF(100, 200));
  EXPECT_FALSE(scheduler.tracking());
  // The three missed default ticks are not replayed; one fires, then the timer goes back to its
  // one-second period.
  clock.runPending();
  EXPECT_EQ(defaultTicks, 1);  // the overdue tick fires once, then keeps its schedule
  clock.advance(1.0);
  EXPECT_EQ(defaultTicks, 2);
  EXPECT_EQ(commonTicks, 4);
  // Scheduler::main() outlives the test, and both callbacks capture locals by reference, so the
  // timers are invalidated before those locals go away.
  countdown->invalidate();
  letterFade->invalidate();
}

TEST_F(ScrollTest, AScrollViewGoneMidDragLeavesTheLoopOutOfTracking) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setContentSize(QSizeF(W, 2000));
  root->addSubview(sv);
  drag(QPointF(100, 300), QPointF(0, -100), 0, false);
  ASSERT_TRUE(platform::Scheduler::main().tracking());
  // After the touch is cancelled and the view is removed and destroyed, the scheduler is expected
  // to leave tracking.
  touches.cancel();
  sv->removeFromSuperview();
  sv.reset();
  EXPECT_FALSE(platform::Scheduler::main().tracking());
}

TEST_F(ScrollTest, ADragThatStartsOnAButtonScrollsAndCancelsTheButton) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setContentSize(QSizeF(W, 2000));
  root->addSubview(sv);
  auto button = ui::Button::create(QRectF(50, 50, 200, 100));
  sv->addSubview(button);
  int taps = 0;
  button->onTouchUpInside([&] { ++taps; });

  // With offset 0 the button's frame (50, 50, 200, 100) covers the tap point, so a plain tap fires
  // it.
  touches.tap(QPointF(100, 100));
  EXPECT_EQ(taps, 1);

  // A 60-point drag that starts on the button scrolls the content by 60, fires no tap and leaves
  // the button unhighlighted.
  drag(QPointF(100, 100), QPointF(0, -60));
  EXPECT_EQ(taps, 1);
  EXPECT_DOUBLE_EQ(sv->contentOffset().y(), 60);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ScrollTest, TheWheelGoesToTheInnermostViewThatCanMoveThatWay) {
  auto outer = ScrollView::create(QRectF(0, 0, W, H));
  outer->setContentSize(QSizeF(W, 1500));
  root->addSubview(outer);
  // The inner view's content is 100 points taller than it, so its vertical offset ranges from 0 to
  // 100, and the wheel point (50, 200) lies inside it.
  auto inner = ScrollView::create(QRectF(0, 100, W, 300));
  inner->setContentSize(QSizeF(W, 400));
  outer->addSubview(inner);

  // Turning the wheel towards the student shows content further down.
  EXPECT_TRUE(ScrollView::deliverWheel(*root, QPointF(50, 200), QPointF(0, -80)));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y(), 80);
  EXPECT_DOUBLE_EQ(outer->contentOffset().y(), 0);
  // This turn would take the inner view to 160; it stops at 100. The outer offset is only 80 after
  // the next turn, so the 60 left over here moves the outer view no further.
  ScrollView::deliverWheel(*root, QPointF(50, 200), QPointF(0, -80));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y(), 100);  // at its end
  ScrollView::deliverWheel(*root, QPointF(50, 200), QPointF(0, -80));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y(), 100);
  EXPECT_DOUBLE_EQ(outer->contentOffset().y(), 80);  // the rest goes to the outer view
  // Nothing can move up beyond the top.
  outer->setContentOffset(QPointF(0, 0));
  inner->setContentOffset(QPointF(0, 0));
  // deliverWheel returns false when no view under the point can move in the wheel's direction.
  EXPECT_FALSE(ScrollView::deliverWheel(*root, QPointF(50, 200), QPointF(0, 80)));
  // No wheel while scrolling is off.
  outer->setScrollEnabled(false);
  inner->setScrollEnabled(false);
  EXPECT_FALSE(ScrollView::deliverWheel(*root, QPointF(50, 200), QPointF(0, -80)));
}

TEST_F(ScrollTest, AOneWheelMouseTurnsASidewaysPagerWhichSettlesOnAPage) {
  auto pager = makePager();
  // A vertical wheel delta moves this sideways-only pager horizontally, by the same 120 points.
  EXPECT_TRUE(pager->wheel(QPointF(0, -120)));
  EXPECT_DOUBLE_EQ(pager->contentOffset().x(), 120);
  EXPECT_TRUE(pager->wheel(QPointF(0, -120)));
  clock.advance(1.0);
  EXPECT_DOUBLE_EQ(pager->contentOffset().x(), W);  // 240 of 375 rounds to page 1
}

// Only the first scroll entry shows up in the recorded calls, because consecutive ones are
// collapsed by Recorder.
TEST_F(ScrollTest, AnimatedOffsetsMoveOverTimeAndReportTheirEnd) {
  auto sv = ScrollView::create(QRectF(0, 0, W, 400));
  sv->setContentSize(QSizeF(W, 2000));
  root->addSubview(sv);
  auto rec = std::make_shared<Recorder>();
  sv->setDelegate(rec);
  sv->setContentOffset(QPointF(0, 600), true);
  // An animated change does not move the offset until the clock advances.
  EXPECT_DOUBLE_EQ(sv->contentOffset().y(), 0);
  clock.advance(0.15);
  EXPECT_GT(sv->contentOffset().y(), 0);
  EXPECT_LT(sv->contentOffset().y(), 600);
  // By 0.65 s in total the animation has finished exactly at 600.
  clock.advance(0.5);
  EXPECT_DOUBLE_EQ(sv->contentOffset().y(), 600);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));

  sv->setContentInset(ui::EdgeInsets(20, 0, 0, 0));
  // With a top inset of 20, the top is an offset of -20, not 0.
  sv->scrollToTop(false);
  EXPECT_DOUBLE_EQ(sv->contentOffset().y(), -20);
  // The offset is the bounds origin: subviews sit in content coordinates.
  EXPECT_DOUBLE_EQ(sv->bounds().top(), -20);
}

TEST_F(ScrollTest, PageControlFollowsThePagerAndTakesNoTouches) {
  auto pager = makePager();
  auto dots = ui::PageControl::create(QRectF(0, 0, 150, 50));
  dots->setNumberOfPages(3);
  dots->setCurrentPageIndicatorTintColor(Qt::white);
  dots->setPageIndicatorTintColor(QColor(255, 255, 255, 100));
  root->addSubview(dots);
  EXPECT_FALSE(dots->isUserInteractionEnabled());
  // The dots cover the point (75, 25) over the pager, yet the hit test does not return them,
  // because user interaction is off.
  EXPECT_NE(touches.hitTest(QPointF(75, 25)), std::static_pointer_cast<View>(dots));

  class Follow : public ui::ScrollViewDelegate {
   public:
    std::shared_ptr<ui::PageControl> dots;
    // Every scroll copies the pager's current page into the dots.
    void scrollViewDidScroll(ScrollView& sv) override { dots->setCurrentPage(sv.currentPage()); }
  };
  auto follow = std::make_shared<Follow>();
  follow->dots = dots;
  pager->setDelegate(follow);
  drag(QPointF(300, 300), QPointF(-250, 0));
  clock.advance(1.0);
  // Two drags of 250 points each turn one page, taking the pager from page 0 to page 2.
  drag(QPointF(300, 300), QPointF(-250, 0));
  clock.advance(1.0);
  EXPECT_EQ(dots->currentPage(), 2);
  dots->setCurrentPage(7);
  // With three pages, an index of 7 leaves the current page at 2.
  EXPECT_EQ(dots->currentPage(), 2);  // clamped to the pages
  // Dots are laid out left to right in page order.
  EXPECT_LT(dots->dotRect(0).x(), dots->dotRect(1).x());
}

}  // namespace
