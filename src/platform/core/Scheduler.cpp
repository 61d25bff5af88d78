#include "platform/core/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Due times are compared with a nanosecond of slack so that a schedule built
// from repeated additions (0.1 + 0.1 + ...) still fires on the step it was
// meant for.
constexpr double kTolerance = 1e-9;
// The phone platform's smallest interval: a zero or negative one becomes 0.1 ms.
constexpr double kMinimumInterval = 1e-4;
// Safety net against a callback that keeps making itself due again at once.
constexpr int kMaxFiringsPerTurn = 100000;

bool isGuarded(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> empty;
  return owner.owner_before(empty) || empty.owner_before(owner);
}

// Drives the scheduler from Qt's event loop: one precise single-shot QTimer
// that wakes for the earliest due time.
class QtDriver : public SchedulerDriver {
 public:
  QtDriver() { clock_.start(); }

  double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
  double wallTime() const override {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  }

  void wakeAt(double time) override {
    if (!ensureTimer()) return;
    if (timer_->isActive() && armedFor_ <= time) return;
    const double delay = std::max(0.0, time - now());
    // Rounded up so that the wake-up is never early; an early one would only
    // cost an extra turn, but late by under a millisecond is the better error.
    const double ms = std::ceil(delay * 1000.0);
    const int msInt = ms > 2e9 ? 2000000000 : static_cast<int>(ms);
    armedFor_ = time;
    timer_->start(msInt);
  }
  void wakeSoon() override { wakeAt(now()); }

 private:
  bool ensureTimer() {
    if (timer_) return true;
    // Without an application there is no event loop to wake; the program
    // creates its application before it schedules anything.
    if (!QCoreApplication::instance()) return false;
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      armedFor_ = std::numeric_limits<double>::infinity();
      // A wake-up armed before a test clock took over is stale: under a test
      // clock only advance() runs anything.
      if (Scheduler::main().driver() == this) Scheduler::main().runDue();
    });
    return true;
  }

  QElapsedTimer clock_;
  std::unique_ptr<QTimer> timer_;
  double armedFor_ = std::numeric_limits<double>::infinity();
};

}  // namespace

struct Timer::Impl {
  double interval = 0;
  bool repeats = false;
  RunLoopMode mode = RunLoopMode::Default;
  std::function<void(Timer&)> callback;
  std::weak_ptr<const void> owner;
  bool guarded = false;
  bool valid = true;
  double fireDate = 0;
  double anchor = 0;  // a repeating timer fires at anchor + n * interval
  std::uint64_t seq = 0;

  bool ownerGone() const { return guarded && owner.expired(); }
};

struct Scheduler::Impl {
  struct Posted {
    std::function<void()> block;
    std::weak_ptr<const void> owner;
    bool guarded = false;
  };

  std::vector<std::shared_ptr<Timer>> timers;
  std::deque<Posted> posted;
  bool tracking = false;
  QtDriver qtDriver;
  SchedulerDriver* driver = nullptr;
  std::uint64_t nextSeq = 0;

  SchedulerDriver* currentDriver() { return driver ? driver : &qtDriver; }
  const SchedulerDriver* currentDriver() const { return driver ? driver : &qtDriver; }

  bool runnable(const Timer::Impl& t) const {
    return t.valid && !(tracking && t.mode == RunLoopMode::Default);
  }

  double nextDueTime() const {
    if (!posted.empty()) return currentDriver()->now();
    double next = Scheduler::distantFuture();
    for (const auto& t : timers) {
      const Timer::Impl& ti = *t->d;
      if (runnable(ti) && ti.fireDate < next) next = ti.fireDate;
    }
    return next;
  }

  void rearm() {
    const double next = nextDueTime();
    if (next >= Scheduler::distantFuture()) return;
    SchedulerDriver* drv = currentDriver();
    if (next <= drv->now()) {
      drv->wakeSoon();
    } else {
      drv->wakeAt(next);
    }
  }

  // Removes invalidated timers. They are handed back rather than destroyed
  // here, so that whatever their destruction sets off does not run while the
  // list is being edited.
  std::vector<std::shared_ptr<Timer>> prune() {
    std::vector<std::shared_ptr<Timer>> dropped;
    auto keep = std::stable_partition(timers.begin(), timers.end(),
                                      [](const std::shared_ptr<Timer>& t) { return t->d->valid; });
    std::move(keep, timers.end(), std::back_inserter(dropped));
    timers.erase(keep, timers.end());
    return dropped;
  }

  // The next fire date on a repeating timer's own schedule strictly after
  // `now`: missed firings are skipped, never made up in a burst.
  static void advanceSchedule(Timer::Impl& t, double now) {
    if (t.anchor >= Scheduler::distantFuture()) return;
    double n = std::floor((now - t.anchor) / t.interval) + 1;
    if (n < 1) n = 1;
    double next = t.anchor + n * t.interval;
    while (next <= now + kTolerance) {
      n += 1;
      next = t.anchor + n * t.interval;
    }
    t.fireDate = next;
  }
};

// ---------------------------------------------------------------- Timer

void Timer::invalidate() {
  if (!d || !d->valid) return;
  d->valid = false;
  // Let go of what the callback holds. The callback may be running right now
  // (a timer invalidating itself): the scheduler fires a copy, so dropping
  // this one is safe.
  auto callback = std::move(d->callback);
  d->callback = nullptr;
  d->owner.reset();
}

bool Timer::isValid() const { return d && d->valid && !d->ownerGone(); }

double Timer::fireDate() const { return d ? d->fireDate : Scheduler::distantFuture(); }

void Timer::setFireDate(double t) {
  if (!d || !d->valid) return;
  d->fireDate = t;
  d->anchor = t;
  Scheduler::main().d->rearm();
}

double Timer::interval() const { return d ? d->interval : 0; }
bool Timer::repeats() const { return d && d->repeats; }
RunLoopMode Timer::mode() const { return d ? d->mode : RunLoopMode::Default; }

void Timer::fire() {
  if (!d || !d->valid) return;
  auto self = shared_from_this();
  auto impl = d;
  if (impl->ownerGone()) {
    invalidate();
    return;
  }
  auto keepOwner = impl->owner.lock();
  auto callback = impl->callback;
  if (callback) callback(*this);
  if (!impl->repeats) invalidate();
}

// ---------------------------------------------------------------- Scheduler

Scheduler::Scheduler() : d(std::make_unique<Impl>()) {}

Scheduler& Scheduler::main() {
  // Never destroyed: timers may be dropped by objects torn down at exit, after
  // any static destructor would have run.
  static Scheduler* const instance = new Scheduler();
  return *instance;
}

double Scheduler::now() const { return d->currentDriver()->now(); }
double Scheduler::wallTime() const { return d->currentDriver()->wallTime(); }

std::shared_ptr<Timer> Scheduler::scheduleTimer(double interval, bool repeats,
                                                std::function<void(Timer&)> callback, RunLoopMode mode,
                                                std::weak_ptr<const void> owner) {
  auto timer = std::make_shared<Timer>();
  timer->d = std::make_shared<Timer::Impl>();
  Timer::Impl& t = *timer->d;
  t.interval = (interval > 0 && std::isfinite(interval)) ? std::max(interval, kMinimumInterval)
               : (interval > 0)                          ? distantFuture()
                                                         : kMinimumInterval;
  t.repeats = repeats;
  t.mode = mode;
  t.callback = std::move(callback);
  t.guarded = isGuarded(owner);
  t.owner = std::move(owner);
  t.fireDate = std::min(now() + t.interval, distantFuture());
  t.anchor = t.fireDate;
  t.seq = d->nextSeq++;
  auto dropped = d->prune();
  d->timers.push_back(timer);
  d->rearm();
  return timer;
}

void Scheduler::after(double delay, std::function<void()> block, std::weak_ptr<const void> owner) {
  if (!block) return;
  if (!(delay > 0)) {
    post(std::move(block), std::move(owner));
    return;
  }
  scheduleTimer(
      delay, false, [block = std::move(block)](Timer&) { block(); }, RunLoopMode::Common, std::move(owner));
}

void Scheduler::post(std::function<void()> block, std::weak_ptr<const void> owner) {
  if (!block) return;
  Impl::Posted p;
  p.block = std::move(block);
  p.guarded = isGuarded(owner);
  p.owner = std::move(owner);
  d->posted.push_back(std::move(p));
  d->currentDriver()->wakeSoon();
}

void Scheduler::setTracking(bool tracking) {
  if (d->tracking == tracking) return;
  d->tracking = tracking;
  d->rearm();
}

bool Scheduler::tracking() const { return d->tracking; }

void Scheduler::runDue() {
  // Posted blocks first. Blocks posted while these run wait for the next turn.
  std::deque<Impl::Posted> blocks;
  blocks.swap(d->posted);
  while (!blocks.empty()) {
    Impl::Posted p = std::move(blocks.front());
    blocks.pop_front();
    if (p.guarded) {
      auto keep = p.owner.lock();
      if (!keep) continue;
      p.block();
    } else {
      p.block();
    }
  }

  const double now = this->now();
  for (int firing = 0; firing < kMaxFiringsPerTurn; ++firing) {
    auto dropped = d->prune();
    std::shared_ptr<Timer> best;
    for (const auto& t : d->timers) {
      const Timer::Impl& ti = *t->d;
      if (!d->runnable(ti) || ti.fireDate > now + kTolerance) continue;
      if (!best || ti.fireDate < best->d->fireDate ||
          (ti.fireDate == best->d->fireDate && ti.seq < best->d->seq)) {
        best = t;
      }
    }
    if (!best) break;

    auto impl = best->d;
    if (impl->ownerGone()) {
      best->invalidate();
      continue;
    }
    if (impl->repeats) {
      Impl::advanceSchedule(*impl, now);
    } else {
      // Out of the running while its callback runs; invalidated afterwards.
      impl->fireDate = distantFuture();
    }
    auto keepOwner = impl->owner.lock();
    auto callback = impl->callback;
    if (callback) callback(*best);
    if (!impl->repeats) best->invalidate();
  }
  d->rearm();
}

double Scheduler::nextDueTime() const { return d->nextDueTime(); }

void Scheduler::setDriver(SchedulerDriver* driver) {
  d->driver = driver;
  d->rearm();
}

SchedulerDriver* Scheduler::driver() const { return const_cast<Impl&>(*d).currentDriver(); }

void Scheduler::reset() {
  std::vector<std::shared_ptr<Timer>> timers;
  timers.swap(d->timers);
  std::deque<Impl::Posted> blocks;
  blocks.swap(d->posted);
  d->tracking = false;
  for (auto& t : timers) t->invalidate();
  // `timers` and `blocks` are destroyed here, after the scheduler is already
  // empty, so anything their destruction schedules lands in a clean state.
}

bool Scheduler::hasPending() const {
  if (!d->posted.empty()) return true;
  for (const auto& t : d->timers) {
    const Timer::Impl& ti = *t->d;
    if (ti.valid && !ti.ownerGone() && ti.fireDate < distantFuture()) return true;
  }
  return false;
}

}  // namespace platform
