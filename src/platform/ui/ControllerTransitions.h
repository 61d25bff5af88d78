#pragma once
// Building blocks shared by the containers (navigation stack, tab controller,
// presentation, child transitions): appearance steps for the AppearanceQueue
// and the slide animations.
#include "platform/ui/AppearanceQueue.h"
#include <QRectF>
#include <functional>
#include <memory>

namespace ui {

class View;
class ViewController;

namespace transitions {

// Length of the push/pop slide and of the present/dismiss slide.
constexpr double kSlideDuration = 0.35;

// Steps that hold the controller alive until they have run.
AppearanceQueue::Step begin(const std::shared_ptr<ViewController>& controller, bool appearing, bool animated);
AppearanceQueue::Step end(const std::shared_ptr<ViewController>& controller);
AppearanceQueue::Step call(std::function<void()> block);

// A run-once wrapper: the transition's end is reached either by its animation's
// completion or by a newer transition finishing it early, whichever comes first.
class Once {
 public:
  explicit Once(std::function<void()> f) : f_(std::make_shared<std::function<void()>>(std::move(f))) {}
  void operator()() const {
    if (!*f_) return;
    auto f = std::move(*f_);
    *f_ = nullptr;
    f();
  }
  bool done() const { return !*f_; }

 private:
  std::shared_ptr<std::function<void()>> f_;
};

// Moves views with ui::animate when `animated`, at once otherwise; `done`
// runs at the end (at once when not animated).
void move(bool animated, double duration, const std::function<void()>& changes, std::function<void()> done);

}  // namespace transitions
}  // namespace ui
