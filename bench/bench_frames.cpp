// Window paints per animation frame while text fields are on screen: a
// screen with two text fields (native widgets) under a caption, and a form
// panel holding two more fields that slides across it for a second (as a
// pushed sign-in screen does), on Qt's real event loop (the scheduler driven
// by it, as in the program). Each paint of the window is counted; paints
// less than 8 ms apart belong to one frame (the animation ticks every
// 16.7 ms). Also prints how much of the window the paints covered, on average.
//   cmake --build build-bench --target bench_frames
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_frames      (or under xvfb-run -a)
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>

namespace {

struct PaintCounter : QObject {
  bool counting = false;
  int paints = 0, frames = 0;
  double area = 0;  // share of the window repainted, summed over paints
  QElapsedTimer clock;
  qint64 last = -1000;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!counting || event->type() != QEvent::Paint) return false;
    auto* w = static_cast<QWidget*>(watched);
    ++paints;
    qint64 pixels = 0;
    for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
    area += double(pixels) / double(w->width() * w->height());
    const qint64 now = clock.elapsed();
    if (now - last > 8) ++frames;
    last = now;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::Window window;
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  root->setBackgroundColor(ui::rgb(41, 92, 93));
  window.setRootView(root);
  for (int i = 0; i < 2; ++i) {
    auto field = ui::TextField::create(QRectF(20, 120 + i * 60, 335, 40));
    field->setBackgroundColor(Qt::white);
    field->setText(i ? QStringLiteral("123456") : QStringLiteral("13800000000"));
    root->addSubview(field);
  }
  auto caption = ui::Label::create(QRectF(20, 90, 200, 24));
  caption->setText(QStringLiteral("手机号"));
  caption->setTextColor(Qt::white);
  root->addSubview(caption);
  auto panel = ui::View::create(QRectF(-300, 300, 280, 160));
  panel->setBackgroundColor(ui::rgb(248, 183, 74));
  panel->setCornerRadius(8);
  for (int i = 0; i < 2; ++i) {
    auto field = ui::TextField::create(QRectF(20, 20 + i * 60, 240, 40));
    field->setBackgroundColor(Qt::white);
    field->setPlaceholder(i ? QStringLiteral("密码") : QStringLiteral("手机号"));
    panel->addSubview(field);
  }
  root->addSubview(panel);
  PaintCounter counter;
  counter.clock.start();
  window.installEventFilter(&counter);
  window.makeKeyAndVisible();

  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);  // shown and settled
  loop.exec();
  // No caret: its blinking repaints a field on its own clock, not the animation's.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  counter.counting = true;
  ui::animate(1.0, [&] { panel->setFrame(QRectF(395, 300, 280, 160)); });
  QTimer::singleShot(1300, &loop, &QEventLoop::quit);
  loop.exec();
  counter.counting = false;
  std::printf("window paints: %d, frames: %d, repainted per paint: %.0f%% of the window\n", counter.paints,
              counter.frames, counter.paints ? 100.0 * counter.area / counter.paints : 0.0);
  std::printf("window paints per animation frame: %.2f\n",
              counter.frames ? double(counter.paints) / double(counter.frames) : 0.0);
  return 0;
}
