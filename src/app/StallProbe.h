#pragma once
// Developer tooling beside FirstFrameProbe: with KEMORA_REPORT_STALLS set in
// the environment, a 10 ms timer ticks on the main loop for the first three
// seconds of the process, and then one line goes to standard output:
//     longest-stall <nanoseconds>
// the longest time between two ticks (or between the probe's installation
// and the first tick, which covers whatever ran before the loop started):
// how long the main thread did not answer. A loop that always answers
// reports about 10 ms. Without the variable nothing is installed.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace app {

class StallProbe : public QObject {
 public:
  static void installIfAsked() {
    if (qEnvironmentVariableIsEmpty("KEMORA_REPORT_STALLS") || !QCoreApplication::instance()) return;
    auto* probe = new StallProbe();
    probe->setParent(QCoreApplication::instance());
  }

 private:
  static long long now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  }

  StallProbe() : start_(now()), last_(start_) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
  }

  void tick() {
    const long long t = now();
    if (t - last_ > longest_) longest_ = t - last_;
    last_ = t;
    if (t - start_ < 3000000000LL) return;
    timer_.stop();
    std::printf("longest-stall %lld\n", longest_);
    std::fflush(stdout);
  }

  QTimer timer_;
  long long start_, last_, longest_ = 0;
};

}  // namespace app
