// Controls and buttons: events, states, per-state values with fallback,
// content layout with edge insets, darkening on touch.
#include "platform/core/TestClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchDispatcher.h"

#include <gtest/gtest.h>

using ui::Button;
using ui::ControlEvent;
using ui::ControlState;
using ui::Image;

namespace {

// Builds a named one-colour image at scale 1. Tests mostly read back which per-state image a
// button picked by its name; the colour matters only for pixel checks.
Image solid(const QString& name, QSizeF size, QColor color) {
  return Image::fromQImage(Image::render(size, false, 1, [&](QPainter& p) { p.fillRect(QRectF(QPointF(), size), color); })
                               .pixels(),
                           1, name);
}

class Controls : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<ui::View> root = ui::View::create(QRectF(0, 0, 320, 568));
  ui::TouchDispatcher touches{root};
  std::shared_ptr<Button> button = Button::create(QRectF(100, 100, 80, 40));
  // Each registered action appends its name, so tests compare the whole sequence.
  std::vector<QString> events;
  void SetUp() override {
    root->addSubview(button);
    button->addAction(ControlEvent::TouchDown, [this] { events.push_back("down"); });
    button->addAction(ControlEvent::TouchUpInside, [this] { events.push_back("upInside"); });
    button->addAction(ControlEvent::TouchUpOutside, [this] { events.push_back("upOutside"); });
  }
};

TEST_F(Controls, TapSendsTouchDownThenUpInside) {
  // Inside the button, which spans x 100 to 180 and y 100 to 140.
  touches.press(QPointF(110, 110));
  EXPECT_TRUE(button->isHighlighted());
  // While pressed, the state is Highlighted alone.
  EXPECT_EQ(button->state(), unsigned(ControlState::Highlighted));
  // Released 2 points from the press, still inside, so this counts as upInside.
  touches.release(QPointF(112, 111));
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(events, (std::vector<QString>{"down", "upInside"}));
}

TEST_F(Controls, ReleaseFarAwayIsUpOutside) {
  touches.press(QPointF(110, 110));
  // Far outside the button and its slop, so the highlight drops while the finger is still down.
  touches.move(QPointF(300, 500));
  EXPECT_FALSE(button->isHighlighted());
  touches.release(QPointF(300, 500));
  EXPECT_EQ(events, (std::vector<QString>{"down", "upOutside"}));
}

TEST_F(Controls, DisabledButtonSendsNothingAndPassesTouchesUp) {
  button->setEnabled(false);
  EXPECT_EQ(button->state(), unsigned(ControlState::Disabled));
  // A tap on the disabled button records no event and leaves no highlight.
  touches.tap(QPointF(110, 110));
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(Controls, DraggingOutAndBackSendsExitAndEnter) {
  button->addAction(ControlEvent::TouchDragExit, [this] { events.push_back("exit"); });
  button->addAction(ControlEvent::TouchDragEnter, [this] { events.push_back("enter"); });
  touches.press(QPointF(110, 110));
  touches.move(QPointF(150, 130));  // inside
  // The slop reaches x 250 and y 210, so (300, 400) is outside and sends exit.
  touches.move(QPointF(300, 400));  // beyond the 70-point slop
  // Beyond the frame but inside 180 + 70 and 140 + 70, so this sends enter and the button lights
  // again.
  touches.move(QPointF(200, 150));  // within the slop again: counts as inside
  EXPECT_TRUE(button->isHighlighted());
  touches.release(QPointF(200, 150));
  EXPECT_EQ(events, (std::vector<QString>{"down", "exit", "enter", "upInside"}));
}

TEST_F(Controls, DisabledButtonLetsTheScreenHaveTheTouch) {
  // Counts touchesBegan calls that reach the controller of root.
  struct Screen : ui::Responder {
    int began = 0;
    void touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { ++began; }
  };
  auto screen = std::make_shared<Screen>();
  root->setViewController(screen);
  button->setEnabled(false);
  // The disabled button lets the touch go up to the root's controller.
  touches.tap(QPointF(110, 110));
  EXPECT_EQ(screen->began, 1);
  button->setEnabled(true);
  // An enabled button keeps the touch, so the count stays at 1.
  touches.tap(QPointF(110, 110));
  EXPECT_EQ(screen->began, 1);
}

TEST_F(Controls, EnabledIsSeparateFromUserInteraction) {
  button->setUserInteractionEnabled(false);
  EXPECT_TRUE(button->isEnabled());
  // With interaction off, hit testing skips the button and lands on root, while the enabled flag
  // stays set.
  EXPECT_EQ(touches.hitTest(QPointF(110, 110)), root);
  touches.tap(QPointF(110, 110));
  EXPECT_TRUE(events.empty());
}

TEST_F(Controls, ActionMayReleaseTheButton) {
  std::weak_ptr<Button> weak = button;
  // The action removes the button from its superview; with the test's own reference already
  // dropped, this lets the button go while it is still sending its events.
  button->onTouchUpInside([weak] {
    if (auto b = weak.lock()) b->removeFromSuperview();
  });
  button.reset();
  // The tap still records both events, and afterwards the button is freed.
  touches.tap(QPointF(110, 110));
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(events, (std::vector<QString>{"down", "upInside"}));
}

TEST_F(Controls, RemovedActionsDoNotRun) {
  int n = 0;
  // onTouchUpInside returns an id that removeAction takes.
  const int id = button->onTouchUpInside([&] { ++n; });
  button->removeAction(id);
  touches.tap(QPointF(110, 110));
  EXPECT_EQ(n, 0);
  // Removes every TouchDown action, so only the upInside from SetUp remains.
  button->removeAllActions(unsigned(ControlEvent::TouchDown));
  events.clear();
  touches.tap(QPointF(110, 110));
  EXPECT_EQ(events, (std::vector<QString>{"upInside"}));
}

// Per-state values: each state falls back to the normal state's.
TEST(Button, PerStateImagesFallBackToNormal) {
  auto b = Button::create(QRectF(0, 0, 40, 40));
  // The normal image, then one for Disabled only. The backgrounds below are set for normal,
  // Selected and Highlighted, but not for Disabled.
  b->setImage(solid("bt_nomal", {20, 20}, Qt::red));
  b->setImage(solid("bt_clicked", {20, 20}, Qt::blue), ControlState::Disabled);
  b->setBackgroundImage(solid("back", {40, 40}, Qt::gray));
  b->setBackgroundImage(solid("back_click", {40, 40}, Qt::black), ControlState::Selected);
  b->setBackgroundImage(solid("back_click", {40, 40}, Qt::black), ControlState::Highlighted);

  struct Case {
    bool enabled, selected, highlighted;
    const char* image;
    const char* background;
  };
  // Each row gives the state flags and the names expected; a state without its own value shows the
  // normal one.
  const Case cases[] = {
      {true, false, false, "bt_nomal", "back"},
      {true, false, true, "bt_nomal", "back_click"},
      {true, true, false, "bt_nomal", "back_click"},
      {false, false, false, "bt_clicked", "back"},
      {false, true, false, "bt_clicked", "back"},  // selected + disabled: the disabled values
  };
  for (const auto& c : cases) {
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    b->setHighlighted(c.highlighted);
    SCOPED_TRACE(testing::Message() << c.enabled << c.selected << c.highlighted);
    EXPECT_EQ(b->currentImageName(), c.image);
    EXPECT_EQ(b->currentBackgroundImageName(), c.background);
  }
  // Asking for an unset state's image returns the normal state's.
  EXPECT_EQ(b->image(ControlState::Highlighted).name(), "bt_nomal");
  EXPECT_EQ(b->backgroundImage(ControlState::Disabled).name(), "back");
}

TEST(Button, PerStateTitlesAndColours) {
  auto b = Button::create(QRectF(0, 0, 44, 34));
  EXPECT_EQ(b->currentTitle(), QString());
  EXPECT_EQ(b->currentTitleColor(), QColor(Qt::white));  // a plain button's default
  b->setTitle("确定");
  b->setTitleColor(QColor(243, 100, 83));
  b->setTitle("已选", ControlState::Selected);
  // A title is set for Selected, but the button is not selected, so the normal title shows.
  EXPECT_EQ(b->currentTitle(), "确定");
  b->setHighlighted(true);
  // Highlighted has no title of its own and falls back to normal.
  EXPECT_EQ(b->currentTitle(), "确定");
  EXPECT_EQ(b->currentTitleColor(), QColor(243, 100, 83));
  b->setHighlighted(false);
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "已选");
  // The colour was set only for normal, and selected falls back to it.
  EXPECT_EQ(b->currentTitleColor(), QColor(243, 100, 83));
  ui::AttributedString a("A");
  b->setAttributedTitle(a, ControlState::Normal);
  ASSERT_TRUE(b->currentAttributedTitle().has_value());
  EXPECT_EQ(b->currentAttributedTitle()->text, "A");
}

TEST(Button, ImageAndTitleSitSideBySideCentredAsAGroup) {
  auto b = Button::create(QRectF(0, 0, 200, 40));
  b->setImage(solid("icon", {20, 20}, Qt::red));
  b->setTitleFont(ui::Font::system(15));
  b->setTitle("Go");
  const qreal tw = b->titleRect().width();
  ASSERT_GT(tw, 0);
  // Image and title form one group centred in the 200-wide button, so the image's left edge is 100
  // - group / 2.
  const qreal group = 20 + tw;
  EXPECT_NEAR(b->imageRect().left(), 100 - group / 2, 1e-9);
  // The button is 40 high and the image 20, so the image's top is 10.
  EXPECT_NEAR(b->imageRect().top(), 10, 1e-9);
  // The title starts exactly where the image ends, with no gap.
  EXPECT_NEAR(b->titleRect().left(), b->imageRect().right(), 1e-9);
  EXPECT_NEAR(b->titleRect().center().y(), 20, 1e-9);
}

// A negative expectedImageCenterX means the image must match the plain button's;
// expectedTitleShift is how far the title's left edge moves from the plain button's.
struct InsetCase {
  const char* name;
  QRectF frame;
  ui::EdgeInsets imageInsets, titleInsets;
  bool withTitle;
  qreal expectedImageCenterX, expectedTitleShift;
};

class ButtonInsets : public ::testing::TestWithParam<InsetCase> {};

TEST_P(ButtonInsets, ShiftTheContent) {
  const auto& c = GetParam();
  auto b = Button::create(c.frame);
  b->setImage(solid("img", {20, 20}, Qt::red));
  // The same button without insets, used as the baseline.
  auto plain = Button::create(c.frame);
  plain->setImage(solid("img", {20, 20}, Qt::red));
  if (c.withTitle) {
    b->setTitle("A");
    plain->setTitle("A");
  }
  b->setImageEdgeInsets(c.imageInsets);
  b->setTitleEdgeInsets(c.titleInsets);
  if (c.expectedImageCenterX >= 0) EXPECT_NEAR(b->imageRect().center().x(), c.expectedImageCenterX, 1e-9);
  else EXPECT_EQ(b->imageRect(), plain->imageRect());
  EXPECT_NEAR(b->titleRect().left() - plain->titleRect().left(), c.expectedTitleShift, 1e-9);
  EXPECT_EQ(b->imageRect().size(), QSizeF(20, 20));
}

// Worked numbers: 300 wide puts the centre at 150, and a right inset of -100 moves it 50 to 200.
// 696 wide puts it at 348 (the origin 27 does not count), and a left inset of 650 moves it 325 to
// 673. A title left inset of -33 moves the title 16.5.
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonInsets,
    ::testing::Values(
        // An arrow row: the right inset -shift puts the image shift / 2 right of centre.
        InsetCase{"clearButtonShift", QRectF(0, 0, 300, 44), {0, 0, 0, -100}, {}, false, 200, 0},
        // A rank row: a left inset of 650 on a 696-wide button puts the arrow near the end.
        InsetCase{"rankRowLeft650", QRectF(27, 0, 696, 122), {0, 650, 0, 0}, {}, false, 348 + 325, 0},
        // A letter button: its title moves 16.5 to the left.
        InsetCase{"letterTitleLeft33", QRectF(0, 0, 400, 40), {}, {0, -33, 0, 0}, true, -1, -16.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, AdjustsImageWhenHighlightedDarkensUnlessSwitchedOff) {
  auto b = Button::create(QRectF(0, 0, 40, 40));
  b->setBackgroundImage(solid("bg", {40, 40}, QColor(200, 200, 200)));
  // The centre pixel before any highlight, used as the reference.
  const QRgb normal = ui::snapshot(b).pixel(20, 20);
  b->setHighlighted(true);
  const QRgb dark = ui::snapshot(b).pixel(20, 20);
  // Red must fall by more than 40 from the 200 grey, so the highlighted background is darkened.
  EXPECT_LT(qRed(dark), qRed(normal) - 40);
  b->setAdjustsImageWhenHighlighted(false);
  // With darkening off, the pixel matches the normal one exactly.
  EXPECT_EQ(ui::snapshot(b).pixel(20, 20), normal);
  // A highlighted image of its own is shown as it is.
  b->setAdjustsImageWhenHighlighted(true);
  // The same grey as normal, so a matching pixel shows the highlighted image was drawn without
  // darkening.
  b->setBackgroundImage(solid("bg_click", {40, 40}, QColor(200, 200, 200)), ControlState::Highlighted);
  EXPECT_EQ(ui::snapshot(b).pixel(20, 20), normal);
}

}  // namespace
