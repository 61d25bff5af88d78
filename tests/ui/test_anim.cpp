// Animations under the TestClock: interpolated values, completions,
// replacement, removal, the repeating shake, image sequences.
#include "platform/core/TestClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>
#include <optional>

using ui::View;

namespace {

// Checks how views animate when time comes only from a test clock. A test changes a view's
// properties inside ui::animate or adds a keyed animation, then advances the clock in steps and
// reads the presented values, which move while the model values change at once. Completions report
// true when an animation runs to its end and false when it is replaced, removed or its view dies;
// several of these reports arrive only after the clock's pending work runs. The fixture's TearDown
// resets the shared Animator, so an animation one test leaves running cannot reach the next.
class Animations : public ::testing::Test {
 protected:
  platform::TestClock clock;
  // Frame (0, 0, 100, 100), so its centre is (50, 50); the expected numbers below start from these
  // values.
  std::shared_ptr<View> view = View::create(QRectF(0, 0, 100, 100));
  void TearDown() override { ui::Animator::shared().reset(); }
};

TEST_F(Animations, LinearFrameAndAlphaAtStartMiddleEnd) {
  std::optional<bool> finished;
  ui::animate(
      1.0, 0, ui::AnimationOption::CurveLinear,
      [&] {
        view->setFrame(QRectF(100, 50, 200, 100));
        view->setAlpha(0);
      },
      [&](bool f) { finished = f; });
  // The model takes the new values at once; the screen shows them moving.
  EXPECT_EQ(view->frame(), QRectF(100, 50, 200, 100));
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->presentedFrame(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(view->presentedAlpha(), 1);
  clock.advance(0.5);
  // Half of a linear second: x 0 to 100 gives 50, y 0 to 50 gives 25, width 100 to 200 gives 150,
  // and the height stays 100.
  EXPECT_EQ(view->presentedFrame(), QRectF(50, 25, 150, 100));
  EXPECT_DOUBLE_EQ(view->presentedAlpha(), 0.5);
  EXPECT_FALSE(finished.has_value());
  clock.advance(0.5);
  EXPECT_EQ(view->presentedFrame(), QRectF(100, 50, 200, 100));
  EXPECT_EQ(view->presentedAlpha(), 0);
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(*finished);
  EXPECT_EQ(ui::runningAnimationCount(), 0);
}

TEST_F(Animations, EaseInOutIsSlowAtTheEndsAndHalfWayAtTheMiddle) {
  ui::animate(0.4, [&] { view->setAlpha(0); });
  // 0.04 s is a tenth of 0.4 s, so a linear curve would have moved 0.1; ease in and out must have
  // moved less than half of that.
  clock.advance(0.04);
  const double early = 1 - view->presentedAlpha();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 0.1 * 0.5);  // well behind linear (0.1)
  // At 0.2 s, half the duration, the curve has moved exactly half the way.
  clock.advance(0.16);
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
  clock.advance(0.2);
  EXPECT_EQ(view->presentedAlpha(), 0);
}

TEST_F(Animations, DelayHoldsTheOldValue) {
  ui::animate(0.2, 0.3, ui::AnimationOption::CurveLinear, [&] { view->setAlpha(0); });
  // 0.25 s still lies inside the 0.3 s delay. At 0.4 s the animation is 0.1 s into its 0.2 s,
  // which is half the way on a linear curve.
  clock.advance(0.25);
  EXPECT_EQ(view->presentedAlpha(), 1);
  clock.advance(0.15);
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);
  // The form without options: ease in and out after the delay.
  bool done = false;
  ui::animate(0.2, 0.3, [&] { view->setCenter(QPointF(0, 0)); }, [&](bool) { done = true; });
  // This second animation starts at the current clock time. After 0.3 s of delay and 0.1 s of its
  // 0.2 s it is at its midpoint, where ease in and out is also half the way: x goes 50 to 0, so
  // 25.
  clock.advance(0.4);
  EXPECT_NEAR(view->presentedCenter().x(), 25, 1e-6);
  clock.advance(0.1);
  EXPECT_TRUE(done);
}

TEST_F(Animations, TransformAndBackgroundColourInterpolate) {
  view->setBackgroundColor(QColor(0, 0, 0));
  ui::animate(1.0, 0, ui::AnimationOption::CurveLinear, [&] {
    view->setTransform(ui::makeScale(2, 2));
    view->setBackgroundColor(QColor(200, 100, 0));
  });
  // At half of the linear second the scale goes 1 to 2, so 1.5; red goes 0 to 200, so 100; green
  // goes 0 to 100, so 50.
  clock.advance(0.5);
  EXPECT_NEAR(view->presentedTransform().m11(), 1.5, 1e-9);
  EXPECT_NEAR(view->presentedTransform().m22(), 1.5, 1e-9);
  EXPECT_EQ(view->presentedBackgroundColor().red(), 100);
  EXPECT_EQ(view->presentedBackgroundColor().green(), 50);
  // Scaling about the centre keeps the centre.
  EXPECT_EQ(view->presentedFrame().center(), QPointF(50, 50));
}

TEST_F(Animations, RotationsTurnFromTheCurrentTransform) {
  // The fan of rays: each step turns by a further angle from where it is.
  ui::animate(0.1, 0, ui::AnimationOption::CurveLinear, [&] { view->setTransform(ui::rotate(view->transform(), 0.33)); });
  clock.advance(0.05);
  // Halfway through a 0.33 rad turn the angle is 0.165.
  EXPECT_NEAR(std::atan2(view->presentedTransform().m12(), view->presentedTransform().m11()), 0.165, 1e-9);
  clock.advance(0.05);
  // The first turn has ended, so the model already holds 0.33 rad; adding 0.7 gives 1.03.
  ui::animate(0.1, 0, ui::AnimationOption::CurveLinear, [&] { view->setTransform(ui::rotate(view->transform(), 0.7)); });
  clock.advance(0.1);
  EXPECT_NEAR(std::atan2(view->transform().m12(), view->transform().m11()), 1.03, 1e-9);
  EXPECT_EQ(view->presentedTransform(), view->transform());
}

TEST_F(Animations, CompletionsChain) {
  std::vector<QString> steps;
  ui::animate(0.3, [&] { view->setTransform(ui::makeScale(1.3, 1.3)); },
              [&](bool) {
                steps.push_back("grown");
                // Scales the model, which already holds 1.3, by 0.8, so the second step ends at
                // 1.04.
                ui::animate(0.3, [&] { view->setTransform(ui::scale(view->transform(), 0.8, 0.8)); },
                            [&](bool) { steps.push_back("settled"); });
              });
  clock.advance(0.3);
  EXPECT_EQ(steps, (std::vector<QString>{"grown"}));
  clock.advance(0.15);
  EXPECT_GT(view->presentedTransform().m11(), 1.04);
  EXPECT_LT(view->presentedTransform().m11(), 1.3);
  clock.advance(0.15);
  EXPECT_EQ(steps, (std::vector<QString>{"grown", "settled"}));
  EXPECT_NEAR(view->presentedTransform().m11(), 1.04, 1e-9);
}

TEST_F(Animations, NewerAnimationOfTheSamePropertyReplacesTheRunningOne) {
  std::vector<std::pair<int, bool>> done;
  ui::animate(1.0, 0, ui::AnimationOption::CurveLinear, [&] { view->setAlpha(0); },
              [&](bool f) { done.push_back({1, f}); });
  clock.advance(0.5);
  ui::animate(1.0, 0, ui::AnimationOption::CurveLinear, [&] { view->setAlpha(1); },
              [&](bool f) { done.push_back({2, f}); });
  // The replaced animation's completion is delivered only once pending work runs.
  clock.runPending();
  EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}}));
  // The new one starts from what was on screen.
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);
  clock.advance(0.5);
  // The new animation starts from the presented 0.5 and goes to 1 over 1 s, so at 0.5 s it is at
  // 0.75.
  EXPECT_NEAR(view->presentedAlpha(), 0.75, 1e-9);
  clock.advance(0.5);
  EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
}

TEST_F(Animations, OtherPropertiesKeepRunning) {
  std::vector<bool> done;
  // Alpha and centre are separate properties, so neither animation replaces the other.
  ui::animate(1.0, [&] { view->setAlpha(0); }, [&](bool f) { done.push_back(f); });
  ui::animate(1.0, [&] { view->setCenter(QPointF(200, 200)); }, [&](bool f) { done.push_back(f); });
  clock.advance(1.0);
  EXPECT_EQ(done, (std::vector<bool>{true, true}));
}

TEST_F(Animations, RemoveAllAnimationsJumpsToTheModelAndReportsUnfinished) {
  std::optional<bool> finished;
  ui::animate(1.0, [&] { view->setFrame(QRectF(100, 0, 100, 100)); }, [&](bool f) { finished = f; });
  clock.advance(0.3);
  view->removeAllAnimations();
  // The unfinished completion arrives on this run, and the presented frame jumps to the model
  // value, not to where the animation stood at 0.3 s.
  clock.runPending();
  ASSERT_TRUE(finished.has_value());
  EXPECT_FALSE(*finished);
  EXPECT_EQ(view->presentedFrame(), QRectF(100, 0, 100, 100));
}

TEST_F(Animations, NoChangesStillCallsBack) {
  std::optional<bool> finished;
  // A block that changes nothing still reports true, after pending work runs.
  ui::animate(0.5, [] {}, [&](bool f) { finished = f; });
  clock.runPending();
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(*finished);
}

TEST_F(Animations, CompletionNeverRunsTwiceAndIdleTickerStops) {
  int calls = 0;
  ui::animate(0.2, [&] { view->setAlpha(0.5); }, [&](bool) { ++calls; });
  clock.advance(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ui::runningAnimationCount(), 0);
  // With nothing left to animate, no tick stays scheduled on the main scheduler.
  EXPECT_FALSE(platform::Scheduler::main().hasPending());
}

TEST_F(Animations, ShakeRepeatsReversingAndReturnsToItsStart) {
  // The chest's shake: set to (2, -2), then to (-2, 2) and back, 30 times at 0.07 s.
  view->setTransform(ui::makeTranslation(2, -2));
  std::optional<bool> finished;
  ui::KeyAnimation shake;
  shake.property = ui::KeyAnimation::Property::Translation;
  shake.to = QPointF(-2, 2);
  shake.duration = 0.07;
  shake.repeatCount = 30;
  shake.autoreverses = true;
  shake.completion = [&](bool f) { finished = f; };
  view->addAnimation("earthquake", shake);
  EXPECT_EQ(view->animationKeys(), QStringList{"earthquake"});
  // Each leg is 0.07 s, so one repeat there and back takes 0.14 s and 30 repeats take 4.2 s. At
  // 0.07 s the first leg reaches (-2, 2).
  clock.advance(0.07);
  EXPECT_NEAR(view->presentedTransform().dx(), -2, 1e-6);
  EXPECT_NEAR(view->presentedTransform().dy(), 2, 1e-6);
  // At 0.105 s the view is halfway back, so dx is 0.
  clock.advance(0.035);
  EXPECT_NEAR(view->presentedTransform().dx(), 0, 1e-6);
  // Stops 1 ms before the 4.2 s end, and the next step crosses it. After that the presented
  // transform returns to the model, and the key is gone.
  clock.advance(0.07 * 2 * 30 - 0.105 - 0.001);
  EXPECT_FALSE(finished.has_value());
  clock.advance(0.002);
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(*finished);
  EXPECT_EQ(view->presentedTransform(), ui::makeTranslation(2, -2));
  EXPECT_TRUE(view->animationKeys().isEmpty());
}

TEST_F(Animations, PositionShakeAboutTheCurrentCentre) {
  // The letter shake: moved 4 right, then to 4 left and back, 10 times at 0.07 s.
  view->setCenter(view->center() + QPointF(4, 0));
  ui::KeyAnimation shake;
  shake.property = ui::KeyAnimation::Property::Position;
  shake.to = QPointF(50 - 4, 50);
  shake.duration = 0.07;
  shake.repeatCount = 10;
  shake.autoreverses = true;
  view->addAnimation("earthquake", shake);
  clock.advance(0.07);
  EXPECT_NEAR(view->presentedCenter().x(), 46, 1e-6);
  // By 1.47 s the ten 0.14 s repeats (1.4 s) are over, so the view shows its model centre again.
  clock.advance(1.4);
  EXPECT_EQ(view->presentedCenter(), QPointF(54, 50));
  // A second shake of the same name replaces the first.
  std::optional<bool> first;
  shake.completion = [&](bool f) { first = f; };
  view->addAnimation("earthquake", shake);
  // Adding under the same key replaces the animation held there, so the first one reports false.
  view->addAnimation("earthquake", ui::KeyAnimation{});
  clock.runPending();
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(*first);
}

TEST_F(Animations, ImageSequencePlaysOnceThenShowsNothing) {
  auto chest = ui::ImageView::create(QRectF(0, 0, 269, 240));
  std::vector<ui::Image> frames;
  for (int i = 0; i < 4; ++i)
    frames.push_back(ui::Image::render({10, 10}, true, 1, [](QPainter&) {}));
  chest->setAnimationImages(frames);
  // Four frames over 0.5 s gives 0.125 s each: 0.13 s falls in frame 1, 0.38 s in frame 3, and at
  // 0.5 s the single run ends.
  chest->setAnimationDuration(0.5);
  chest->setAnimationRepeatCount(1);
  chest->startAnimating();
  EXPECT_TRUE(chest->isAnimating());
  EXPECT_EQ(chest->currentFrameIndex(), 0);
  clock.advance(0.13);
  EXPECT_EQ(chest->currentFrameIndex(), 1);
  EXPECT_EQ(chest->displayedImage(), frames[1]);
  clock.advance(0.25);
  EXPECT_EQ(chest->currentFrameIndex(), 3);
  clock.advance(0.12);
  EXPECT_FALSE(chest->isAnimating());
  // After the run the view shows its own image, and none was set here, so nothing shows.
  EXPECT_TRUE(chest->displayedImage().isNull());
}

TEST_F(Animations, ImageSequenceForeverUntilStopped) {
  auto stars = ui::ImageView::create(QRectF(0, 0, 50, 50));
  const ui::Image still = ui::Image::render({5, 5}, true, 1, [](QPainter&) {});
  stars->setImage(still);
  std::vector<ui::Image> frames(3, ui::Image::render({5, 5}, false, 1, [](QPainter&) {}));
  stars->setAnimationImages(frames);
  stars->setAnimationDuration(0.3);
  // A repeat count of 0 runs the sequence until stopAnimating.
  stars->setAnimationRepeatCount(0);
  stars->startAnimating();
  clock.advance(10.05);  // 33.5 runs of 0.3 s: half-way through, the middle frame
  EXPECT_TRUE(stars->isAnimating());
  EXPECT_EQ(stars->currentFrameIndex(), 1);
  stars->stopAnimating();
  // Stopping brings back the image set before the sequence.
  EXPECT_EQ(stars->displayedImage(), still);
}

TEST_F(Animations, DeadViewDropsItsAnimation) {
  std::optional<bool> finished;
  {
    auto temp = View::create(QRectF(0, 0, 10, 10));
    // The view is destroyed when this scope ends, before the clock moves.
    ui::animate(1.0, [&] { temp->setAlpha(0); }, [&](bool f) { finished = f; });
  }
  clock.advance(1.0);
  ASSERT_TRUE(finished.has_value());
  // Only that a completion arrived is checked here, not its value.
  EXPECT_EQ(ui::runningAnimationCount(), 0);
}

TEST_F(Animations, RepeatingPulseRunsUntilRemoved) {
  // A guide's pulse: alpha to 0.3 and back, over and over.
  std::optional<bool> finished;
  ui::animate(
      0.5, 0, ui::AnimationOption::Repeat | ui::AnimationOption::Autoreverse | ui::AnimationOption::CurveLinear,
      [&] { view->setAlpha(0.3); }, [&](bool f) { finished = f; });
  clock.advance(0.25);
  // Going linearly from 1 to 0.3 in 0.5 s, at 0.25 s alpha is 1 - 0.7 × 0.5 = 0.65.
  EXPECT_NEAR(view->presentedAlpha(), 0.65, 1e-9);
  clock.advance(0.5);  // on the way back
  // At 0.75 s the way back is half done, so alpha is again 0.65.
  EXPECT_NEAR(view->presentedAlpha(), 0.65, 1e-9);
  clock.advance(60.25);
  // 61 s is 122 legs of 0.5 s, an even count, so the pulse is back at its start of 1.0.
  EXPECT_NEAR(view->presentedAlpha(), 1.0, 1e-9);
  EXPECT_FALSE(finished.has_value());
  view->removeAllAnimations();
  clock.runPending();
  ASSERT_TRUE(finished.has_value());
  EXPECT_FALSE(*finished);
  EXPECT_EQ(ui::runningAnimationCount(), 0);
}

TEST_F(Animations, ViewDestroyedMidAnimationEndsItUnfinished) {
  std::optional<bool> finished;
  auto temp = View::create(QRectF(0, 0, 10, 10));
  ui::animate(1.0, [&] { temp->setAlpha(0); }, [&](bool f) { finished = f; });
  clock.advance(0.5);
  temp.reset();
  // Destroying the view drops its animation at once, but the false completion waits for pending
  // work.
  EXPECT_EQ(ui::runningAnimationCount(), 0);
  clock.runPending();
  ASSERT_TRUE(finished.has_value());
  EXPECT_FALSE(*finished);
}

}  // namespace
