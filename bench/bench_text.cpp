// Lays out and paints a service message of growing length in a hint (the
// 2-second HUD of the screen helpers) and in a four-line label: the time must
// stay flat however long the message, since only what can show is laid out.
// Also paints a panel of twelve outlined titles (the house's white text with
// a two-point brown outline, as on the me tab's rows) beside the same titles
// unoutlined, at scale 1 and 2: what the outline's ring of solid pixels costs
// a repaint. Last, a page pasted into the signature at its limit, and the
// two measures of characters behind it alone (what of a page fits a limit,
// what of a page typed after a refused character joins the one kept): the
// time per character pasted (per_char) must stay flat as the page grows.
//   cmake -B build-bench -DKEMORA_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench --target bench_text
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_text
#include "platform/core/Characters.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"
#include "profile/FixSignatrueViewController.h"
#include "shell/KMlabel.h"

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

std::shared_ptr<ui::View> titlesPanel(bool outlined) {
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  root->setBackgroundColor(QColor(0xFF, 0xFD, 0xF4));
  for (int i = 0; i < 12; ++i) {
    const QRectF frame(30, 20 + i * 52, 300, 40);
    const QString text = QStringLiteral("第%1单元 做题历史").arg(i + 1);
    if (outlined) {
      auto label = KMlabel::initWithFrame(frame, Qt::white, 16, true, false, false, 0, text);
      label->setColor(QColor(182, 127, 45));
      label->setFontFloat(2);
      root->addSubview(label);
    } else {
      auto label = ui::Label::create(frame);
      label->setFont(ui::Font::house(16));
      label->setTextColor(QColor(182, 127, 45));
      label->setText(text);
      root->addSubview(label);
    }
  }
  return root;
}

// `changed` 1: every title's text changes before each paint (a first
// paint: laid out and outlined anew); 0: the same texts painted again.
void BM_TwelveTitles(benchmark::State& state) {
  auto root = titlesPanel(state.range(0) == 1);
  const qreal scale = qreal(state.range(1));
  const bool changed = state.range(2) == 1;
  int round = 0;
  for (auto _ : state) {
    if (changed) {
      ++round;
      for (const auto& v : root->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(v.get()))
          label->setText(QStringLiteral("第%1单元 做题历史").arg(round % 2 ? v->frame().y() : -v->frame().y()));
    }
    benchmark::DoNotOptimize(ui::snapshot(root, scale));
  }
}
BENCHMARK(BM_TwelveTitles)
    ->ArgNames({"outlined", "scale", "changed"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// `n` characters as a student may paste them: Chinese, letters and joined
// emoji (a heart on fire, a flag, a family).
QString page(qsizetype n) {
  const QStringList characters = {QStringLiteral("好"), QStringLiteral("a"), QString::fromUtf8("❤️‍🔥"),
                                  QString::fromUtf8("🇨🇳"), QString::fromUtf8("👨‍👩‍👧")};
  QString text;
  for (qsizetype i = 0; i < n; ++i) text += characters.at(i % characters.size());
  return text;
}

void perCharacter(benchmark::State& state) {
  state.counters["per_char"] = benchmark::Counter(
      double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The signature holds ten characters; the page goes in as far as 30.
void BM_PasteIntoTheSignatureAtItsLimit(benchmark::State& state) {
  const QString pasted = page(state.range(0));
  const QString ten = QStringLiteral("学").repeated(10);
  auto editor = std::make_shared<FixSignatrueViewController>();
  editor->view();
  auto text = editor->signatureView();
  text->becomeFirstResponder();
  for (auto _ : state) {
    text->setText(ten);
    text->insertText(pasted);
    if (platform::Characters::count(text->text()) != FixSignatrueViewController::kMaxLength) {
      state.SkipWithError("the signature was not filled to its limit");
      break;
    }
  }
  perCharacter(state);
}
BENCHMARK(BM_PasteIntoTheSignatureAtItsLimit)
    ->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_FitAPageToALimit(benchmark::State& state) {
  const QString pasted = page(state.range(0));
  const QString ten = QStringLiteral("学").repeated(10);
  for (auto _ : state) benchmark::DoNotOptimize(platform::Characters::fit(ten, pasted, QString(), 30));
  perCharacter(state);
}
BENCHMARK(BM_FitAPageToALimit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A page that starts with what would join the emoji before it.
void BM_WhatOfAPageJoinsTheLastCharacter(benchmark::State& state) {
  const QString pasted = QString::fromUtf8("\uFE0F\u200D🔥") + page(state.range(0));
  const QString kept = QStringLiteral("学").repeated(9) + QString::fromUtf8("❤");
  for (auto _ : state) benchmark::DoNotOptimize(platform::Characters::joining(kept, pasted));
  perCharacter(state);
}
BENCHMARK(BM_WhatOfAPageJoinsTheLastCharacter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
