// The view tree: frame accessors, tags, subview order, constraints, coordinates.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using ui::View;

namespace {

struct FrameCase {
  const char* name;
  void (*apply)(View&);
  QRectF expected;
};

class FrameAccessors : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAccessors, SetterKeepsTheRestOfTheFrame) {
  auto v = View::create(QRectF(10, 20, 100, 50));
  GetParam().apply(*v);
  EXPECT_EQ(v->frame(), GetParam().expected);
}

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
      std::string n = info.param.name;
      for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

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
