// Painting a screen of 200 views (panels, labels, buttons with 9-slice or
// gradient backgrounds, round-clipped pictures) at 2x, beside the same
// content built from plain Qt widgets (QLabel, QPushButton, a panel widget
// that fills a rounded rectangle) painted into the same image the same way
// (QWidget::render).
//
//  - BM_PaintScreen200: the view tree rendered straight onto a painter;
//  - BM_WindowPaint / BM_WidgetPaint: a full repaint of the window (the
//    tree as the program's window paints it) and of the widget version;
//  - BM_WindowPaintArea / BM_WidgetPaintArea: a repaint of a 100 x 30-point
//    area (the first row's caption, as when its text changes).
// Prints the medians, then "paint ratio: R" (window / widgets, full repaint)
// and "small repaint ratio: R" (the same for the area).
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
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qreal kScale = 2.0;
constexpr int kViews = 200;
// The repainted area: the first row's caption.
const QRect kArea(18, 14, 100, 30);

// Where each row's panel lies (rows wrap around the screen and overlap).
QRectF panelFrame(int row, const QSizeF& screen) {
  return QRectF(10, 10 + row * 60 % int(screen.height() - 70), screen.width() - 20, 56);
}
const QRectF kCaption(8, 4, 150, 24), kSub(8, 30, 150, 20), kPicture(165, 8, 40, 40);
QRectF buttonFrame(const QSizeF& screen) { return QRectF(screen.width() - 120, 8, 90, 40); }
const QColor kPanelColour = ui::rgb(45, 92, 93, 0.9);
QString caption(int row) { return QStringLiteral("第%1单元 分数运算").arg(row + 1); }
QString sub(int row) { return QStringLiteral("正确率 %1%").arg(60 + row % 40); }
ui::Image kuang() { return ui::Image::named("kuang").resizableImage(ui::EdgeInsets(25, 10, 25, 10)); }
ui::Image gradient() {
  return ui::Image::linearGradient({160, 40}, {ui::palette::gold(), ui::palette::brown()}, {0, 0}, {0, 40});
}

std::shared_ptr<ui::View> buildScreen(int count) {
  const QSizeF screen = ui::mainScreenSize();
  auto root = ui::View::create(QRectF(QPointF(0, 0), screen));
  root->setBackgroundColor(ui::palette::pageTeal());
  const ui::Image frameImage = kuang(), gradientImage = gradient();
  int made = 1;
  for (int row = 0; made < count; ++row) {
    // A row: a panel holding a caption, a button and a picture.
    auto panel = ui::View::create(panelFrame(row, screen));
    panel->setBackgroundColor(kPanelColour);
    panel->setCornerRadius(6);
    panel->setClipsToBounds(true);
    root->addSubview(panel);
    ++made;
    auto label = ui::Label::create(kCaption);
    label->setFont(ui::Font::house(16));
    label->setTextColor(Qt::white);
    label->setText(caption(row));
    panel->addSubview(label);
    ++made;
    auto button = ui::Button::create(buttonFrame(screen));
    button->setBackgroundImage(row % 2 ? frameImage : gradientImage);
    button->setTitle(QStringLiteral("开始"));
    button->setTitleFont(ui::Font::boldSystem(15));
    panel->addSubview(button);
    ++made;
    auto picture = ui::ImageView::create(kPicture);
    picture->setImage(frameImage);
    picture->setCornerRadius(20);
    picture->setClipsToBounds(true);
    panel->addSubview(picture);
    ++made;
    auto subLabel = ui::Label::create(kSub);
    subLabel->setFont(ui::Font::system(12));
    subLabel->setTextColor(ui::palette::gold());
    subLabel->setText(sub(row));
    panel->addSubview(subLabel);
    ++made;
  }
  return root;
}

// ---- The widget version ----

// A panel: a translucent rounded rectangle (what a widget program paints for one).
class Panel : public QWidget {
 public:
  Panel(const QColor& colour, qreal radius, QWidget* parent) : QWidget(parent), colour_(colour), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  QColor colour_;
  qreal radius_;
};

QLabel* widgetLabel(QWidget* parent, const QRectF& frame, const QString& text, const QFont& font, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(frame.toRect());
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  return label;
}

std::unique_ptr<QWidget> buildWidgetScreen(int count) {
  const QSizeF screen = ui::mainScreenSize();
  auto root = std::make_unique<QWidget>();
  root->setAttribute(Qt::WA_DontShowOnScreen);
  root->setFixedSize(screen.toSize());
  root->setAutoFillBackground(true);
  QPalette pal = root->palette();
  pal.setColor(QPalette::Window, ui::palette::pageTeal());
  root->setPalette(pal);
  // The picture: the framed image drawn at its size, then masked to a circle.
  QPixmap picture(QSize(int(kPicture.width() * kScale), int(kPicture.height() * kScale)));
  picture.setDevicePixelRatio(kScale);
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    kuang().draw(p, QRectF(QPointF(0, 0), kPicture.size()));
  }
  const QString frameStyle = QStringLiteral(
      "QPushButton { border-image: url(:/images/kuang.svg) 25 10 25 10 stretch stretch;"
      " border-width: 20px 10px 20px 10px; padding: -20px -10px; color: white; }");
  const QString gradientStyle =
      QStringLiteral("QPushButton { border: none; color: white; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
                     " stop: 0 %1, stop: 1 %2); }")
          .arg(ui::palette::gold().name(), ui::palette::brown().name());
  int made = 1;
  for (int row = 0; made < count; ++row) {
    auto* panel = new Panel(kPanelColour, 6, root.get());
    panel->setGeometry(panelFrame(row, screen).toRect());
    ++made;
    widgetLabel(panel, kCaption, caption(row), ui::Font::house(16), Qt::white);
    ++made;
    auto* button = new QPushButton(QStringLiteral("开始"), panel);
    button->setGeometry(buttonFrame(screen).toRect());
    button->setFont(ui::Font::boldSystem(15));
    button->setStyleSheet(row % 2 ? frameStyle : gradientStyle);
    ++made;
    auto* image = new QLabel(panel);
    image->setGeometry(kPicture.toRect());
    image->setPixmap(picture);
    image->setMask(QRegion(QRect(QPoint(0, 0), kPicture.size().toSize()), QRegion::Ellipse));
    ++made;
    widgetLabel(panel, kSub, sub(row), ui::Font::system(12), ui::palette::gold());
    ++made;
  }
  root->show();
  return root;
}

QImage target() {
  const QSizeF size = ui::mainScreenSize();
  QImage image(QSize(int(size.width() * kScale), int(size.height() * kScale)), QImage::Format_RGB32);
  image.setDevicePixelRatio(kScale);
  image.fill(Qt::black);
  return image;
}

// The program's window holding the screen.
struct WindowScreen {
  std::shared_ptr<ui::View> root = buildScreen(kViews);
  ui::Window window;
  WindowScreen() {
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setRootView(root);
    window.makeKeyAndVisible();
    window.layoutAndSync();
  }
};

void BM_PaintScreen200(benchmark::State& state) {
  auto root = buildScreen(kViews);
  QImage image = target();
  const QSizeF size = root->size();
  root->layoutIfNeeded();
  for (auto _ : state) {
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
    root->render(p);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["views"] = 1 + double(root->descendantsOfType<ui::View>().size());
}

void BM_WindowPaint(benchmark::State& state) {
  WindowScreen s;
  QImage image = target();
  for (auto _ : state) {
    s.window.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_WidgetPaint(benchmark::State& state) {
  auto root = buildWidgetScreen(kViews);
  QImage image = target();
  for (auto _ : state) {
    root->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["widgets"] = 1 + double(root->findChildren<QWidget*>().size());
}

void BM_WindowPaintArea(benchmark::State& state) {
  WindowScreen s;
  QImage image = target();
  for (auto _ : state) {
    s.window.render(&image, kArea.topLeft(), QRegion(kArea));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_WidgetPaintArea(benchmark::State& state) {
  auto root = buildWidgetScreen(kViews);
  QImage image = target();
  for (auto _ : state) {
    root->render(&image, kArea.topLeft(), QRegion(kArea));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_BuildScreen200(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildScreen(kViews));
}

#define KEMORA_PAINT_BENCH(fn, reps) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(reps)->ReportAggregatesOnly(true)->DisplayAggregatesOnly(true)
KEMORA_PAINT_BENCH(BM_PaintScreen200, 30);
KEMORA_PAINT_BENCH(BM_WindowPaint, 30);
KEMORA_PAINT_BENCH(BM_WidgetPaint, 30);
KEMORA_PAINT_BENCH(BM_WindowPaintArea, 30);
KEMORA_PAINT_BENCH(BM_WidgetPaintArea, 30);
KEMORA_PAINT_BENCH(BM_BuildScreen200, 5);

// Keeps the median of each benchmark for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Pictures at the pixel density painted (a 2x display's).
  ui::Image::setRenderScale(kScale);
  // --save DIR: writes the two versions' full paints and area paints as PNGs
  // (to compare them by eye) instead of measuring.
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf(QStringLiteral("--save")); at >= 0 && at + 1 < args.size()) {
    const QString dir = args[at + 1];
    WindowScreen s;
    auto widgets = buildWidgetScreen(kViews);
    QImage a = target(), b = target(), c = target(), d = target();
    s.window.render(&a);
    widgets->render(&b);
    s.window.render(&c, kArea.topLeft(), QRegion(kArea));
    widgets->render(&d, kArea.topLeft(), QRegion(kArea));
    const bool ok = a.save(dir + "/paint-window.png") && b.save(dir + "/paint-widgets.png") &&
                    c.save(dir + "/area-window.png") && d.save(dir + "/area-widgets.png");
    return ok ? 0 : 1;
  }
  // Repetitions of the benchmarks interleaved, so a change in the machine's
  // load falls on both versions alike.
  std::vector<char*> arguments(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave);
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto ratio = [&](const char* a, const char* b) -> double {
    const auto x = reporter.medians.find(a), y = reporter.medians.find(b);
    return x == reporter.medians.end() || y == reporter.medians.end() || y->second <= 0 ? 0 : x->second / y->second;
  };
  if (reporter.medians.count("BM_WindowPaint") && reporter.medians.count("BM_WidgetPaint"))
    std::printf("paint ratio: %.2f\n", ratio("BM_WindowPaint", "BM_WidgetPaint"));
  if (reporter.medians.count("BM_WindowPaintArea") && reporter.medians.count("BM_WidgetPaintArea"))
    std::printf("small repaint ratio: %.2f\n", ratio("BM_WindowPaintArea", "BM_WidgetPaintArea"));
  return 0;
}
