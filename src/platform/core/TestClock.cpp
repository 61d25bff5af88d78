/*
 * Drives the main scheduler from virtual time: advance() asks when work is next due, moves time
 * there, runs it, and repeats until it reaches the target.
 */
#include "platform/core/TestClock.h"

#include <QtGlobal>

namespace platform {

namespace {
constexpr double kStart = 1000.0;
constexpr double kStepTolerance = 1e-9;
// A block that posts itself again forever would otherwise hang the test.
constexpr int kMaxTurnsPerStep = 100000;
}  // namespace

// Resetting first keeps earlier work off the virtual clock.
TestClock::TestClock(double wallStart) : now_(kStart), wallStart_(wallStart) {
  Scheduler::main().reset();
  Scheduler::main().setDriver(this);
}

TestClock::~TestClock() {
  Scheduler& s = Scheduler::main();
  if (s.driver() == this) {
    s.reset();
    s.setDriver(nullptr);
  }
}

void TestClock::advance(double seconds) {
  Scheduler& s = Scheduler::main();
  // A negative step moves no time but still runs whatever is due.
  const double target = seconds > 0 ? now_ + seconds : now_;
  int turns = 0;
  for (;;) {
    const double next = s.nextDueTime();
    if (next > target + kStepTolerance) break;
    if (next > now_) {
      now_ = next;  // each event runs at its own time
      // Restarting the count whenever time moves limits the cap to work that is stuck at one
      // instant.
      turns = 0;
    }
    s.runDue();
    if (++turns > kMaxTurnsPerStep) {
      qWarning("TestClock: work keeps falling due at %f; giving up on this step", now_);
      break;
    }
  }
  if (now_ < target) now_ = target;
}

void TestClock::runPending() { advance(0); }

double TestClock::now() const { return now_; }
double TestClock::wallTime() const { return wallStart_ + (now_ - kStart); }
// No-ops, because advance() polls nextDueTime() itself.
void TestClock::wakeAt(double) {}
void TestClock::wakeSoon() {}

}  // namespace platform
