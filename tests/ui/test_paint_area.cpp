// Repainting an area draws exactly what repainting the whole window draws in
// that area, and the areas an animation repaints leave nothing behind: the window skips views whose drawing lies outside the area, so
// every view must be drawn where any of its pixels fall (text running past
// its label, a picture larger than its view, a title moved out of its
// button, shadows and outlines, borders, faded groups, transforms, clipping
// and scrolled views, a native field with a label over it).
#include "platform/core/TestClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<ui::Label> label(const QRectF& frame, const QString& text, qreal size) {
  auto l = ui::Label::create(frame);
  l->setFont(ui::Font::system(size));
  l->setTextColor(Qt::white);
  l->setText(text);
  return l;
}

// A screen with something of each kind that can draw past its frame.
std::shared_ptr<ui::View> buildScreen() {
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  root->setBackgroundColor(ui::rgb(41, 92, 93));
  const ui::Image kuang = ui::Image::named("kuang").resizableImage(ui::EdgeInsets(25, 10, 25, 10));
  const ui::Image star = ui::Image::named("kuang");
  for (int row = 0; row < 6; ++row) {
    // A rounded translucent panel clipping a caption, a button and a picture.
    auto panel = ui::View::create(QRectF(10.5, 12.25 + row * 47, 354, 56));
    panel->setBackgroundColor(ui::rgb(45, 92, 93, 0.9));
    panel->setCornerRadius(6);
    panel->setClipsToBounds(row % 2 == 0);
    root->addSubview(panel);
    panel->addSubview(label(QRectF(8, 4, 150, 24), QStringLiteral("第%1单元 分数运算").arg(row + 1), 16));
    auto button = ui::Button::create(QRectF(250, 8, 90, 40));
    button->setBackgroundImage(kuang);
    button->setTitle(QStringLiteral("开始"));
    button->setTitleFont(ui::Font::boldSystem(15));
    panel->addSubview(button);
    auto picture = ui::ImageView::create(QRectF(165, 8, 40, 40));
    picture->setImage(kuang);
    picture->setCornerRadius(20);
    picture->setClipsToBounds(true);
    panel->addSubview(picture);
  }
  // Text past its label: a line clipped at the label's end, lines taller
  // than the label, a shadow, an outline, an underline.
  auto clip = label(QRectF(20, 300, 60, 20), QStringLiteral("一行放不下的很长很长的文字 and more"), 15);
  clip->setLineBreakMode(ui::LineBreakMode::Clip);
  root->addSubview(clip);
  auto tall = label(QRectF(120, 300, 120, 8), QStringLiteral("Tall text gÅj"), 22);
  tall->setNumberOfLines(0);
  tall->setShadowColor(QColor(200, 0, 0));
  tall->setShadowOffset(QPointF(3, 4));
  root->addSubview(tall);
  auto outlined = ui::Label::create(QRectF(250, 300, 100, 30));
  ui::AttributedString text(QStringLiteral("描边 Edge"));
  ui::TextAttributes stroke;
  stroke.font = ui::Font::boldSystem(24);
  stroke.color = Qt::yellow;
  stroke.strokeColor = Qt::black;
  stroke.strokeWidth = -12;
  stroke.underline = true;
  text.addAttributes(stroke);
  outlined->setAttributedText(text);
  root->addSubview(outlined);
  // A picture larger than its view, centred; a title moved out of its button.
  auto big = ui::ImageView::create(QRectF(40, 360, 10, 10));
  big->setImage(star);
  big->setContentMode(ui::ContentMode::Center);
  root->addSubview(big);
  auto moved = ui::Button::create(QRectF(120, 360, 80, 30));
  moved->setTitle(QStringLiteral("Moved title"));
  moved->setTitleColor(Qt::yellow);
  moved->setTitleEdgeInsets(ui::EdgeInsets(0, 90, 0, -90));
  moved->setBorderWidth(3);
  moved->setBorderColor(Qt::white);
  moved->setCornerRadius(8);
  root->addSubview(moved);
  // A faded group with overlapping children, rotated and scaled views.
  auto group = ui::View::create(QRectF(30, 420, 150, 120));
  group->setAlpha(0.6);
  group->setBackgroundColor(QColor(250, 250, 250, 90));
  group->addSubview(label(QRectF(10, 10, 200, 30), QStringLiteral("半透明的一组 overflowing"), 18));
  auto inner = ui::View::create(QRectF(40, 40, 90, 90));
  inner->setBackgroundColor(QColor(255, 128, 0));
  inner->setCornerRadius(12);
  group->addSubview(inner);
  root->addSubview(group);
  auto turned = label(QRectF(220, 440, 120, 30), QStringLiteral("Turned 斜着"), 17);
  turned->setBackgroundColor(QColor(0, 0, 120, 160));
  turned->setTransform(QTransform().rotate(25).scale(1.2, 0.9));
  root->addSubview(turned);
  // A scrolled clipping view whose rows run far past it.
  auto scroller = ui::ScrollView::create(QRectF(200, 500, 160, 100));
  scroller->setContentSize(QSizeF(160, 900));
  for (int i = 0; i < 30; ++i) {
    auto rowLabel = label(QRectF(4, i * 30, 150, 26), QStringLiteral("第%1行 row").arg(i), 14);
    rowLabel->setBackgroundColor(i % 2 ? QColor(80, 40, 0) : QColor(0, 60, 90, 200));
    scroller->addSubview(rowLabel);
  }
  scroller->setContentOffset(QPointF(0, 137), false);
  root->addSubview(scroller);
  // Page dots wider than their control.
  auto dots = ui::PageControl::create(QRectF(60, 560, 20, 20));
  dots->setNumberOfPages(7);
  dots->setCurrentPage(2);
  root->addSubview(dots);
  // A native field with a caption laid over it.
  auto field = ui::TextField::create(QRectF(20, 610, 200, 36));
  field->setBackgroundColor(Qt::white);
  field->setText(QStringLiteral("typed text"));
  root->addSubview(field);
  auto over = label(QRectF(150, 612, 120, 30), QStringLiteral("over the field"), 15);
  over->setTextColor(Qt::red);
  root->addSubview(over);
  return root;
}

class PaintAreaTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  void TearDown() override { ui::Animator::shared().reset(); }
};

// What the window paints into an image at a pixel density, within `area`
// (points) or everywhere; pixels it does not paint stay magenta.
QImage paintWindow(ui::Window& w, qreal scale, const QRect& area = QRect()) {
  QImage img(QSize(int(w.width() * scale), int(w.height() * scale)), QImage::Format_RGB32);
  img.setDevicePixelRatio(scale);
  img.fill(Qt::magenta);
  if (area.isNull()) w.render(&img);
  else w.render(&img, area.topLeft(), QRegion(area));
  return img;
}

TEST_F(PaintAreaTest, AnAreaRepaintDrawsWhatAFullRepaintDrawsThere) {
  for (const qreal scale : {1.0, 2.0}) {
    ui::Image::setRenderScale(scale);
    ui::Window w;
    w.setAttribute(Qt::WA_DontShowOnScreen);
    auto root = buildScreen();
    w.setRootView(root);
    w.makeKeyAndVisible();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w.layoutAndSync();
    const QImage full = paintWindow(w, scale);
    int areas = 0;
    // 100 x 30-point areas all over the screen, at even and odd positions.
    for (int y = -7; y < w.height(); y += 23) {
      for (int x = -31; x < w.width(); x += 67) {
        const QRect area = QRect(x, y, 100, 30) & w.rect();
        if (area.isEmpty()) continue;
        ++areas;
        const QImage part = paintWindow(w, scale, area);
        const QRect pixels(int(area.x() * scale), int(area.y() * scale), int(area.width() * scale),
                           int(area.height() * scale));
        ASSERT_EQ(part.copy(pixels), full.copy(pixels))
            << "area " << x << "," << y << " at " << scale << "x";
      }
    }
    EXPECT_GT(areas, 100);
  }
  ui::Image::setRenderScale(0);
}

// What the window shows after its paints so far (its backing store), beside
// what a full repaint draws now.
TEST_F(PaintAreaTest, AnimationFramesLeaveNoTrails) {
  ui::Image::setRenderScale(1.0);
  ui::Window w;
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  root->setBackgroundColor(ui::rgb(41, 92, 93));
  w.setRootView(root);
  // A panel whose caption's text and outline run past the caption, and a
  // picture larger than its view, moving and fading; a label over them.
  auto panel = ui::View::create(QRectF(20, 100, 120, 60));
  panel->setBackgroundColor(QColor(248, 183, 74));
  panel->setCornerRadius(8);
  auto caption = ui::Label::create(QRectF(10, 10, 30, 12));
  ui::AttributedString text(QStringLiteral("一行放不下 Outline"));
  ui::TextAttributes stroke;
  stroke.font = ui::Font::boldSystem(24);
  stroke.color = Qt::yellow;
  stroke.strokeColor = Qt::black;
  stroke.strokeWidth = -12;
  text.addAttributes(stroke);
  caption->setAttributedText(text);
  caption->setLineBreakMode(ui::LineBreakMode::Clip);
  panel->addSubview(caption);
  auto picture = ui::ImageView::create(QRectF(90, 40, 6, 6));
  picture->setImage(ui::Image::named("kuang"));
  picture->setContentMode(ui::ContentMode::Center);
  panel->addSubview(picture);
  root->addSubview(panel);
  root->addSubview(label(QRectF(60, 200, 200, 30), QStringLiteral("在上面的字"), 18));
  w.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const auto shown = [&] { return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
  ASSERT_EQ(shown().size(), w.grab().size());
  ui::animate(0.5, [&] {
    panel->setFrame(QRectF(200, 380, 150, 80));
    panel->setAlpha(0.5);
  });
  for (int frame = 0; frame < 40; ++frame) {
    clock.advance(1.0 / 60);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_EQ(shown(), w.grab()) << "frame " << frame;
  }
  ui::Image::setRenderScale(0);
}

}  // namespace
