#pragma once
// View animations. Inside `changes`, the animatable properties a view sets
// (frame, bounds, centre, alpha, transform, background colour) take their new
// model values at once, and the view shows them moving from what was on
// screen to the new values over the duration, on the main scheduler (so a
// TestClock drives them). The completion runs once: finished = true when
// every animated property arrived, false when a newer animation of the same
// property replaced one, or the view's animations were removed.
#include <functional>

namespace ui {

namespace AnimationOption {
enum : unsigned {
  None = 0,
  AllowUserInteraction = 1u << 1,
  BeginFromCurrentState = 1u << 2,  // always the case here
  Repeat = 1u << 3,
  Autoreverse = 1u << 4,
  CurveEaseInOut = 0,  // the default
  CurveEaseIn = 1u << 16,
  CurveEaseOut = 2u << 16,
  CurveLinear = 3u << 16,
};
}
using AnimationOptions = unsigned;

void animate(double duration, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {});
void animate(double duration, double delay, const std::function<void()>& changes,
             std::function<void(bool finished)> completion);
void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {});
// Runs changes with no animation even inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);
// Number of property animations running (tests; 0 means the ticker is idle).
int runningAnimationCount();

}  // namespace ui
