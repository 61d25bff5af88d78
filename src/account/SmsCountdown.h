#pragma once
// The countdown of an SMS-code button: "%d秒" on the button once a second
// until the code may be asked for again, then the button as it was.
//
// It counts against a deadline on the scheduler's monotonic clock rather
// than by decrementing once per tick, so the seconds shown are right however
// the ticks were delayed or missed (time in the background included), and
// time outside a countdown never shortens the next one.
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "shell/KMlabel.h"
#include <QString>
#include <functional>
#include <memory>

class SmsCountdown {
 public:
  // The code button of `screen` at `frame` on the background `normalImage`:
  // a tap calls the screen's click(), and this countdown drives it, its ticks
  // calling the screen's daojishi().
  template <class Screen>
  std::shared_ptr<ui::Button> addButton(Screen& screen, const QRectF& frame, const QString& normalImage) {
    std::weak_ptr<Screen> weakSelf = screen.template weakSelfAs<Screen>();
    auto button = ui::Button::create(frame);
    button->setBackgroundImageNamed(normalImage, ui::ControlState::Normal);
    button->setBackgroundImageNamed(QStringLiteral("yanzhengma_click"), ui::ControlState::Highlighted);
    button->setTitleFont(ui::Font::house(18));
    button->onTouchUpInside([weakSelf] {
      if (auto self = weakSelf.lock()) self->click();
    });
    screen.view()->addSubview(button);
    attach(button, screen.lifetime(), [weakSelf] {
      if (auto self = weakSelf.lock()) self->daojishi();
    });
    return button;
  }

  // "AAAAAA" (the application is active again) calls the screen's
  // applicationDidBecomeActive() for as long as the screen lives.
  template <class Screen>
  static void observeBecomeActive(Screen& screen) {
    std::weak_ptr<Screen> weakSelf = screen.template weakSelfAs<Screen>();
    platform::NotificationCenter::shared().addObserver(QStringLiteral("AAAAAA"), screen.lifetime(),
                                                       [weakSelf](const platform::Value& info) {
                                                         if (auto self = weakSelf.lock())
                                                           self->applicationDidBecomeActive(info);
                                                       });
  }

  // The button it drives; ticks call `onTick` (the screen's daojishi) for as
  // long as `owner` lives.
  void attach(const std::shared_ptr<ui::Button>& button, std::weak_ptr<const void> owner,
              std::function<void()> onTick);

  // The countdown length of the last code reply (its "valid_seconds" text).
  QString validSeconds() const { return validSeconds_; }
  void setValidSeconds(const QString& text) { validSeconds_ = text; }
  // The integer value of validSeconds().
  long long validSecondsValue() const;

  // Starts a countdown of `seconds`, stopping a running one first. The
  // button takes no touches from now until the end; the caption first shows
  // `seconds` one tick (one second) later.
  void start(long long seconds);
  // One tick: the seconds left on the button, or the end of the countdown.
  void tick();
  // Shows the seconds left now (after a return from the background).
  void refresh();
  // Ends a running countdown at once and gives the button back.
  void finish();

  bool isRunning() const { return timer_ != nullptr; }
  // Seconds left while running (what the next tick shows, less one); the
  // length of the next countdown otherwise.
  long long iTimer() const;

  std::shared_ptr<ui::Button> getCodeButton() const { return button_.lock(); }
  std::shared_ptr<KMlabel> getCodeLabel() const { return label_; }
  std::shared_ptr<platform::Timer> timer() const { return timer_; }

 private:
  // Whole seconds to the deadline, as the caption shows them.
  long long secondsToDeadline() const;
  void showCaption(long long seconds);

  std::weak_ptr<ui::Button> button_;
  std::weak_ptr<const void> owner_;
  std::function<void()> onTick_;
  std::shared_ptr<KMlabel> label_;
  std::shared_ptr<platform::Timer> timer_;
  QString validSeconds_;
  double deadline_ = 0;
};
