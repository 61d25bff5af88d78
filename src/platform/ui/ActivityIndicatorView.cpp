/*
 * Draws twelve spokes whose opacity fades behind a leading spoke, and advances that spoke on a
 * repeating main-scheduler timer. Whether the timer exists is what isAnimating reports. Stopping
 * drops the timer and hides the view, unless hidesWhenStopped was turned off.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/core/Scheduler.h"

#include <QPainterPath>
#include <cmath>

namespace ui {

namespace {
constexpr int kSpokes = 12;
constexpr double kStepInterval = 1.0 / 12.0;  // one turn a second
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(QRectF(0, 0, style == Style::WhiteLarge ? 37 : 20, style == Style::WhiteLarge ? 37 : 20)),
      style_(style),
      color_(style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white)) {
  setUserInteractionEnabled(false);
  setHidden(true);  // hidden while stopped
}

ActivityIndicatorView::~ActivityIndicatorView() {
  // Stops the repeating timer so it is not left scheduled after the view is gone.
  if (timer_) timer_->invalidate();
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Style style) {
  return std::make_shared<ActivityIndicatorView>(style);
}

void ActivityIndicatorView::setColor(const QColor& c) {
  color_ = c;
  setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
  // Unhides even when already running; a second start keeps the one timer.
  setHidden(false);
  if (timer_) return;
  // The tick holds only a weak reference, so the timer never keeps the view alive, and a dead
  // view's tick does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = platform::Scheduler::main().scheduleTimer(
      kStepInterval, true,
      [weak](platform::Timer&) {
        auto v = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
        if (!v) return;
        // Wraps 11 back to 0, so the lead walks round the twelve spokes.
        v->step_ = (v->step_ + 1) % kSpokes;
        v->setNeedsDisplay();
      },
      platform::RunLoopMode::Common, weak);
}

void ActivityIndicatorView::stopAnimating() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // Only a stopped view shows the new setting at once; a running one applies it when stopped.
  if (!isAnimating()) setHidden(on);
}

void ActivityIndicatorView::draw(QPainter& p, const QRectF& rect) {
  const QPointF c = rect.center();
  const qreal r = std::min(rect.width(), rect.height()) / 2;
  // For the 20-point styles r is 10, so inner is 4.5 and width is 2 (1.6 raised to the minimum).
  // The outer end stops width/2 short of r so the round cap stays inside.
  const qreal inner = r * 0.45, width = std::max<qreal>(2, r * 0.16);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < kSpokes; ++i) {
    // With step_ 3, spoke 3 has age 0 (alpha 1), spoke 2 has age 1 (about 0.93), and spoke 4 has
    // age 11 (0.25, the faintest).
    const int age = (step_ - i + kSpokes) % kSpokes;  // 0: the leading spoke
    QColor col = color_;
    col.setAlphaF(float(1.0 - 0.75 * age / double(kSpokes - 1)));
    // Spoke 0 points straight up (angle −π/2 in y-down coordinates), and higher indexes go
    // clockwise.
    const double a = 2 * M_PI * i / kSpokes - M_PI / 2;
    QPen pen(col, width, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(c + QPointF(std::cos(a) * inner, std::sin(a) * inner),
               c + QPointF(std::cos(a) * (r - width / 2), std::sin(a) * (r - width / 2)));
  }
}

}  // namespace ui
