#pragma once
// A hand-driven clock for tests. Constructing one installs it as the main
// scheduler's driver (dropping anything pending); destroying it restores the
// Qt driver. advance() moves time forward, firing everything that falls due
// on the way, in order, at its own time.
#include "platform/core/Scheduler.h"

namespace platform {

class TestClock : public SchedulerDriver {
 public:
  explicit TestClock(double wallStart = 1765584000.0);  // 2025-12-13 00:00:00 UTC
  ~TestClock() override;
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void advance(double seconds);
  void runPending();  // posted blocks and anything due now, without moving time

  double now() const override;
  double wallTime() const override;
  void wakeAt(double time) override;
  void wakeSoon() override;

 private:
  double now_ = 1000.0;
  double wallStart_;
};

}  // namespace platform
