// The view tree: frame accessors, tags, subview order, constraints, coordinates.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>
#include <limits>

using ui::View;

namespace {

// One row of the frame table: a name that becomes part of the test's name, a function that changes
// a fresh view whose frame is (10, 20, 100, 50), and the frame expected afterwards.
struct FrameCase {
  const char* name;
  void (*apply)(View&);
  QRectF expected;
};

class FrameAccessors : public ::testing::TestWithParam<FrameCase> {};

// Each case checks that a setter changes only the value it names. For example, setRight(300) keeps
// the width of 100, so x becomes 300 - 100 = 200.
TEST_P(FrameAccessors, SetterKeepsTheRestOfTheFrame) {
  auto v = View::create(QRectF(10, 20, 100, 50));
  GetParam().apply(*v);
  EXPECT_EQ(v->frame(), GetParam().expected);
}

// Setters apply in order against the current frame. In "width then right", the width becomes 40
// first, and then right = 50 puts x at 50 - 40 = 10. A width of 0 is kept as a real zero width.
INSTANTIATE_TEST_SUITE_P(
    View, FrameAccessors,
    ::testing::Values(FrameCase{"right", [](View& v) { v.setRight(300); }, QRectF(200, 20, 100, 50)},
                      FrameCase{"bottom", [](View& v) { v.setBottom(300); }, QRectF(10, 250, 100, 50)},
                      FrameCase{"diy_y", [](View& v) { v.setDiy_y(5); }, QRectF(10, 5, 100, 50)},
                      FrameCase{"diy_x", [](View& v) { v.setDiy_x(-7); }, QRectF(-7, 20, 100, 50)},
                      FrameCase{"left", [](View& v) { v.setLeft(33); }, QRectF(33, 20, 100, 50)},
                      FrameCase{"width", [](View& v) { v.setDiy_width(0); }, QRectF(10, 20, 0, 50)},
                      FrameCase{"height", [](View& v) { v.setDiy_height(80); }, QRectF(10, 20, 100, 80)},
                      FrameCase{"width then right", [](View& v) { v.setDiy_width(40); v.setRight(50); },
                                QRectF(10, 20, 40, 50)}),
    [](const auto& info) {
      // Test names may hold only letters, digits and '_', so every other character becomes '_';
      // "width then right" turns into "width_then_right". The cast to unsigned char keeps isalnum
      // defined for bytes above 127.
      std::string n = info.param.name;
      for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// right is x + width = 10 + 100 = 110, and bottom is y + height = 20 + 50 = 70. left and diy_x
// both read x; top and diy_y both read y.
TEST(View, GettersReadTheFrame) {
  auto v = View::create(QRectF(10, 20, 100, 50));
  EXPECT_EQ(v->left(), 10);
  EXPECT_EQ(v->diy_x(), 10);
  EXPECT_EQ(v->diy_y(), 20);
  EXPECT_EQ(v->top(), 20);
  EXPECT_EQ(v->right(), 110);
  EXPECT_EQ(v->bottom(), 70);
  EXPECT_EQ(v->diy_width(), 100);
  EXPECT_EQ(v->diy_height(), 50);
}

}  // namespace

namespace {

// The search looks at the view itself first, then at each subview's whole subtree in order before
// the next sibling. So deep, under a, wins over b even though both carry 11111. An unknown tag
// gives nullptr.
TEST(View, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto root = View::create(QRectF(0, 0, 100, 100));
  root->setTag(7);
  auto a = View::create();
  auto b = View::create();
  auto deep = View::create();
  deep->setTag(11111);
  b->setTag(11111);
  a->addSubview(deep);
  root->addSubview(a);
  root->addSubview(b);
  EXPECT_EQ(root->viewWithTag(7), root);
  EXPECT_EQ(root->viewWithTag(11111), deep);  // a's subtree comes before b
  EXPECT_EQ(root->viewWithTag(42), nullptr);
  deep->removeFromSuperview();
  EXPECT_EQ(root->viewWithTag(11111), b);
}

// subviews() lists views from back to front: bringSubviewToFront moves a view to the end of the
// list and sendSubviewToBack moves it to the start.
TEST(View, SubviewOrderingOperations) {
  auto root = View::create();
  auto a = View::create(), b = View::create(), c = View::create(), d = View::create();
  root->addSubview(a);
  root->addSubview(b);
  root->addSubview(c);
  auto order = [&] {
    std::vector<View*> out;
    for (auto& v : root->subviews()) out.push_back(v.get());
    return out;
  };
  EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), c.get()}));
  root->bringSubviewToFront(a);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), c.get(), a.get()}));
  // insertSubview places d at index 1. The Below and Above forms move a view that is already a
  // subview, so the count stays at four.
  root->insertSubview(d, 1);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), d.get(), c.get(), a.get()}));
  root->insertSubviewBelow(a, b);
  EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), d.get(), c.get()}));
  root->insertSubviewAbove(a, c);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), d.get(), c.get(), a.get()}));
  root->sendSubviewToBack(c);
  EXPECT_EQ(order(), (std::vector<View*>{c.get(), b.get(), d.get(), a.get()}));
  // Adding a view that has another parent moves it.
  auto other = View::create();
  // Adding d under other takes it out of root, so root's count drops from 4 to 3.
  other->addSubview(d);
  EXPECT_EQ(root->subviews().size(), 3u);
  EXPECT_EQ(d->superview(), other);
  // No cycles: a view cannot become its own ancestor's subview.
  d->addSubview(other);
  EXPECT_EQ(other->superview(), nullptr);
}

// A sibling that keeps in front stays after every sibling that does not. Adding, bringing to front
// or inserting above it still lands a plain view just below it.
TEST(View, AViewThatKeepsInFrontStaysAboveLaterSiblings) {
  auto root = View::create();
  auto a = View::create(), hint = View::create(), b = View::create(), hint2 = View::create();
  root->addSubview(a);
  hint->setKeepsInFront(true);
  root->addSubview(hint);
  auto order = [&] {
    std::vector<View*> out;
    for (auto& v : root->subviews()) out.push_back(v.get());
    return out;
  };
  root->addSubview(b);
  EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), hint.get()}));
  root->bringSubviewToFront(a);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), a.get(), hint.get()}));
  root->insertSubviewAbove(b, hint);
  EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), hint.get()}));
  root->sendSubviewToBack(b);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), a.get(), hint.get()}));
  // A later one that keeps in front lies above the earlier one.
  hint2->setKeepsInFront(true);
  root->addSubview(hint2);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), a.get(), hint.get(), hint2.get()}));
  root->addSubview(a);
  EXPECT_EQ(order(), (std::vector<View*>{b.get(), a.get(), hint.get(), hint2.get()}));
  // Gone, it holds nothing down.
  hint->removeFromSuperview();
  hint2->removeFromSuperview();
  root->addSubview(b);
  EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get()}));
}

// subviewsOfType looks only at direct children, so b2 inside holder counts only for
// descendantsOfType. The Control query also finds just the two buttons, not the label or the plain
// views.
TEST(View, EnumeratesSubviewsByClass) {
  auto root = View::create();
  auto b1 = ui::Button::create(), b2 = ui::Button::create();
  auto label = ui::Label::create();
  auto holder = View::create();
  holder->addSubview(b2);
  root->addSubview(b1);
  root->addSubview(label);
  root->addSubview(holder);
  EXPECT_EQ(root->subviewsOfType<ui::Button>().size(), 1u);
  EXPECT_EQ(root->descendantsOfType<ui::Button>().size(), 2u);
  EXPECT_EQ(root->subviewsOfType<ui::Label>().front(), label);
  EXPECT_EQ(root->descendantsOfType<ui::Control>().size(), 2u);
}

TEST(View, DefaultInteractionByClass) {
  EXPECT_TRUE(View::create()->isUserInteractionEnabled());
  EXPECT_TRUE(ui::Button::create()->isUserInteractionEnabled());
  EXPECT_FALSE(ui::Label::create()->isUserInteractionEnabled());
  EXPECT_FALSE(ui::ImageView::create()->isUserInteractionEnabled());
}

// center() here reads the anchor's position, not the frame's middle. The frame is placed around
// it: top = 300 - 0.9 × 451.8 = -106.62 and left = 200 - 0.5 × 184.5 = 107.75.
TEST(View, AnchorPointMovesTheFrameAroundAFixedPosition) {
  // A ray centred in its overlay, turned about the point 90 % down it.
  auto ray = View::create(QRectF(0, 0, 184.5, 451.8));
  ray->setCenter(QPointF(200, 300));
  ray->setAnchorPoint(QPointF(0.5, 0.9));
  EXPECT_EQ(ray->center(), QPointF(200, 300));
  EXPECT_NEAR(ray->frame().top(), 300 - 0.9 * 451.8, 1e-9);
  EXPECT_NEAR(ray->frame().left(), 200 - 0.5 * 184.5, 1e-9);
  // A rotation keeps the anchor where it is.
  ray->setTransform(ui::makeRotation(0.7));
  // (92.25, 406.62) is the anchor in the ray's own coordinates, (0.5 × 184.5, 0.9 × 451.8).
  // Because the rotation turns about that point, it still maps to (200, 300).
  const QPointF anchorInParent = ray->convertPointToView(QPointF(92.25, 0.9 * 451.8), nullptr);
  EXPECT_NEAR(anchorInParent.x(), 200, 1e-9);
  EXPECT_NEAR(anchorInParent.y(), 300, 1e-9);
}

// The bounds origin (0, 50) shifts the contents up by 50. Item's (0, 0) is (10, 60) in the
// scroller, (10, 10) after the scroll, and (10, 110) after adding the scroller's y of 100. The
// reverse conversion takes root's (15, 115) to (5, 5).
TEST(View, ConvertsPointsThroughBoundsOriginAndTransforms) {
  auto root = View::create(QRectF(0, 0, 320, 568));
  auto scroller = View::create(QRectF(0, 100, 320, 200));
  scroller->setBoundsOrigin(QPointF(0, 50));  // scrolled down by 50
  auto item = View::create(QRectF(10, 60, 20, 20));
  scroller->addSubview(item);
  root->addSubview(scroller);
  EXPECT_EQ(item->convertPointToView(QPointF(0, 0), root.get()), QPointF(10, 110));
  EXPECT_EQ(root->convertPointToView(QPointF(15, 115), item.get()), QPointF(5, 5));
  // A 2× scale about the centre (20, 70) grows 20×20 to 40×40, giving the frame (0, 50, 40, 40).
  // Item's (0, 0) now sits at that frame's top-left corner.
  item->setTransform(ui::makeScale(2, 2));  // about its centre (20, 70)
  EXPECT_EQ(item->frame(), QRectF(0, 50, 40, 40));
  EXPECT_EQ(item->convertPointToView(QPointF(0, 0), scroller.get()), QPointF(0, 50));
}

TEST(View, ConstraintFormsResolveWhenTheParentIsLaidOut) {
  auto root = View::create(QRectF(0, 0, 320, 568));
  auto container = ui::Button::create();
  root->addSubview(container);
  using A = ui::LayoutAttribute;
  using C = ui::LayoutConstraint;
  // The container spans x 20 to 320 - 40 = 280, so its width is 260, and its height is 568 ×
  // 52/568 = 52.
  root->addConstraints({C::make(container, A::Leading, root, A::Leading, 1, 20),
                        C::make(container, A::Trailing, root, A::Trailing, 1, -40),
                        C::make(container, A::Top, root, A::Top, 1, 100),
                        C::make(container, A::Height, root, A::Height, 52.0 / 568.0, 0)});
  // A title beside the container: leading +7, trailing at 0.35 of the
  // container's trailing, same top and height.
  auto title = ui::Label::create();
  root->addSubview(title);
  // The title's leading edge is 20 + 7 = 27. Its trailing edge is 0.35 × 280 = 98, so its width is
  // 98 - 27 = 71.
  root->addConstraints({C::make(title, A::Leading, container, A::Leading, 1, 7),
                        C::make(title, A::Trailing, container, A::Trailing, 0.35, 0),
                        C::make(title, A::Top, container, A::Top), C::make(title, A::Height, container, A::Height)});
  // A field inside the container: leading +10, trailing -40 of the container.
  auto field = View::create();
  container->addSubview(field);
  // These are in the container's coordinates: leading 10 and trailing 260 - 40 = 220 give a width
  // of 210.
  container->addConstraints({C::make(field, A::Leading, container, A::Leading, 1, 10),
                             C::make(field, A::Trailing, container, A::Trailing, 1, -40),
                             C::make(field, A::Top, container, A::Top, 1, 0),
                             C::make(field, A::Height, container, A::Height, 1, 0)});
  // One layout pass on root resolves root's constraints and the nested constraints on the
  // container.
  root->layoutIfNeeded();
  EXPECT_EQ(container->frame(), QRectF(20, 100, 260, 52));
  EXPECT_EQ(title->frame(), QRectF(27, 100, 280 * 0.35 - 27, 52));
  EXPECT_EQ(field->frame(), QRectF(10, 0, 210, 52));
  // A new root size flows through on the next layout.
  root->setFrame(QRectF(0, 0, 375, 667));
  root->layoutIfNeeded();
  EXPECT_EQ(container->frame(), QRectF(20, 100, 315, 667 * 52.0 / 568.0));
  EXPECT_NEAR(field->frame().width(), 265, 1e-9);
}

TEST(View, ALabelConstraintOf56Over568) {
  auto root = View::create(QRectF(0, 0, 320, 568));
  auto label = ui::Label::create();
  root->addSubview(label);
  using A = ui::LayoutAttribute;
  using C = ui::LayoutConstraint;
  // The width is 320 - 30 - 30 = 260, and the height is 568 × 56/568 = 56.
  root->addConstraints({C::make(label, A::Leading, root, A::Leading, 1, 30),
                        C::make(label, A::Trailing, root, A::Trailing, 1, -30),
                        C::make(label, A::Top, root, A::Top, 1, 44),
                        C::make(label, A::Height, root, A::Height, 56.0 / 568.0, 0)});
  root->layoutIfNeeded();
  EXPECT_EQ(label->frame(), QRectF(30, 44, 260, 56));
}

// When the parent is destroyed, the child's superview and window both read as nullptr.
TEST(View, SubviewsOutliveTheirParentWithoutDanglingLinks) {
  auto child = View::create();
  {
    auto parent = View::create();
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent);
  }
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(child->window(), nullptr);
}

// Each non-finite value is replaced rather than stored. A NaN width becomes 0, an infinite x
// becomes 0, a NaN scale leaves the identity transform, and a NaN alpha reads as 1. An alpha of 7
// also reads back as 1.
TEST(View, NonFiniteGeometryBecomesZero) {
  const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
  const qreal inf = std::numeric_limits<qreal>::infinity();
  auto v = View::create(QRectF(10, 20, 100, 50));
  v->setDiy_width(nan);  // e.g. a width divided by a count of zero
  EXPECT_EQ(v->frame(), QRectF(10, 20, 0, 50));
  v->setFrame(QRectF(inf, 5, 30, 40));
  EXPECT_EQ(v->frame(), QRectF(0, 5, 30, 40));
  v->setTransform(ui::makeScale(nan, 1));
  EXPECT_TRUE(v->transform().isIdentity());
  v->setAlpha(nan);
  EXPECT_EQ(v->alpha(), 1);
  v->setAlpha(7);
  EXPECT_EQ(v->alpha(), 1);
}

}  // namespace
