#pragma once
// The one main loop's notion of time: timers, delayed blocks and the ticks of
// animations. Everything runs on the main thread. In the program the scheduler
// is driven by Qt's event loop; in tests by a TestClock that the test advances
// by hand, so countdowns and animations are deterministic and instant.
#include <QString>
#include <functional>
#include <memory>

namespace platform {

enum class RunLoopMode {
  Default,  // stands still while a scroll view is being dragged ("tracking")
  Common    // runs whatever the loop is doing
};

class Scheduler;

// A timer, held by std::shared_ptr. The scheduler keeps a valid timer alive
// until it is invalidated (a one-shot timer invalidates itself after firing).
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  void invalidate();
  bool isValid() const;
  // Next firing, in scheduler time (seconds). distantFuture() pauses the timer
  // without invalidating it; setting a near time resumes it.
  double fireDate() const;
  void setFireDate(double t);
  double interval() const;
  bool repeats() const;
  RunLoopMode mode() const;
  void fire();  // fire now, out of schedule (a repeating timer keeps its schedule)

 private:
  friend class Scheduler;
  struct Impl;
  std::shared_ptr<Impl> d;
};

// A source of time and wake-ups for the scheduler.
class SchedulerDriver {
 public:
  virtual ~SchedulerDriver() = default;
  virtual double now() const = 0;           // monotonic seconds
  virtual double wallTime() const = 0;      // seconds since 1970 UTC
  virtual void wakeAt(double time) = 0;     // ask to call Scheduler::runDue() at (or after) time
  virtual void wakeSoon() = 0;              // ask to call runDue() on the next loop turn
};

class Scheduler {
 public:
  static Scheduler& main();
  static constexpr double distantFuture() { return 1e300; }

  double now() const;       // monotonic seconds
  double wallTime() const;  // seconds since 1970 UTC (TestClock makes it deterministic)

  // A timer that fires after `interval` seconds and, when `repeats`, every
  // `interval` after that. `owner` guards the callback: once the owner is gone
  // the timer invalidates itself without firing.
  std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats,
                                       std::function<void(Timer&)> callback,
                                       RunLoopMode mode = RunLoopMode::Default,
                                       std::weak_ptr<const void> owner = {});
  // A block run once after `delay` seconds (common mode), unless the owner is gone.
  void after(double delay, std::function<void()> block, std::weak_ptr<const void> owner = {});
  // A block run on the next turn of the loop, before any timer that is due.
  void post(std::function<void()> block, std::weak_ptr<const void> owner = {});

  // Tracking: true while a scroll view is dragged. Default-mode timers stand
  // still; an overdue one fires once when tracking ends and keeps its schedule.
  void setTracking(bool tracking);
  bool tracking() const;

  // Runs everything due now (posted blocks first, then timers in time order).
  void runDue();
  // When runDue() next has work: now() when a block is posted, else the
  // earliest fire date of a timer that may fire in the current mode;
  // distantFuture() when nothing is scheduled.
  double nextDueTime() const;

  void setDriver(SchedulerDriver* driver);  // not owned; nullptr restores the Qt driver
  SchedulerDriver* driver() const;
  // Drops every pending timer and block (used when a test clock is installed).
  void reset();
  bool hasPending() const;

 private:
  friend class Timer;
  Scheduler();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
