// Builds a screen of 200 views (panels, outlined-style labels, buttons with
// 9-slice backgrounds, image views, gradients) and paints it the way the
// window does, at the display's scale. Prints the median paint time.
//   cmake -B build-bench -DKEMORA_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench --target bench_paint
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_paint
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<ui::View> buildScreen(int count) {
  const QSizeF screen = ui::mainScreenSize();
  auto root = ui::View::create(QRectF(QPointF(0, 0), screen));
  root->setBackgroundColor(ui::palette::pageTeal());
  const ui::Image kuang = ui::Image::named("kuang").resizableImage(ui::EdgeInsets(25, 10, 25, 10));
  const ui::Image gradient =
      ui::Image::linearGradient({160, 40}, {ui::palette::gold(), ui::palette::brown()}, {0, 0}, {0, 40});
  int made = 1;
  for (int row = 0; made < count; ++row) {
    // A row: a panel holding a caption, a button and a picture.
    auto panel = ui::View::create(QRectF(10, 10 + row * 60 % int(screen.height() - 70), screen.width() - 20, 56));
    panel->setBackgroundColor(ui::rgb(45, 92, 93, 0.9));
    panel->setCornerRadius(6);
    panel->setClipsToBounds(true);
    root->addSubview(panel);
    ++made;
    auto label = ui::Label::create(QRectF(8, 4, 150, 24));
    label->setFont(ui::Font::house(16));
    label->setTextColor(Qt::white);
    label->setText(QStringLiteral("第%1单元 分数运算").arg(row + 1));
    panel->addSubview(label);
    ++made;
    auto button = ui::Button::create(QRectF(screen.width() - 120, 8, 90, 40));
    button->setBackgroundImage(row % 2 ? kuang : gradient);
    button->setTitle(QStringLiteral("开始"));
    button->setTitleFont(ui::Font::boldSystem(15));
    panel->addSubview(button);
    ++made;
    auto picture = ui::ImageView::create(QRectF(165, 8, 40, 40));
    picture->setImage(kuang);
    picture->setCornerRadius(20);
    picture->setClipsToBounds(true);
    panel->addSubview(picture);
    ++made;
    auto sub = ui::Label::create(QRectF(8, 30, 150, 20));
    sub->setFont(ui::Font::system(12));
    sub->setTextColor(ui::palette::gold());
    sub->setText(QStringLiteral("正确率 %1%").arg(60 + row % 40));
    panel->addSubview(sub);
    ++made;
  }
  return root;
}

void BM_PaintScreen200(benchmark::State& state) {
  auto root = buildScreen(200);
  const qreal scale = 2.0;
  const QSizeF size = root->size();
  QImage target(QSize(int(size.width() * scale), int(size.height() * scale)), QImage::Format_RGB32);
  target.setDevicePixelRatio(scale);
  root->layoutIfNeeded();
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
    root->render(p);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["views"] = 1 + double(root->descendantsOfType<ui::View>().size());
}
BENCHMARK(BM_PaintScreen200)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->DisplayAggregatesOnly(true);

void BM_BuildScreen200(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildScreen(200));
}
BENCHMARK(BM_BuildScreen200)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
