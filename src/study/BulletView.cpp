#include "study/BulletView.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

namespace {
constexpr qreal kFontSize = 14;
constexpr qreal kHeight = 25;
constexpr qreal kPadding = 5;
}  // namespace

BulletView::~BulletView() {
  // What is left of a flight reports nothing any more.
  moveBlock_ = nullptr;
  ++flight_;
}

std::shared_ptr<BulletView> BulletView::initWithContent(const QString& content) {
  const qreal w = ui::Font::width(content, ui::Font::system(kFontSize));
  auto view = std::make_shared<BulletView>(QRectF(0, 0, w + 2 * kPadding, kHeight));
  view->setBackgroundColor(QColor(Qt::red));
  auto label = ui::Label::create(QRectF(kPadding, 0, w, kHeight));
  label->setBackgroundColor(ui::clearColor());
  label->setText(content);
  label->setFont(ui::Font::system(kFontSize));
  label->setTextColor(ui::black());
  view->addSubview(label);
  view->lbComment_ = label;
  return view;
}

double BulletView::enterSeconds(qreal width, qreal screenWidth) {
  const double speed = (width + screenWidth + kGap) / kFlightSeconds;  // points per second
  return speed > 0 ? (width + kGap) / speed : 0;
}

void BulletView::report(int status) {
  // A copy: the handler may drop this view's last owner or replace the block.
  if (MoveBlock block = moveBlock_) block(status);
}

void BulletView::startAnimation() {
  running_ = true;
  const int flight = ++flight_;
  const qreal w = diy_width();
  report(Start);

  std::weak_ptr<BulletView> weakSelf = std::static_pointer_cast<BulletView>(shared_from_this());
  platform::Scheduler::main().after(
      enterSeconds(w, ui::screenWidth()),
      [weakSelf, flight] {
        auto self = weakSelf.lock();
        if (self && self->flight_ == flight && self->running_) self->report(Enter);
      },
      weak_from_this());

  QRectF to = frame();
  to.moveLeft(-w);
  ui::animate(
      kFlightSeconds, 0, ui::AnimationOption::CurveLinear,
      [weakSelf, to] {
        if (auto self = weakSelf.lock()) self->setFrame(to);
      },
      [weakSelf, flight](bool) {
        auto self = weakSelf.lock();
        if (!self || self->flight_ != flight || !self->running_) return;
        self->running_ = false;
        self->report(End);
        self->removeFromSuperview();
      });
}

void BulletView::stopAnimation() {
  // The flight ends here: no "fully entered" any more, and the end is
  // reported once, as when the flight runs out.
  ++flight_;
  const bool wasRunning = running_;
  running_ = false;
  removeAllAnimations();
  auto keep = shared_from_this();  // the report may drop the last owner
  if (wasRunning) report(End);
  removeFromSuperview();
}
