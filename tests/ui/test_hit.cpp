// Hit-testing, touch delivery, gesture recognizers and the responder chain.
#include "platform/core/TestClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using ui::View;

namespace {

// A screen's controller: records the touches that reach it up the chain.
class HitScreen : public ui::Responder {
 public:
  // Counts of touches that climb the responder chain to this controller; tests compare them after
  // taps to tell whether a view kept the touch or passed it up.
  int began = 0, ended = 0;
  void touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { ++began; }
  void touchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override { ++ended; }
};

// Fixture with a 320×568 root and a dispatcher over it; each test adds views under root and drives
// hit-tests and taps through the dispatcher, while the TestClock lives for the whole test.
class HitTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<View> root = View::create(QRectF(0, 0, 320, 568));
  // Declared after root so that root already exists when the dispatcher is built from it, since
  // members are initialised in declaration order.
  ui::TouchDispatcher touches{root};
};

// Siblings are tried from the last added to the first, so the later view wins where they overlap:
// (60,60) lies in both, (10,10) only in below. bringSubviewToFront moves below to the end, and the
// shared point then goes to it.
TEST_F(HitTest, LastSubviewIsTestedFirst) {
  auto below = View::create(QRectF(0, 0, 100, 100));
  auto above = View::create(QRectF(50, 50, 100, 100));
  root->addSubview(below);
  root->addSubview(above);
  EXPECT_EQ(touches.hitTest(QPointF(60, 60)), above);
  EXPECT_EQ(touches.hitTest(QPointF(10, 10)), below);
  root->bringSubviewToFront(below);
  EXPECT_EQ(touches.hitTest(QPointF(60, 60)), below);
}

// One way to make a view be skipped by hit-testing: a name used for the test instance and a
// function that applies the change to the view.
struct SkipCase {
  const char* name;
  void (*spoil)(View&);
};

class SkippedViews : public HitTest, public ::testing::WithParamInterface<SkipCase> {};

// cover lies over under and holds a button child at (10,10); once cover is spoiled, the point
// inside child goes to under, so the whole subtree is passed over, not just cover.
TEST_P(SkippedViews, LetTouchesThroughWithTheirSubtrees) {
  auto under = ui::Button::create(QRectF(0, 0, 200, 200));
  auto cover = View::create(QRectF(0, 0, 200, 200));
  auto child = ui::Button::create(QRectF(10, 10, 50, 50));
  cover->addSubview(child);
  root->addSubview(under);
  root->addSubview(cover);
  EXPECT_EQ(touches.hitTest(QPointF(20, 20)), child);
  GetParam().spoil(*cover);
  EXPECT_EQ(touches.hitTest(QPointF(20, 20)), under);
  EXPECT_EQ(touches.hitTest(QPointF(150, 150)), under);
}

// Instance names come from each case's name; 0.009 sits just below the 0.01 that the next test
// shows still takes touches, which pins the cut-off between them.
INSTANTIATE_TEST_SUITE_P(View, SkippedViews,
                         ::testing::Values(SkipCase{"hidden", [](View& v) { v.setHidden(true); }},
                                           SkipCase{"alpha0", [](View& v) { v.setAlpha(0); }},
                                           SkipCase{"alphaBelow001", [](View& v) { v.setAlpha(0.009); }},
                                           SkipCase{"noInteraction",
                                                    [](View& v) { v.setUserInteractionEnabled(false); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Alpha 0.01 still counts as visible for hit-testing, so the cover takes the touch at (20,20).
TEST_F(HitTest, FaintButVisibleViewStillTakesTouches) {
  auto cover = View::create(QRectF(0, 0, 200, 200));
  cover->setAlpha(0.01);
  root->addSubview(cover);
  EXPECT_EQ(touches.hitTest(QPointF(20, 20)), cover);
}

// overhang starts at (40,40) and is 100 wide, mostly outside small's 50×50 bounds. (45,45) lies in
// both and reaches overhang; (100,100) is outside small, so its subviews are not searched and root
// gets the point even though overhang's frame covers it.
TEST_F(HitTest, PointOutsideBoundsMissesTheViewAndItsSubviews) {
  auto small = View::create(QRectF(0, 0, 50, 50));
  auto overhang = ui::Button::create(QRectF(40, 40, 100, 100));  // reaches outside its parent
  small->addSubview(overhang);
  root->addSubview(small);
  EXPECT_EQ(touches.hitTest(QPointF(45, 45)), overhang);
  EXPECT_EQ(touches.hitTest(QPointF(100, 100)), root);
  // The far edges belong to the neighbour, not to the view.
  EXPECT_EQ(touches.hitTest(QPointF(50, 10)), root);
}

// A plain full-screen view with a background is tried before the button beneath it; it has no
// handler, yet the tap stops there and the button's count stays 0. Once it is removed, the same
// tap reaches the button.
TEST_F(HitTest, FullScreenPlainViewSwallowsTouchesWithoutHandler) {
  int taps = 0;
  auto button = ui::Button::create(QRectF(10, 10, 100, 40));
  button->onTouchUpInside([&] { ++taps; });
  root->addSubview(button);
  auto overlay = View::create(QRectF(0, 0, 320, 568));
  overlay->setBackgroundColor(QColor(0, 0, 0, 200));
  root->addSubview(overlay);
  touches.tap(QPointF(20, 20));
  EXPECT_EQ(taps, 0);
  overlay->removeFromSuperview();
  touches.tap(QPointF(20, 20));
  EXPECT_EQ(taps, 1);
}

// A text-mode HUD over the root lets the tap at the screen centre reach the button beneath; a HUD
// with the default mode and a label catches the same tap, so taps stays 1.
TEST_F(HitTest, HintHUDTakesNoTouches) {
  int taps = 0;
  auto button = ui::Button::create(QRectF(100, 250, 120, 60));
  button->onTouchUpInside([&] { ++taps; });
  root->addSubview(button);
  auto hud = ui::HUD::create(root);
  hud->setMode(ui::HUD::Mode::Text);
  hud->setDetailsLabelText("超时！未作答。");
  hud->show(false);
  touches.tap(QPointF(160, 284));
  EXPECT_EQ(taps, 1);
  // The loading indicator covers the screen and blocks it.
  auto loading = ui::HUD::create(root);
  loading->setLabelText("加载中...");
  loading->show(false);
  touches.tap(QPointF(160, 284));
  EXPECT_EQ(taps, 1);
}

// Taps on a label, a plain view and the bare screen view all climb the chain to the controller set
// on screenView, so began and ended each reach 3. A tap on the button is handled by the button, so
// began stays 3.
TEST_F(HitTest, BareBackgroundTouchesReachTheScreen) {
  auto screen = std::make_shared<HitScreen>();
  auto screenView = View::create(QRectF(0, 0, 320, 568));
  screenView->setViewController(screen);
  root->addSubview(screenView);
  auto label = ui::Label::create(QRectF(0, 0, 320, 100));  // labels pass touches on
  label->setText("标题");
  screenView->addSubview(label);
  auto plain = View::create(QRectF(0, 200, 320, 100));  // plain views pass them up too
  screenView->addSubview(plain);
  touches.tap(QPointF(50, 50));
  touches.tap(QPointF(50, 250));
  touches.tap(QPointF(50, 400));
  EXPECT_EQ(screen->began, 3);
  EXPECT_EQ(screen->ended, 3);
  // A button keeps its touches.
  auto button = ui::Button::create(QRectF(0, 450, 100, 50));
  screenView->addSubview(button);
  touches.tap(QPointF(20, 460));
  EXPECT_EQ(screen->began, 3);
}

// (60,60) is inside child at (50,50), and only the child's recognizer fires; (200,200) is outside
// child, so the parent's recognizer takes it.
TEST_F(HitTest, RecognizerOfChildWinsOverParent) {
  int parentTaps = 0, childTaps = 0;
  auto parent = View::create(QRectF(0, 0, 300, 300));
  auto child = ui::ImageView::create(QRectF(50, 50, 100, 100));
  child->setUserInteractionEnabled(true);
  parent->addGestureRecognizer(ui::TapGestureRecognizer::create([&] { ++parentTaps; }));
  child->addGestureRecognizer(ui::TapGestureRecognizer::create([&] { ++childTaps; }));
  parent->addSubview(child);
  root->addSubview(parent);
  touches.tap(QPointF(60, 60));
  EXPECT_EQ(childTaps, 1);
  EXPECT_EQ(parentTaps, 0);
  touches.tap(QPointF(200, 200));
  EXPECT_EQ(childTaps, 1);
  EXPECT_EQ(parentTaps, 1);
}

// Pressing at (10,10) and moving 30 points before release makes the tap recognizer fail, even
// though the release is still inside v.
TEST_F(HitTest, TapFailsWhenTheTouchWandersOff) {
  int taps = 0;
  auto v = View::create(QRectF(0, 0, 300, 300));
  v->addGestureRecognizer(ui::TapGestureRecognizer::create([&] { ++taps; }));
  root->addSubview(v);
  touches.press(QPointF(10, 10));
  touches.move(QPointF(40, 10));
  touches.release(QPointF(40, 10));
  EXPECT_EQ(taps, 0);
}

// The recognizer on the button sees the tap first; once it recognises, the button gets TouchCancel
// instead of TouchUpInside, and its highlight is cleared.
TEST_F(HitTest, RecognizerSeesTouchesBeforeTheViewAndCancelsThem) {
  int taps = 0, ups = 0, cancels = 0;
  auto button = ui::Button::create(QRectF(0, 0, 100, 100));
  button->onTouchUpInside([&] { ++ups; });
  button->addAction(ui::ControlEvent::TouchCancel, [&] { ++cancels; });
  button->addGestureRecognizer(ui::TapGestureRecognizer::create([&] { ++taps; }));
  root->addSubview(button);
  touches.tap(QPointF(10, 10));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(button->isHighlighted());
}

// The reverse case: here the recognizer is on an ancestor, and the button's own tap wins over it.
// A tap off the button at (200,300) reaches the overlay's recognizer.
TEST_F(HitTest, ButtonKeepsItsTapFromARecognizerAbove) {
  int taps = 0, ups = 0;
  auto overlay = View::create(QRectF(0, 0, 320, 568));
  overlay->addGestureRecognizer(ui::TapGestureRecognizer::create([&] { ++taps; }));
  auto button = ui::Button::create(QRectF(10, 10, 100, 100));
  button->onTouchUpInside([&] { ++ups; });
  overlay->addSubview(button);
  root->addSubview(overlay);
  touches.tap(QPointF(20, 20));
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(taps, 0);
  touches.tap(QPointF(200, 300));
  EXPECT_EQ(taps, 1);
}

// The handler holds only a weak reference and the test drops its own pointer, so the overlay is
// kept alive only by root. Removing it inside the handler frees it while its tap is still being
// delivered; the test checks that delivery completes and the view is gone.
TEST_F(HitTest, HandlerMayRemoveTheTouchedViewSafely) {
  auto overlay = View::create(QRectF(0, 0, 320, 568));
  std::weak_ptr<View> weak = overlay;
  overlay->addGestureRecognizer(ui::TapGestureRecognizer::create([weak] {
    if (auto o = weak.lock()) o->removeFromSuperview();
  }));
  root->addSubview(overlay);
  overlay.reset();
  touches.tap(QPointF(5, 5));
  EXPECT_TRUE(root->subviews().empty());
  EXPECT_TRUE(weak.expired());
}

struct EnlargeCase {
  const char* name;
  QPointF point;
  bool hits;
};

class EnlargedButton : public HitTest, public ::testing::WithParamInterface<EnlargeCase> {};

// enlargedRect is in the button's own coordinates: 50×30 grown by 10 on each side gives
// (-10,-10,70,50). In root that is x 90..160 and y 90..140, so 91 and 139.5 hit while 89 and 141
// miss.
TEST_P(EnlargedButton, TakesTouchesWithinItsMargins) {
  auto button = ui::Button::create(QRectF(100, 100, 50, 30));
  button->setEnlargeEdge(10, 10, 10, 10);
  root->addSubview(button);
  EXPECT_EQ(button->enlargedRect(), QRectF(-10, -10, 70, 50));
  EXPECT_EQ(touches.hitTest(GetParam().point) == button, GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(Button, EnlargedButton,
                         ::testing::Values(EnlargeCase{"inside", {120, 110}, true},
                                           EnlargeCase{"leftMargin", {91, 110}, true},
                                           EnlargeCase{"bottomMargin", {120, 139.5}, true},
                                           EnlargeCase{"beyondLeft", {89, 110}, false},
                                           EnlargeCase{"beyondBottom", {120, 141}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without margins the hit area is the bounds, with half-open edges: x 100 counts as inside, while
// x 150 (100+50) and x 99 do not.
TEST_F(HitTest, ButtonWithoutMarginsTakesExactlyItsBounds) {
  auto button = ui::Button::create(QRectF(100, 100, 50, 30));
  root->addSubview(button);
  EXPECT_EQ(button->enlargedRect(), button->bounds());
  EXPECT_EQ(touches.hitTest(QPointF(100, 100)), button);
  EXPECT_NE(touches.hitTest(QPointF(99, 100)), button);
  EXPECT_NE(touches.hitTest(QPointF(150, 110)), button);
}

// Hidden wins over the enlarged margins: (120,110) is inside the button itself, yet root gets it.
TEST_F(HitTest, HiddenButtonWithMarginsTakesNoTouches) {
  auto button = ui::Button::create(QRectF(100, 100, 50, 30));
  button->setEnlargeEdge(10, 10, 10, 10);
  button->setHidden(true);
  root->addSubview(button);
  EXPECT_EQ(touches.hitTest(QPointF(120, 110)), root);
}

// A translation of 100 puts the drawn button at x 200..240, so (210,110) hits it, and its
// untransformed spot (110,110) falls through to root.
TEST_F(HitTest, TransformedViewIsHitWhereItIsDrawn) {
  auto v = ui::Button::create(QRectF(100, 100, 40, 40));
  v->setTransform(ui::makeTranslation(100, 0));
  root->addSubview(v);
  EXPECT_EQ(touches.hitTest(QPointF(210, 110)), v);
  EXPECT_EQ(touches.hitTest(QPointF(110, 110)), root);
}

}  // namespace
