/*
 * Builds appearance steps as closures that hold a shared_ptr to the controller, keeping it alive
 * until the step runs or is dropped; a null controller gives a step that does nothing. move
 * applies the changes at once or through an eased animation, and calls done either way.
 */
#include "platform/ui/ControllerTransitions.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

namespace ui::transitions {

AppearanceQueue::Step begin(const std::shared_ptr<ViewController>& controller, bool appearing, bool animated) {
  return [controller, appearing, animated] {
    if (controller) controller->beginAppearanceTransition(appearing, animated);
  };
}

AppearanceQueue::Step end(const std::shared_ptr<ViewController>& controller) {
  return [controller] {
    if (controller) controller->endAppearanceTransition();
  };
}

AppearanceQueue::Step call(std::function<void()> block) { return block; }

void move(bool animated, double duration, const std::function<void()>& changes, std::function<void()> done) {
  if (!animated) {
    performWithoutAnimation(changes);
    if (done) done();
    return;
  }
  // The animation's finished flag is ignored, so done runs whether or not the animation completed.
  animate(duration, 0, AnimationOption::CurveEaseInOut, changes, [done](bool) {
    if (done) done();
  });
}

}  // namespace ui::transitions
