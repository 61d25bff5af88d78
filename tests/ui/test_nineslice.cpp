// A 9-slice image drawn at 1 pixel per point, where a panel's frame often
// lands on a half point (a 352-point panel centred in a 375-point window):
// the stroke of a stretched edge must continue the corner's stroke at the same
// pixels, or the frame looks notched where the slices meet.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Snapshot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using ui::EdgeInsets;
using ui::Image;

// A 20 x 20 frame with a hard one-pixel dark outline 2 pixels in from each
// side over a light fill; caps of 8 keep the corners.
Image outlinedFrame() {
  QImage px(20, 20, QImage::Format_ARGB32_Premultiplied);
  px.fill(QColor(240, 240, 240));
  for (int i = 2; i < 18; ++i) {
    px.setPixelColor(2, i, Qt::black);
    px.setPixelColor(17, i, Qt::black);
    px.setPixelColor(i, 2, Qt::black);
    px.setPixelColor(i, 17, Qt::black);
  }
  return Image::fromQImage(px, 1.0).resizableImage(EdgeInsets(8, 8, 8, 8));
}

QImage drawAtScaleOne(const Image& img, const QRectF& target, const QSize& canvas) {
  QImage out(canvas, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  img.draw(p, target);
  p.end();
  return out;
}

// The pixels of one row from x0 to x1 (or of one column from y0 to y1).
std::vector<QRgb> rowAt(const QImage& img, int y, int x0, int x1) {
  std::vector<QRgb> out;
  for (int x = x0; x < x1; ++x) out.push_back(img.pixel(x, y));
  return out;
}
std::vector<QRgb> columnAt(const QImage& img, int x, int y0, int y1) {
  std::vector<QRgb> out;
  for (int y = y0; y < y1; ++y) out.push_back(img.pixel(x, y));
  return out;
}

// Same pixels but for the last bit of rounding that resampling a stretched
// slice leaves (a level or two per channel, invisible); a shifted or smeared
// stroke differs by far more.
::testing::AssertionResult samePixels(const std::vector<QRgb>& a, const std::vector<QRgb>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths differ";
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int d = std::max({std::abs(qRed(a[i]) - qRed(b[i])), std::abs(qGreen(a[i]) - qGreen(b[i])),
                            std::abs(qBlue(a[i]) - qBlue(b[i])), std::abs(qAlpha(a[i]) - qAlpha(b[i]))});
    if (d > 2)
      return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex << a[i] << " vs " << b[i];
  }
  return ::testing::AssertionSuccess();
}

// The first pixel along a run that is darker than mid-grey (the outline).
int firstDark(const std::vector<QRgb>& run) {
  for (std::size_t i = 0; i < run.size(); ++i)
    if (qAlpha(run[i]) > 128 && qGray(run[i]) < 128) return int(i);
  return -1;
}

struct Placement {
  const char* name;
  QRectF target;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class NineSliceAtScaleOne : public ::testing::TestWithParam<Placement> {};

// Across the left edge, a row inside the bottom of the top-left corner and a
// row in the stretched part are the same pixels; likewise across the top edge
// for a column at the corner's right and one in the stretched part.
TEST_P(NineSliceAtScaleOne, EdgeStrokeContinuesTheCornerStroke) {
  const QRectF t = GetParam().target;
  const QImage shot = drawAtScaleOne(outlinedFrame(), t, QSize(200, 200));
  const int left = int(std::floor(t.left())) - 1, top = int(std::floor(t.top())) - 1;

  const int cornerRow = int(std::floor(t.top())) + 7, edgeRow = int(std::floor(t.top())) + 30;
  const auto cornerAcross = rowAt(shot, cornerRow, left, left + 8);
  const auto edgeAcross = rowAt(shot, edgeRow, left, left + 8);
  ASSERT_GE(firstDark(cornerAcross), 0);
  EXPECT_EQ(firstDark(edgeAcross), firstDark(cornerAcross));
  EXPECT_EQ(edgeAcross, cornerAcross);  // same thickness and same shading too

  const int cornerCol = int(std::floor(t.left())) + 7, edgeCol = int(std::floor(t.left())) + 30;
  const auto cornerDown = columnAt(shot, cornerCol, top, top + 8);
  const auto edgeDown = columnAt(shot, edgeCol, top, top + 8);
  ASSERT_GE(firstDark(cornerDown), 0);
  EXPECT_EQ(firstDark(edgeDown), firstDark(cornerDown));
  EXPECT_EQ(edgeDown, cornerDown);

  // The outline is one crisp pixel, not smeared over two.
  int dark = 0;
  for (QRgb c : edgeAcross) dark += qAlpha(c) > 128 && qGray(c) < 200 ? 1 : 0;
  EXPECT_EQ(dark, 1);
}

INSTANTIATE_TEST_SUITE_P(Placements, NineSliceAtScaleOne,
                         ::testing::Values(Placement{"whole", QRectF(10, 10, 150, 120)},
                                           Placement{"halfPoint", QRectF(11.5, 20, 150, 120)},
                                           Placement{"halfBoth", QRectF(11.5, 20.5, 151, 121)},
                                           Placement{"quarter", QRectF(10.25, 9.75, 150.5, 120.25)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The framed panel as the tab roots place it in a 375-point window, through
// the real renderer: along the left edge the brown/gold/teal bands below the
// top-left corner match those just inside the corner.
TEST(NineSlicePanel, TabRootPanelCornerIsNotNotched) {
  Image::setRenderScale(1);
  const Image kuang = Image::named("kuang").resizableImage(EdgeInsets(25, 10, 25, 10));
  ASSERT_FALSE(kuang.isNull());
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  auto panel = ui::Button::create(QRectF((375 - 352) / 2.0, 85, 352, 550));
  panel->setAdjustsImageWhenHighlighted(false);
  panel->setBackgroundImage(kuang);
  root->addSubview(panel);
  const QImage shot = ui::snapshot(root, 1.0).convertToFormat(QImage::Format_ARGB32);
  Image::setRenderScale(0);

  const int x0 = 10;  // one pixel left of the panel
  EXPECT_TRUE(samePixels(rowAt(shot, 85 + 40, x0, x0 + 10), rowAt(shot, 85 + 22, x0, x0 + 10)));
  EXPECT_TRUE(samePixels(rowAt(shot, 85 + 300, x0, x0 + 10), rowAt(shot, 85 + 22, x0, x0 + 10)));
  // Along the top edge, a column in the stretched part matches one at the
  // inner side of the top-left corner (past its rounding and stud).
  EXPECT_TRUE(samePixels(columnAt(shot, 12 + 100, 84, 84 + 8), columnAt(shot, 12 + 9, 84, 84 + 8)));
}

}  // namespace
