// Images: named images from the resources, missing names, 9-slice geometry,
// gradients, drawing into bitmaps and scaling.
#include "FakeHttp.h"
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ui::EdgeInsets;
using ui::Image;

namespace {

// The record of missing names is static, so it is cleared before and after each test; TearDown
// also sets the render scale back to 0.
class Images : public ::testing::Test {
 protected:
  void SetUp() override { Image::clearMissingNames(); }
  void TearDown() override {
    Image::setRenderScale(0);
    Image::clearMissingNames();
  }
};

// At render scale 2, the SVG's size of 40×60 points gives an 80×120 bitmap. Lookups are cached,
// and the name with its .svg extension finds the same file.
TEST_F(Images, NamedSvgHasItsSizeInPointsAtTheRenderScale) {
  Image::setRenderScale(2);
  const Image kuang = Image::named("kuang");
  ASSERT_FALSE(kuang.isNull());
  EXPECT_EQ(kuang.name(), "kuang");
  EXPECT_EQ(kuang.size(), QSizeF(40, 60));
  EXPECT_EQ(kuang.scale(), 2);
  EXPECT_EQ(kuang.pixels().size(), QSize(80, 120));
  EXPECT_EQ(Image::named("kuang"), kuang);  // cached
  EXPECT_EQ(Image::named("kuang.svg").size(), QSizeF(40, 60));  // by name with extension
  EXPECT_TRUE(Image::missingNames().isEmpty());
}

// Each missing name is recorded once, in the order first seen; a repeat lookup adds nothing, and
// an empty name is not recorded.
TEST_F(Images, MissingNameGivesEmptyImageAndIsRecordedOnce) {
  EXPECT_TRUE(Image::named("no_such_picture").isNull());
  EXPECT_TRUE(Image::named("no_such_picture").isNull());
  EXPECT_TRUE(Image::named("gb_tips_missing.jpg").isNull());
  EXPECT_EQ(Image::missingNames(), (QStringList{"no_such_picture", "gb_tips_missing.jpg"}));
  // An absent name (none given) is not a missing file.
  EXPECT_TRUE(Image::named(QString()).isNull());
  EXPECT_EQ(Image::missingNames().size(), 2);
  EXPECT_FALSE(Image::exists("no_such_picture"));
  EXPECT_TRUE(Image::exists("kuang"));
}

// Insets are top 25, left 10, bottom 25 and right 10 on the 40×60 image, and the slices come in
// row order 0..8. The centre source is 40−20=20 wide and 60−50=10 tall; its target is 352−20=332
// by 550−50=500, and the right corners start at 352−10=342.
TEST_F(Images, NineSliceKeepsCornersAndStretchesTheRest) {
  const Image kuang = Image::named("kuang").resizableImage(EdgeInsets(25, 10, 25, 10));
  ASSERT_TRUE(kuang.isResizable());
  const auto slices = kuang.slices(QRectF(0, 0, 352, 550));
  ASSERT_EQ(slices.size(), 9u);
  // Corners: same size in and out.
  EXPECT_EQ(slices[0].source, QRectF(0, 0, 10, 25));
  EXPECT_EQ(slices[0].target, QRectF(0, 0, 10, 25));
  EXPECT_EQ(slices[2].source, QRectF(30, 0, 10, 25));
  EXPECT_EQ(slices[2].target, QRectF(342, 0, 10, 25));
  EXPECT_EQ(slices[8].target, QRectF(342, 525, 10, 25));
  // Edges stretch along one axis, the centre along both.
  EXPECT_EQ(slices[1].source, QRectF(10, 0, 20, 25));
  EXPECT_EQ(slices[1].target, QRectF(10, 0, 332, 25));
  EXPECT_EQ(slices[3].target, QRectF(0, 25, 10, 500));
  EXPECT_EQ(slices[4].source, QRectF(10, 25, 20, 10));
  EXPECT_EQ(slices[4].target, QRectF(10, 25, 332, 500));
}

// A 10×25 target is smaller than the caps (20 wide, 50 tall), so the caps shrink in proportion: no
// slice gets a negative width, and the slices still end exactly at 10 and 25.
TEST_F(Images, CapsWiderThanTheTargetShrinkInProportion) {
  const Image kuang = Image::named("kuang").resizableImage(EdgeInsets(25, 10, 25, 10));
  const auto slices = kuang.slices(QRectF(0, 0, 10, 25));
  qreal w = 0, h = 0;
  for (const auto& s : slices) {
    EXPECT_GE(s.target.width(), 0);
    w = std::max(w, s.target.right());
    h = std::max(h, s.target.bottom());
  }
  EXPECT_DOUBLE_EQ(w, 10);
  EXPECT_DOUBLE_EQ(h, 25);
}

// stretchableImage(10, 25) takes a left cap of 10 and a top cap of 25 and leaves one column and
// one row to stretch: right is 40−10−1=29 and bottom is 60−25−1=34.
TEST_F(Images, StretchableImageOlderForm) {
  const Image img = Image::named("kuang").stretchableImage(10, 25);
  EXPECT_EQ(img.capInsets(), EdgeInsets(25, 10, 34, 29));
}

// type indexes the start and end points in the test: 0 runs top to bottom, 1 left to right, 2 from
// top-left to bottom-right, and 3 from top-right to bottom-left.
struct GradientCase {
  int type;
  QPoint red, blue;  // where each end colour shows
};

class Gradients : public Images, public ::testing::WithParamInterface<GradientCase> {};

// At scale 1 the bitmap matches the 100×50 size; the pixels at the first and last rows or columns
// are checked to be almost pure red (red above 240, blue below 15) or almost pure blue.
TEST_P(Gradients, RunBetweenTheTypePointsWithEndsExtended) {
  const QSizeF size(100, 50);
  const qreal w = size.width(), h = size.height();
  const QPointF starts[] = {{0, 0}, {0, 0}, {0, 0}, {w, 0}};
  const QPointF ends[] = {{0, h}, {w, 0}, {w, h}, {0, h}};
  const int t = GetParam().type;
  const Image g = Image::linearGradient(size, {Qt::red, Qt::blue}, starts[t], ends[t], true, 1);
  EXPECT_EQ(g.scale(), 1);
  EXPECT_EQ(g.pixels().size(), QSize(100, 50));
  const QColor r = g.pixels().pixelColor(GetParam().red);
  const QColor b = g.pixels().pixelColor(GetParam().blue);
  EXPECT_GT(r.red(), 240);
  EXPECT_LT(r.blue(), 15);
  EXPECT_GT(b.blue(), 240);
  EXPECT_LT(b.red(), 15);
}

INSTANTIATE_TEST_SUITE_P(Image, Gradients,
                         ::testing::Values(GradientCase{0, {50, 0}, {50, 49}}, GradientCase{1, {0, 25}, {99, 25}},
                                           GradientCase{2, {0, 0}, {99, 49}}, GradientCase{3, {99, 0}, {0, 49}}));

// With three colours over 101 pixels the middle stop falls at x 50, so that column is nearly pure
// green.
TEST_F(Images, ThreeStopsAreEvenlySpaced) {
  const Image g = Image::linearGradient({101, 10}, {Qt::red, Qt::green, Qt::blue}, {0, 0}, {101, 0});
  const QColor mid = g.pixels().pixelColor(50, 5);
  EXPECT_GT(mid.green(), 230);
}

// scaledToSize ignores the render scale of 2: the result is exactly 140×140 pixels at scale 1, and
// it keeps an alpha channel.
TEST_F(Images, ScaledToSizeIsExactlyThatSizeAtScaleOne) {
  Image::setRenderScale(2);
  const Image thumb = Image::named("kuang").scaledToSize({140, 140});
  EXPECT_EQ(thumb.scale(), 1);
  EXPECT_EQ(thumb.pixels().size(), QSize(140, 140));
  EXPECT_TRUE(thumb.pixels().hasAlphaChannel());
}

// An opaque bitmap has alpha 255 even where nothing was painted, while a clear one stays
// transparent.
TEST_F(Images, RenderedBitmapOpaqueOrClear) {
  const Image clear = Image::render({4, 4}, false, 1, [](QPainter&) {});
  EXPECT_EQ(qAlpha(clear.pixels().pixel(1, 1)), 0);
  const Image opaque = Image::render({4, 4}, true, 1, [](QPainter& p) { p.fillRect(0, 0, 2, 4, Qt::white); });
  EXPECT_EQ(opaque.pixels().pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(qAlpha(opaque.pixels().pixel(3, 3)), 255);
}

TEST_F(Images, UndecodableDataGivesNull) {
  EXPECT_TRUE(Image::fromData("<html>502 Bad Gateway</html>").isNull());
  EXPECT_TRUE(Image::fromData(QByteArray()).isNull());
}

// A 10×10 red image in a 100×50 view: the default fills the whole view, while aspect fit makes a
// 50×50 square in the middle, which leaves x 2 clear and x 50 red.
TEST_F(Images, ImageViewContentModes) {
  auto v = ui::ImageView::create(QRectF(0, 0, 100, 50));
  v->setImage(Image::render({10, 10}, true, 1, [](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::red); }));
  // Scale to fill by default: the whole view.
  QImage shot = ui::snapshot(v);
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(97, 47), QColor(Qt::red));
  v->setContentMode(ui::ContentMode::ScaleAspectFit);
  shot = ui::snapshot(v);
  EXPECT_EQ(qAlpha(shot.pixel(2, 25)), 0);
  EXPECT_EQ(shot.pixelColor(50, 25), QColor(Qt::red));
}

// Each test gets a fake HTTP server, a fresh data folder and a reset shared image loader; TearDown
// puts the old data folder back.
class RemoteImages : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<FakeHttp> http = FakeHttp::install();
  QTemporaryDir data;  // a fresh data folder: no disk cache from elsewhere
  // Read when the fixture is constructed, before SetUp overwrites it.
  QString savedDataDir = platform::Settings::current().dataDir;
  void SetUp() override {
    platform::Settings::current().dataDir = data.path();
    net::ImageLoader::shared().reset();
  }
  void TearDown() override {
    net::ImageLoader::shared().reset();
    platform::Settings::current().dataDir = savedDataDir;
    FakeHttp::uninstall();
  }
  // Builds an 8×6 PNG of one colour to serve as a fake reply body.
  static FakeHttp::Reply png(QColor color) {
    QImage img(8, 6, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    FakeHttp::Reply r;
    r.contentType = "image/png";
    r.body = bytes;
    return r;
  }
};

// The placeholder shows until the reply comes: the first runPending sends the request, and the
// second delivers the reply. The loaded picture is then cached, so a second view gets it at once
// with no new reply.
TEST_F(RemoteImages, PlaceholderUntilLoadedThenThePicture) {
  const Image placeholder = Image::render({4, 4}, true, 1, [](QPainter&) {});
  auto avatar = ui::ImageView::create(QRectF(0, 0, 40, 40));
  const QString url = "http://127.0.0.1:8000/avatar/1.png";
  avatar->setImageUrl(url, placeholder);
  EXPECT_EQ(avatar->image(), placeholder);
  clock.runPending();
  ASSERT_TRUE(http->respond("GET", "/avatar/1.png", png(Qt::red)));
  clock.runPending();
  EXPECT_EQ(avatar->image().size(), QSizeF(8, 6));
  EXPECT_EQ(avatar->image().pixels().pixelColor(1, 1), QColor(Qt::red));
  // Cached: a second view shows it at once.
  auto again = ui::ImageView::create();
  again->setImageUrl(url, placeholder);
  EXPECT_EQ(again->image().size(), QSizeF(8, 6));
}

// Both requests go out. The reply for a.png is ignored because b.png was set later, and a 502 for
// b.png leaves the image null while the URL stays b.png.
TEST_F(RemoteImages, FailureKeepsThePlaceholderAndTheNewestRequestWins) {
  auto v = ui::ImageView::create();
  v->setImageUrl("http://x/a.png");
  v->setImageUrl("http://x/b.png");
  clock.runPending();
  ASSERT_EQ(http->pendingCount(), 2);
  http->respond("GET", "/a.png", png(Qt::red));
  clock.runPending();
  EXPECT_TRUE(v->image().isNull());  // an older answer does not replace a newer request
  http->respond("GET", "/b.png", FakeHttp::Reply::text("<html>502</html>", "text/html", 502));
  clock.runPending();
  EXPECT_TRUE(v->image().isNull());
  EXPECT_EQ(v->imageUrl(), "http://x/b.png");
}

// The view is destroyed before its reply arrives; delivering the reply afterwards must not fail.
TEST_F(RemoteImages, ViewGoneBeforeTheAnswerIsFine) {
  {
    auto v = ui::ImageView::create();
    v->setImageUrl("http://x/c.png");
    clock.runPending();
  }
  http->respond("GET", "/c.png", png(Qt::blue));
  EXPECT_NO_FATAL_FAILURE(clock.runPending());
}

}  // namespace
