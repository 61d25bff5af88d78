#pragma once
// Developer tooling shared by the program and the bare Qt program that
// bench_startup starts side by side. With KEMORA_REPORT_FIRST_FRAME set in
// the environment, the process prints one line on standard output once its
// first top-level window has been painted and flushed:
//     first-frame <CLOCK_MONOTONIC nanoseconds>
// The line is printed on the turn of the loop after the first paint event of
// a window, that is after Qt has put the painted pixels on the screen.
// Without the variable nothing is installed.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace app {

class FirstFrameProbe : public QObject {
 public:
  static void installIfAsked() {
    if (qEnvironmentVariableIsEmpty("KEMORA_REPORT_FIRST_FRAME") || !QCoreApplication::instance()) return;
    auto* probe = new FirstFrameProbe();
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_ || event->type() != QEvent::Paint || !watched->isWidgetType() ||
        !static_cast<QWidget*>(watched)->isWindow())
      return false;
    done_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QMetaObject::invokeMethod(
        this,
        [] {
          timespec t{};
          clock_gettime(CLOCK_MONOTONIC, &t);
          std::printf("first-frame %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
          std::fflush(stdout);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace app
