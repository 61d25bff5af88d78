// One rendered tree: an outlined Chinese caption on a 9-slice panel with a
// gradient button, checked where it matters.
#include "OutlinePixels.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// An outlined label as the screens' widget draws it: a stroke pass with round
// joins in the outline colour, then the fill on top.
class OutlinedLabel : public ui::Label {
 public:
  QColor outline = Qt::black;
  qreal strokeWidth = 2;
  void drawTextInRect(QPainter& p, const QRectF& rect) override {
    ui::TextDrawStyle stroke;
    stroke.mode = ui::TextDrawStyle::Mode::Stroke;
    stroke.lineWidth = strokeWidth;
    stroke.join = Qt::RoundJoin;
    stroke.color = outline;
    drawText(p, rect, stroke);
    ui::TextDrawStyle fill;
    fill.mode = ui::TextDrawStyle::Mode::Fill;
    drawText(p, rect, fill);
  }
};

bool near(QColor c, QColor want, int tolerance) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

TEST(Snapshot, OutlinedCaptionOnNinePatchPanelWithGradientButton) {
  ASSERT_TRUE(QFontMetricsF(ui::Font::house(20)).inFont(QChar(0x5B66)));  // the house face covers Chinese

  auto root = ui::View::create(QRectF(0, 0, 300, 200));
  root->setBackgroundColor(QColor(41, 92, 93));
  auto panel = ui::Button::create(QRectF(0, 0, 300, 200));
  panel->setAdjustsImageWhenHighlighted(false);
  panel->setBackgroundImage(ui::Image::named("kuang").resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  root->addSubview(panel);
  auto go = ui::Button::create(QRectF(50, 120, 200, 50));
  go->setBackgroundImage(ui::Image::linearGradient(go->size(), {QColor(255, 0, 0), QColor(0, 0, 255)}, {0, 0},
                                                   {0, go->size().height()}));
  root->addSubview(go);
  auto caption = std::make_shared<OutlinedLabel>();
  caption->setFrame(QRectF(20, 30, 260, 70));
  caption->setFont(ui::Font::house(48));
  caption->setTextColor(Qt::white);
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setText("学习");
  caption->outline = QColor(0, 200, 0);
  caption->strokeWidth = 4;
  root->addSubview(caption);

  const QImage shot = ui::snapshot(root, 2.0).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.size(), QSize(600, 400));
  if (!qEnvironmentVariableIsEmpty("KEMORA_SCREENS_DIR"))
    shot.save(qEnvironmentVariable("KEMORA_SCREENS_DIR") + "/ui-snapshot.png");
  auto at = [&](qreal x, qreal y) { return shot.pixelColor(int(x * 2), int(y * 2)); };

  // Panel corners keep their drawn size: the stud sits 5 points in, round;
  // stretching the whole image would have moved it to about (37, 17).
  const QColor brown(137, 64, 0), inside(255, 248, 231), gold(248, 183, 74);
  EXPECT_TRUE(near(at(5, 5), brown, 12)) << at(5, 5).name().toStdString();
  EXPECT_TRUE(near(at(295, 195), brown, 12));
  EXPECT_TRUE(near(at(37, 17), inside, 12)) << at(37, 17).name().toStdString();
  EXPECT_TRUE(near(at(150, 3.5), gold, 12));  // the rim along the top edge, stretched
  EXPECT_TRUE(near(at(1, 100), brown, 12));   // the edge along the left side, stretched

  // The gradient button: red at its top, blue at its bottom.
  EXPECT_TRUE(near(at(150, 120.5), QColor(255, 0, 0), 12));
  EXPECT_TRUE(near(at(150, 169.5), QColor(0, 0, 255), 12));

  // The caption: white glyphs with the outline colour around them.
  QRect white, green;
  int whiteCount = 0, greenCount = 0;
  for (int y = 60; y < 200; ++y) {
    for (int x = 40; x < 560; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (near(c, Qt::white, 20)) {
        ++whiteCount;
        white |= QRect(x, y, 1, 1);
      } else if (near(c, QColor(0, 200, 0), 30)) {
        ++greenCount;
        green |= QRect(x, y, 1, 1);
      }
    }
  }
  EXPECT_GT(whiteCount, 500);
  EXPECT_GT(greenCount, 500);
  // The outline reaches beyond the fill on every side.
  EXPECT_LT(green.left(), white.left());
  EXPECT_GT(green.right(), white.right());
  EXPECT_LT(green.top(), white.top());
  EXPECT_GT(green.bottom(), white.bottom());
  // Centred: the glyphs' middle is near the label's middle.
  EXPECT_NEAR(white.center().x() / 2.0, 150, 6);
  EXPECT_NEAR(white.center().y() / 2.0, 65, 8);
}

TEST(Snapshot, HiddenAndTransparentSubviewsPaintNothing) {
  auto root = ui::View::create(QRectF(0, 0, 20, 20));
  auto hidden = ui::View::create(QRectF(0, 0, 10, 10));
  hidden->setBackgroundColor(Qt::red);
  hidden->setHidden(true);
  auto faint = ui::View::create(QRectF(10, 10, 10, 10));
  faint->setBackgroundColor(Qt::red);
  faint->setAlpha(0.005);
  auto half = ui::View::create(QRectF(10, 0, 10, 10));
  half->setBackgroundColor(Qt::red);
  half->setAlpha(0.5);
  root->addSubview(hidden);
  root->addSubview(faint);
  root->addSubview(half);
  const QImage shot = ui::snapshot(root);
  EXPECT_EQ(qAlpha(shot.pixel(5, 5)), 0);
  EXPECT_EQ(qAlpha(shot.pixel(15, 15)), 0);
  EXPECT_NEAR(qAlpha(shot.pixel(15, 5)), 128, 2);
}

TEST(Snapshot, RoundedClippingAndBorder) {
  auto avatar = ui::View::create(QRectF(0, 0, 40, 40));
  avatar->setCornerRadius(20);
  avatar->setClipsToBounds(true);
  avatar->setBorderWidth(2);
  avatar->setBorderColor(QColor(182, 127, 45));
  auto fill = ui::View::create(QRectF(0, 0, 40, 40));
  fill->setBackgroundColor(Qt::blue);
  avatar->addSubview(fill);
  const QImage shot = ui::snapshot(avatar).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(shot.pixel(1, 1)), 0);                     // clipped corner
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::blue));       // inside
  EXPECT_TRUE(near(shot.pixelColor(20, 0), QColor(182, 127, 45), 40));  // border on top
}

TEST(Snapshot, TranslucentViewFadesAsOnePicture) {
  // Two overlapping opaque squares in a half-transparent parent: where they
  // overlap only the upper one shows, at half strength.
  auto root = ui::View::create(QRectF(0, 0, 40, 20));
  root->setBackgroundColor(Qt::white);
  auto group = ui::View::create(QRectF(0, 0, 40, 20));
  group->setAlpha(0.5);
  auto lower = ui::View::create(QRectF(0, 0, 25, 20));
  lower->setBackgroundColor(QColor(255, 0, 0));
  auto upper = ui::View::create(QRectF(15, 0, 25, 20));
  upper->setBackgroundColor(QColor(0, 0, 255));
  group->addSubview(lower);
  group->addSubview(upper);
  root->addSubview(group);
  for (qreal scale : {1.0, 2.0}) {
    const QImage shot = ui::snapshot(root, scale).convertToFormat(QImage::Format_ARGB32);
    const QColor overlap = shot.pixelColor(int(20 * scale), int(10 * scale));
    EXPECT_NEAR(overlap.red(), 127, 3) << scale;  // white half-covered by blue, no red
    EXPECT_NEAR(overlap.blue(), 255, 3);
    EXPECT_NEAR(overlap.green(), 127, 3);
    const QColor left = shot.pixelColor(int(5 * scale), int(10 * scale));
    EXPECT_NEAR(left.red(), 255, 3);
    EXPECT_NEAR(left.green(), 127, 3);
  }
}

}  // namespace

namespace {
std::shared_ptr<OutlinedLabel> goldOutlined(const QRectF& frame) {
  auto label = std::make_shared<OutlinedLabel>();
  label->setFrame(frame);
  label->outline = QColor(182, 127, 45);
  label->setFont(ui::Font::house(16));
  label->setTextColor(Qt::white);
  label->setText("友谊金矿张三");
  return label;
}

}  // namespace

TEST(Snapshot, AnOutlineShowsASolidDevicePixelNextToEveryGlyphPixelAtEitherScale) {
  const QColor cream(0xFF, 0xFD, 0xF4);
  for (const qreal width : {2.0, 1.0}) {
    for (const qreal scale : {1.0, 2.0}) {
      auto root = ui::View::create(QRectF(0, 0, 200, 40));
      root->setBackgroundColor(cream);
      auto label = goldOutlined(QRectF(5.3, 0.6, 190, 38));
      label->strokeWidth = width;
      root->addSubview(label);
      // Along the text's border with the background, every pixel the text
      // draws on touches a pixel of pure outline colour (itself or one of its
      // eight neighbours): the outline is never only a pale blend there.
      const QImage shown = ui::snapshot(root, scale, true);
      const auto hold = outline_pixels::alongBorder(shown, ui::snapshot(root, scale, true, ui::SnapshotText::Marked),
                                                    ui::snapshot(root, scale, true, ui::SnapshotText::Black),
                                                    label->outline, shown.rect());
      ASSERT_GT(hold.border, 100) << "width " << width << " scale " << scale;
      EXPECT_EQ(hold.held, hold.border) << "width " << width << " scale " << scale << ": " << hold.held << " of "
                                        << hold.border;
    }
  }
}

TEST(Snapshot, AnOutlineDrawnAgainIsTheSameAsDrawnAnewWhereverTheLabelMoves) {
  // The outline is kept between paints; moved by part of a pixel, recoloured
  // or given a new text, the label draws as a new label there would.
  auto root = ui::View::create(QRectF(0, 0, 200, 40));
  root->setBackgroundColor(Qt::white);
  auto label = goldOutlined(QRectF(5, 1, 190, 38));
  root->addSubview(label);
  // A new label where the label is now, with its text and outline, drawn at a scale.
  auto fresh = [&](qreal scale) {
    auto other = ui::View::create(QRectF(0, 0, 200, 40));
    other->setBackgroundColor(Qt::white);
    auto copy = goldOutlined(label->frame());
    copy->outline = label->outline;
    copy->setText(label->text());
    other->addSubview(copy);
    return ui::snapshot(other, scale, true);
  };
  EXPECT_EQ(ui::snapshot(root, 1.0, true), ui::snapshot(root, 1.0, true));
  EXPECT_EQ(ui::snapshot(root, 1.0, true), fresh(1.0));
  label->setFrame(QRectF(5.5, 1.25, 190, 38));
  EXPECT_EQ(ui::snapshot(root, 1.0, true), fresh(1.0));
  label->outline = QColor(137, 64, 0);
  EXPECT_EQ(ui::snapshot(root, 1.0, true), fresh(1.0));
  label->setText("友谊金矿");
  EXPECT_EQ(ui::snapshot(root, 1.0, true), fresh(1.0));
  EXPECT_EQ(ui::snapshot(root, 2.0, true), fresh(2.0));
}
