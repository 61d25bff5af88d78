// The heads-up display: the hint and the loading indicator, fades and delays.
#include "platform/core/TestClock.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"

#include <gtest/gtest.h>

using ui::HUD;

namespace {

// The shared Animator is reset after each test, so nothing scheduled on it carries into the next
// one.
class Hud : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<ui::View> root = ui::View::create(QRectF(0, 0, 375, 667));
  void TearDown() override { ui::Animator::shared().reset(); }
};

// A text hint ignores touches, covers the root's bounds and fades from alpha 0 to 1 over
// kFadeDuration. Its panel is centred on the root (375/2=187.5, 667/2=333.5) and is at most 375−40
// wide, with 20-point margins. hide(true, 2.0) waits 2 seconds before fading, so the hint is still
// found by tag at 2.0 and is gone only after the fade.
TEST_F(Hud, HintFadesInWrapsAndRemovesItselfAfterItsDelay) {
  auto hint = HUD::create(root);
  hint->setTag(11111);
  hint->setMode(HUD::Mode::Text);
  hint->setDetailsLabelFont(ui::Font::boldSystem(16));
  hint->setDetailsLabelText("你的账号正在其他设备上使用，你的账号正在其他设备上使用，请重新登录。");
  hint->setRemoveFromSuperViewOnHide(true);
  hint->show(true);
  EXPECT_FALSE(hint->isUserInteractionEnabled());
  EXPECT_EQ(hint->frame(), root->bounds());
  EXPECT_EQ(hint->presentedAlpha(), 0);
  clock.advance(HUD::kFadeDuration);
  EXPECT_EQ(hint->presentedAlpha(), 1);
  // The panel: centred, the text inside the margins, several lines.
  const QRectF panel = hint->panelRect();
  EXPECT_NEAR(panel.center().x(), 187.5, 1e-9);
  EXPECT_NEAR(panel.center().y(), 333.5, 1e-9);
  EXPECT_LE(panel.width(), 375 - 2 * 20);
  EXPECT_NEAR(hint->detailsLabel()->frame().left(), panel.left() + 20, 1);
  EXPECT_GE(hint->detailsLabel()->renderedLineCount(), 2);
  EXPECT_TRUE(hint->label()->isHidden());
  EXPECT_TRUE(hint->indicator()->isHidden());
  hint->hide(true, 2.0);
  clock.advance(2.0);
  EXPECT_EQ(root->viewWithTag(11111), hint);
  clock.advance(HUD::kFadeDuration);
  EXPECT_EQ(root->viewWithTag(11111), nullptr);
  EXPECT_EQ(hint->superview(), nullptr);
}

// The loading HUD takes touches, and its 37×37 indicator's step changes within 0.25 s. After hide
// the indicator stops, but the HUD stays in root.
TEST_F(Hud, LoadingIndicatorSpinsWhileShownAndStaysWhenHidden) {
  auto loading = HUD::create(root);
  loading->setTag(15800);
  loading->setMode(HUD::Mode::Indeterminate);
  loading->setLabelText("取题中...");
  loading->show(true);
  EXPECT_TRUE(loading->isUserInteractionEnabled());
  EXPECT_TRUE(loading->indicator()->isAnimating());
  EXPECT_FALSE(loading->indicator()->isHidden());
  EXPECT_EQ(loading->indicator()->size(), QSizeF(37, 37));
  const int step = loading->indicator()->step();
  clock.advance(0.25);
  EXPECT_NE(loading->indicator()->step(), step);
  // Spinner above the label, both inside the panel.
  EXPECT_LT(loading->indicator()->frame().bottom(), loading->label()->frame().top());
  EXPECT_TRUE(loading->panelRect().contains(loading->label()->frame()));
  loading->hide(true);
  clock.advance(HUD::kFadeDuration);
  EXPECT_EQ(loading->presentedAlpha(), 0);
  EXPECT_FALSE(loading->isShowing());
  EXPECT_FALSE(loading->indicator()->isAnimating());
  EXPECT_EQ(root->viewWithTag(15800), loading);  // never removed; later shows reuse it
}

// A show during the 1-second hide delay cancels the hide, so 2 seconds later the HUD is still
// showing at full alpha.
TEST_F(Hud, ShowAfterADelayedHideCancelsIt) {
  auto loading = HUD::create(root);
  loading->setLabelText("提交答案中");
  loading->show(false);
  loading->hide(true, 1.0);
  clock.advance(0.5);
  loading->show(true);
  clock.advance(2.0);
  EXPECT_TRUE(loading->isShowing());
  EXPECT_EQ(loading->presentedAlpha(), 1);
}

// A show 0.1 s into the hide fade keeps the HUD in place despite removeFromSuperViewOnHide, and
// hudForView still finds it.
TEST_F(Hud, HiddenBeforeTheFadeEndsThenShownAgainStaysShown) {
  auto hud = HUD::showOn(root, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true);
  clock.advance(0.1);
  hud->show(true);
  clock.advance(1.0);
  EXPECT_EQ(hud->superview(), root);
  EXPECT_EQ(hud->presentedAlpha(), 1);
  EXPECT_EQ(HUD::hudForView(root), hud);
}

// The HUD is removed and its last owner dropped before the delayed hide fires; when the pending
// hide runs it must do nothing.
TEST_F(Hud, DelayedHideOfAGoneHudDoesNothing) {
  {
    auto hud = HUD::showOn(root, false);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.0);
    hud->removeFromSuperview();
  }
  EXPECT_NO_FATAL_FAILURE(clock.advance(2.0));
  EXPECT_TRUE(root->subviews().empty());
}

}  // namespace
