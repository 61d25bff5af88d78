/*
 * Runs the code button's countdown against an absolute deadline rather than a counter. start sets
 * the deadline and a one-second repeating timer. Each tick recomputes the seconds left from the
 * clock and redraws the caption, and finish restores the button once the deadline passes. Because
 * the caption comes from the clock, refresh can correct it after time spent away.
 */
#include "account/SmsCountdown.h"

#include "platform/core/Value.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {
QColor captionOutline() { return QColor(91, 91, 91); }
}  // namespace

void SmsCountdown::attach(const std::shared_ptr<ui::Button>& button, std::weak_ptr<const void> owner,
                          std::function<void()> onTick) {
  button_ = button;
  owner_ = std::move(owner);
  onTick_ = std::move(onTick);
}

long long SmsCountdown::validSecondsValue() const { return platform::Value(validSeconds_).integerValue(); }

long long SmsCountdown::secondsToDeadline() const {
  // Rounded to the nearest second, so a timer firing slightly early or late still yields the
  // intended whole second.
  return std::llround(deadline_ - platform::Scheduler::main().now());
}

long long SmsCountdown::iTimer() const {
  if (!isRunning()) return validSecondsValue();
  // One less than the seconds to the deadline, floored at 0.
  return std::max<long long>(0, secondsToDeadline() - 1);
}

void SmsCountdown::start(long long seconds) {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // The caption shows `seconds` at the first tick and 1 at the last; the
  // tick after that gives the button back.
  deadline_ = platform::Scheduler::main().now() + double(std::max<long long>(seconds, 0)) + 1.0;
  if (auto button = button_.lock()) button->setUserInteractionEnabled(false);
  auto onTick = onTick_;
  // Common mode: the countdown goes on while the screen is being touched.
  timer_ = platform::Scheduler::main().scheduleTimer(
      1.0, true,
      [onTick](platform::Timer&) {
        if (onTick) onTick();
      },
      platform::RunLoopMode::Common, owner_);
}

void SmsCountdown::showCaption(long long seconds) {
  auto button = button_.lock();
  if (!button) return;
  button->setBackgroundImageNamed(QStringLiteral("yanzhengma_gra"), ui::ControlState::Normal);
  button->setUserInteractionEnabled(false);
  // Old captions are removed before the new one is added, so labels never pile up.
  for (const auto& old : button->subviewsOfType<KMlabel>()) old->removeFromSuperview();
  label_ = KMlabel::initWithFrame(QRectF(QPointF(0, 0), button->size()), Qt::white, ui::d(36), true, false, false, 1,
                                  QStringLiteral("%1秒").arg(seconds));
  label_->setColor(captionOutline());
  label_->setFontFloat(2);
  button->addSubview(label_);
}

void SmsCountdown::tick() {
  if (!isRunning()) return;
  const long long left = secondsToDeadline();
  if (left > 0) {
    showCaption(left);
    return;
  }
  finish();
}

void SmsCountdown::refresh() {
  if (!isRunning()) return;
  const long long left = secondsToDeadline();
  // An expired countdown ends at its next tick.
  if (left > 0) showCaption(left);
}

void SmsCountdown::finish() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (auto button = button_.lock()) {
    button->setBackgroundImageNamed(QStringLiteral("yanzhengma"), ui::ControlState::Normal);
    button->setEnabled(true);
    button->setUserInteractionEnabled(true);
  }
  // The last caption stays on the button, emptied, until the next showCaption removes it.
  if (label_) label_->setText(QString());
}
