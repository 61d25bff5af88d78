/*
 * Drives the main scheduler through a test clock, so advancing the clock fires due timers, delayed
 * blocks and posted blocks at exact times instead of real ones. The tests cover one-shot and
 * repeating timers, the order of events due together or within one advance, the Default and Common
 * modes while tracking, pausing and resuming through the fire date, invalidation, weakly held
 * owners, and posted blocks that wait for the next turn. Scheduler time under a fresh test clock
 * starts at start(), which every expected firing time is measured from. The last two tests use
 * Qt's event loop as the driver and check that it stands aside while a test clock is installed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "platform/core/Scheduler.h"
#include "platform/core/TestClock.h"

using platform::RunLoopMode;
using platform::Scheduler;
using platform::TestClock;
using platform::Timer;

namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  // Declared before the scheduler reference so the test clock is installed before any timer is
  // scheduled; a new clock discards whatever was pending.
  TestClock clock;
  Scheduler& s = Scheduler::main();
  std::vector<double> firedAt;  // scheduler time of each firing

  // Records the scheduler time of each firing, so tests can check when a timer fired as well as
  // how often.
  std::shared_ptr<Timer> recordingTimer(double interval, bool repeats,
                                        RunLoopMode mode = RunLoopMode::Default) {
    return s.scheduleTimer(
        interval, repeats, [this](Timer&) { firedAt.push_back(s.now()); }, mode);
  }
  // The scheduler time a fresh test clock starts from, as the expected firing times show.
  double start() const { return 1000.0; }
};

// ---------------------------------------------------------------- one-shot and repeating

TEST_F(SchedulerTest, OneShotFiresOnceAtItsTimeThenIsInvalid) {
  auto t = recordingTimer(2.0, false);
  // Stops just short of the due time of 1002.0, so nothing may have fired yet.
  clock.advance(1.999);
  EXPECT_TRUE(firedAt.empty());
  EXPECT_TRUE(t->isValid());
  // Advancing far past the due time still fires a one-shot timer once only.
  clock.advance(10);
  ASSERT_EQ(firedAt.size(), 1u);
  EXPECT_DOUBLE_EQ(firedAt[0], start() + 2.0);
  EXPECT_FALSE(t->isValid());
  EXPECT_FALSE(s.hasPending());
}

TEST_F(SchedulerTest, RepeatingFiresAtEachIntervalAndSeesItsOwnTime) {
  auto t = recordingTimer(0.1, true);
  clock.advance(60.0);
  // 600 ticks: repeated additions of 0.1 must not lose the last one.
  ASSERT_EQ(firedAt.size(), 600u);
  // First firing at 1000.1, last at 1060.0, within a nanosecond of each.
  EXPECT_NEAR(firedAt.front(), start() + 0.1, 1e-9);
  EXPECT_NEAR(firedAt.back(), start() + 60.0, 1e-9);
  EXPECT_TRUE(t->isValid());
}

TEST_F(SchedulerTest, TheSchedulerKeepsAValidTimerAlive) {
  int count = 0;
  // Three firings, at 1001, 1002 and 1003, although the caller holds no reference to the timer.
  s.scheduleTimer(1.0, true, [&](Timer&) { ++count; });  // result dropped on purpose
  clock.advance(3.0);
  EXPECT_EQ(count, 3);
}

TEST_F(SchedulerTest, TimersDueTogetherFireInTheOrderScheduled) {
  std::vector<int> order;
  // Five timers and one delayed block, all due at 1001, run in the order they were scheduled, so
  // delayed blocks share the timers' ordering.
  for (int i = 0; i < 5; ++i) s.scheduleTimer(1.0, false, [&order, i](Timer&) { order.push_back(i); });
  s.after(1.0, [&] { order.push_back(5); });
  clock.advance(1.0);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SchedulerTest, EventsInOneAdvanceRunInTimeOrder) {
  std::vector<int> order;
  s.after(0.3, [&] { order.push_back(3); });
  s.after(0.1, [&] { order.push_back(1); });
  // This timer fires at 1000.2 and schedules a block for 1000.25, which still runs within the same
  // advance, before the block due at 1000.3.
  s.scheduleTimer(0.2, false, [&](Timer&) {
    order.push_back(2);
    s.after(0.05, [&] { order.push_back(25); });  // lands between 0.2 and 0.3
  });
  clock.advance(1.0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 25, 3}));
}

TEST_F(SchedulerTest, ZeroIntervalRepeatingTimerDoesNotHang) {
  int count = 0;
  // A zero interval is raised to the smallest one, so 0.01 s gives 0.01 / 0.0001 = 100 firings
  // instead of endless ones.
  auto t = s.scheduleTimer(0, true, [&](Timer&) { ++count; });
  clock.advance(0.01);
  EXPECT_EQ(count, 100);  // the smallest interval is a tenth of a millisecond
  t->invalidate();
}

// ---------------------------------------------------------------- run-loop modes

TEST_F(SchedulerTest, DefaultModeStandsStillWhileTrackingCommonRuns) {
  auto def = recordingTimer(1.0, true, RunLoopMode::Default);
  int common = 0;
  auto com = s.scheduleTimer(
      1.0, true, [&](Timer&) { ++common; }, RunLoopMode::Common);
  // While tracking, only Common-mode timers fire; the Default-mode timer waits.
  s.setTracking(true);
  clock.advance(5.0);
  EXPECT_TRUE(firedAt.empty());
  EXPECT_EQ(common, 5);
  s.setTracking(false);
  // An advance of zero gives the scheduler a turn at the current time, when the overdue Default
  // timer fires.
  clock.advance(0);
  EXPECT_EQ(firedAt.size(), 1u);  // overdue: fires once, no burst of five
}

TEST_F(SchedulerTest, OverdueDefaultTimerFiresOnceWhenTrackingEndsAndKeepsItsSchedule) {
  auto t = recordingTimer(1.0, true);  // schedule: 1001, 1002, 1003, ...
  clock.advance(0.5);
  s.setTracking(true);
  clock.advance(3.2);  // now 1003.7
  EXPECT_TRUE(firedAt.empty());
  s.setTracking(false);
  clock.advance(0);
  ASSERT_EQ(firedAt.size(), 1u);
  // The overdue timer fires once, at 1003.7, and the missed firings at 1001, 1002 and 1003 are
  // dropped, not replayed.
  EXPECT_DOUBLE_EQ(firedAt[0], start() + 3.7);
  EXPECT_DOUBLE_EQ(t->fireDate(), start() + 4.0);  // the next multiple on the old schedule
  clock.advance(1.0);
  ASSERT_EQ(firedAt.size(), 2u);
  EXPECT_DOUBLE_EQ(firedAt[1], start() + 4.0);
}

TEST_F(SchedulerTest, AfterBlocksRunWhileTracking) {
  bool ran = false;
  s.setTracking(true);
  s.after(0.5, [&] { ran = true; });
  clock.advance(0.5);
  EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------- pause, resume, invalidate, fire

TEST_F(SchedulerTest, DistantFuturePausesAndANearDateResumes) {
  auto t = recordingTimer(1.0, true);
  clock.advance(2.0);
  ASSERT_EQ(firedAt.size(), 2u);
  // A distant-future date parks the timer: it stays valid but counts as nothing pending.
  t->setFireDate(Scheduler::distantFuture());
  clock.advance(100.0);
  EXPECT_EQ(firedAt.size(), 2u);
  EXPECT_TRUE(t->isValid());
  EXPECT_FALSE(s.hasPending());
  // Resuming at 1102.5 restarts the repeats from that date, giving 1102.5 and then 1103.5.
  t->setFireDate(s.now() + 0.5);
  clock.advance(2.0);
  ASSERT_EQ(firedAt.size(), 4u);
  EXPECT_DOUBLE_EQ(firedAt[2], start() + 102.5);
  EXPECT_DOUBLE_EQ(firedAt[3], start() + 103.5);
}

TEST_F(SchedulerTest, InvalidateInsideItsOwnCallback) {
  int count = 0;
  std::weak_ptr<Timer> weak;
  {
    // The callback receives its own timer; invalidating it on the third call stops all later
    // firings, and once the scheduler drops it no reference is left.
    auto t = s.scheduleTimer(1.0, true, [&count](Timer& self) {
      if (++count == 3) self.invalidate();
    });
    weak = t;
  }
  clock.advance(10.0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(weak.expired());  // dropped by the scheduler once invalid
}

TEST_F(SchedulerTest, CallbackMayInvalidateAndScheduleOthers) {
  std::vector<int> order;
  std::shared_ptr<Timer> second;
  // Both timers are due at 1001, but the first runs first and invalidates the second; the timer it
  // schedules for 1001.5 still fires within this advance.
  auto first = s.scheduleTimer(1.0, false, [&](Timer&) {
    order.push_back(1);
    second->invalidate();
    s.scheduleTimer(0.5, false, [&](Timer&) { order.push_back(3); });
  });
  second = s.scheduleTimer(1.0, false, [&](Timer&) { order.push_back(2); });
  clock.advance(2.0);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(SchedulerTest, InvalidateReleasesTheCallbackCaptures) {
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> weakToken = token;
  // After the reset below, the callback's captured copy is the only owner of the token, so it
  // lives exactly as long as the callback.
  auto t = s.scheduleTimer(1.0, true, [token](Timer&) {});
  token.reset();
  EXPECT_FALSE(weakToken.expired());
  t->invalidate();
  EXPECT_TRUE(weakToken.expired());
}

TEST_F(SchedulerTest, FireOutOfScheduleKeepsTheSchedule) {
  auto repeating = recordingTimer(1.0, true);
  clock.advance(0.3);
  // Firing by hand at 1000.3 runs the callback but leaves the next due date at 1001.
  repeating->fire();
  EXPECT_EQ(firedAt.size(), 1u);
  EXPECT_DOUBLE_EQ(repeating->fireDate(), start() + 1.0);
  EXPECT_TRUE(repeating->isValid());

  int once = 0;
  auto oneShot = s.scheduleTimer(5.0, false, [&](Timer&) { ++once; });
  // A manual firing of a one-shot timer is its one firing: it becomes invalid and never fires
  // again on schedule.
  oneShot->fire();
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(oneShot->isValid());
  clock.advance(10.0);
  EXPECT_EQ(once, 1);
}

// ---------------------------------------------------------------- owners

TEST_F(SchedulerTest, TimerWhoseOwnerIsGoneInvalidatesItselfWithoutFiring) {
  auto owner = std::make_shared<int>(0);
  int count = 0;
  // The owner is held weakly; once it expires the timer is invalid at once, before its next due
  // time, and never fires again.
  auto t = s.scheduleTimer(
      1.0, true, [&](Timer&) { ++count; }, RunLoopMode::Common, owner);
  clock.advance(2.0);
  EXPECT_EQ(count, 2);
  owner.reset();
  EXPECT_FALSE(t->isValid());
  clock.advance(5.0);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(s.hasPending());
}

TEST_F(SchedulerTest, BlocksOfAGoneOwnerDoNotRun) {
  auto owner = std::make_shared<int>(0);
  int ran = 0;
  s.after(
      1.0, [&] { ++ran; }, owner);
  // Both the delayed block and the posted block carry the same owner, so after its reset neither
  // runs.
  s.post([&] { ++ran; }, owner);
  owner.reset();
  clock.advance(2.0);
  EXPECT_EQ(ran, 0);
}

TEST_F(SchedulerTest, OwnerIsKeptAliveWhileItsCallbackRuns) {
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> weak = owner;
  bool alive = false;
  // The scheduler holds the owner alive for the length of the callback, so it is still alive
  // inside and expires only once the callback returns.
  s.after(
      1.0,
      [&] {
        owner.reset();  // the last outside reference goes away during the callback
        alive = !weak.expired();
      },
      owner);
  clock.advance(1.0);
  EXPECT_TRUE(alive);
  EXPECT_TRUE(weak.expired());
}

// ---------------------------------------------------------------- post and after

TEST_F(SchedulerTest, PostedBlocksRunInOrderOnTheNextTurn) {
  std::vector<QString> order;
  s.scheduleTimer(1.0, false, [&](Timer&) {
    order.push_back("x");
    // Posted while timers are firing: waits for the next turn, after every
    // timer already due in this one.
    s.post([&] {
      order.push_back("a");
      s.post([&] { order.push_back("a2"); });
    });
  });
  s.scheduleTimer(1.0, false, [&](Timer&) { order.push_back("y"); });
  // Blocks posted before the advance run first in its turn, ahead of the timers due at 1001; "a"
  // waits for the turn after them, and "a2", posted by "a", for a later one still.
  s.post([&] { order.push_back("b"); });
  s.post([&] { order.push_back("c"); });
  clock.advance(1.0);
  EXPECT_EQ(order, (std::vector<QString>{"b", "c", "x", "y", "a", "a2"}));
}

TEST_F(SchedulerTest, RunPendingRunsPostedBlocksWithoutMovingTime) {
  bool ran = false;
  bool later = false;
  s.post([&] { ran = true; });
  s.after(0.1, [&] { later = true; });
  const double before = s.now();
  // Runs the blocks posted for the current turn without moving time, so the delayed block due 0.1
  // later stays pending.
  clock.runPending();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(later);
  EXPECT_EQ(s.now(), before);
}

TEST_F(SchedulerTest, AfterWithNoDelayRunsOnTheNextTurn) {
  bool ran = false;
  // A delay of zero is not run inline; the block waits for the next turn.
  s.after(0, [&] { ran = true; });
  EXPECT_FALSE(ran);
  clock.runPending();
  EXPECT_TRUE(ran);
}

TEST_F(SchedulerTest, WallTimeFollowsTheClock) {
  const double wall = s.wallTime();
  // The test clock fixes the wall time at a set value, and wall time then moves by exactly what
  // the clock advances.
  EXPECT_DOUBLE_EQ(wall, 1765584000.0);
  clock.advance(90.0);
  EXPECT_DOUBLE_EQ(s.wallTime(), wall + 90.0);
}

TEST(SchedulerClock, ANewClockDropsWhatWasPending) {
  bool ran = false;
  {
    TestClock first;
    Scheduler::main().after(1.0, [&] { ran = true; });
  }
  // The first clock is gone with its pending block; the second starts empty, so advancing it runs
  // nothing.
  TestClock second;
  second.advance(5.0);
  EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------- the Qt driver

TEST(SchedulerQtDriver, FiresFromTheEventLoopWithoutABurst) {
  Scheduler& s = Scheduler::main();
  // Reset with no test clock installed leaves Qt's event loop as the driver, as the check on
  // driver() confirms.
  s.reset();
  ASSERT_EQ(dynamic_cast<TestClock*>(s.driver()), nullptr);  // Qt's event loop drives it
  int oneShot = 0;
  int repeating = 0;
  int countAfterLateFiring = -1;
  QEventLoop loop;
  s.after(0.01, [&] { ++oneShot; });
  auto t = s.scheduleTimer(
      0.005, true,
      [&](Timer&) {
        ++repeating;
        // Busy for 40 ms, about eight 5 ms intervals, so the timer becomes several firings
        // overdue.
        if (repeating == 2) {
          // Keep the loop busy for several intervals.
          QElapsedTimer busy;
          busy.start();
          while (busy.elapsed() < 40) {
          }
        } else if (repeating == 3) {
          // A burst of catch-up firings would all happen before this block runs.
          s.post([&] {
            // A posted block runs on the next turn, so if the overdue timer had caught up with a
            // burst, repeating would be above 3 by now.
            countAfterLateFiring = repeating;
            loop.quit();
          });
        }
      },
      RunLoopMode::Common);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a safety net only
  loop.exec();
  // Stops the repeating timer before the reset, so it cannot fire again after the loop has ended.
  t->invalidate();
  EXPECT_EQ(oneShot, 1);
  EXPECT_EQ(countAfterLateFiring, 3);
  s.reset();
}

TEST(SchedulerQtDriver, StandsAsideWhileATestClockIsInstalled) {
  Scheduler& s = Scheduler::main();
  s.reset();
  s.post([] {});  // arms the Qt driver's wake-up
  TestClock clock;
  bool ran = false;
  s.post([&] { ran = true; });
  // Qt's event loop gets several turns to deliver its armed wake-up, but nothing posted runs while
  // the test clock drives the scheduler.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(ran);  // only the test clock runs anything
  clock.runPending();
  EXPECT_TRUE(ran);
}

}  // namespace
