// Lays out and paints a service message of growing length in a hint (the
// 2-second HUD of the screen helpers) and in a four-line label: the time must
// stay flat however long the message, since only what can show is laid out.
//   cmake -B build-bench -DKEMORA_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench --target bench_text
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_text
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

QString message(qsizetype length) {
  const QString piece = QStringLiteral("用户名或密码错误，请稍后重试。Please try again later. ");
  QString text;
  text.reserve(length + piece.size());
  while (text.size() < length) text += piece;
  return text.left(length);
}

void BM_HintWithMessage(benchmark::State& state) {
  const QString text = message(state.range(0));
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  for (auto _ : state) {
    auto hud = ui::HUD::create(root);
    hud->setMode(ui::HUD::Mode::Text);
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(ui::Font::boldSystem(16));
    hud->show(false);
    benchmark::DoNotOptimize(ui::snapshot(root));
    hud->removeFromSuperview();
  }
}
BENCHMARK(BM_HintWithMessage)->Arg(100)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FourLineLabel(benchmark::State& state) {
  auto label = ui::Label::create(QRectF(0, 0, 300, 90));
  label->setFont(ui::Font::system(15));
  label->setNumberOfLines(4);
  label->setText(message(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(label->sizeThatFits(QSizeF(300, 90)));
    benchmark::DoNotOptimize(ui::snapshot(label));
  }
}
BENCHMARK(BM_FourLineLabel)->Arg(100)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
