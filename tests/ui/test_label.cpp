// Labels and text: fonts by name, measuring, sizing within a bound, lines,
// truncation, attributed text with stroke and underline.
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using ui::Font;
using ui::Label;

namespace {

// Also checks that the names map to faces that are actually installed, not just to requests with
// the right size and weight.
TEST(Font, NamesMapToFacesPresentOnTheMachine) {
  const QFont house = Font::named("-regular", 18);
  // QFontInfo reports the family the font database actually matched, so this fails when the house
  // face is missing even though the request itself looks right.
  EXPECT_EQ(QFontInfo(house).family(), Font::houseFamily());
  EXPECT_EQ(Font::pointSize(house), 18);
  EXPECT_FALSE(house.bold());
  const QFont helv = Font::named("Helvetica-Bold", 15);
  EXPECT_TRUE(helv.bold());
  EXPECT_EQ(QFontInfo(helv).family(), Font::systemFamily());
  // Both the request and the matched face must be bold, so a machine without a bold system face
  // fails here.
  EXPECT_TRUE(QFontInfo(helv).bold());
  EXPECT_FALSE(Font::system(14).bold());
  EXPECT_TRUE(Font::boldSystem(16).bold());
  EXPECT_EQ(QFontInfo(Font::system(14)).family(), Font::systemFamily());
  // The faces are told apart: house versus system.
  EXPECT_NE(Font::houseFamily(), Font::systemFamily());
}

TEST(Font, MeasuresTextWidth) {
  const QFont f = Font::system(14);
  const qreal one = Font::width("8", f);
  EXPECT_GT(one, 4);
  // Eight copies of one glyph should measure eight times one; the 0.5 tolerance absorbs fractional
  // advances, e.g. one = 8.4 allows 66.7 to 67.7.
  EXPECT_NEAR(Font::width("88888888", f), one * 8, 0.5);
  // Four wide characters against two: 1.9 rather than 2 leaves room for kerning and fractional
  // advances.
  EXPECT_GT(Font::width("弹幕内容", f), Font::width("弹幕", f) * 1.9);
  // Empty text measures exactly zero, with no minimum width.
  EXPECT_EQ(Font::width("", f), 0);
}

TEST(Label, OneLineSizeToFitWithinABound) {
  auto label = Label::create(QRectF(10, 20, 0, 0));
  label->setFont(Font::system(14));
  label->setText("没有名字");
  // The 9999 height is effectively unlimited, so only the 100-point width constrains the result.
  const QSizeF s = label->sizeThatFits(QSizeF(100, 9999));
  EXPECT_GT(s.width(), 40);
  EXPECT_LE(s.width(), 100);
  // One line high (Chinese comes from the fallback face, a little taller).
  EXPECT_GE(s.height(), std::floor(Font::lineHeight(Font::system(14))));
  EXPECT_LT(s.height(), 2 * Font::lineHeight(Font::system(14)));
  // sizeToFit keeps the origin (10, 20) given at creation and takes exactly the size sizeThatFits
  // reported.
  label->sizeToFit();
  EXPECT_EQ(label->frame().topLeft(), QPointF(10, 20));
  EXPECT_EQ(label->frame().size(), s);
  // A long text is held to the bound's width.
  label->setText(QString(40, QChar(0x5B66)));
  EXPECT_LE(label->sizeThatFits(QSizeF(100, 9999)).width(), 100);
}

TEST(Label, ManyLinesWrapWithinTheWidth) {
  auto label = Label::create(QRectF(0, 0, 120, 0));
  label->setFont(Font::boldSystem(16));
  // Zero lines means no limit, so the text wraps to as many lines as the width needs.
  label->setNumberOfLines(0);
  label->setText("你的账号正在其他设备上使用，请重新登录。");
  const QSizeF s = label->sizeThatFits(QSizeF(120, 9999));
  EXPECT_LE(s.width(), 120);
  // More than two line heights at 120 points wide means at least three lines, which
  // renderedLineCount confirms once the frame has that size.
  EXPECT_GT(s.height(), Font::lineHeight(Font::boldSystem(16)) * 2);
  label->setFrame(QRectF(QPointF(0, 0), s));
  EXPECT_GE(label->renderedLineCount(), 3);
  // A hard line break is honoured.
  label->setText("第一行\n第二行");
  // At 300 points each half fits on one line, so the two lines come only from the newline.
  label->setFrame(QRectF(0, 0, 300, 100));
  EXPECT_EQ(label->renderedLineCount(), 2);
  // One line only: no wrapping at all.
  label->setNumberOfLines(1);
  label->setText("你的账号正在其他设备上使用，请重新登录。");
  // With numberOfLines at 1, the sentence that took three lines above stays on one in the same
  // 120-point width.
  label->setFrame(QRectF(0, 0, 120, 30));
  EXPECT_EQ(label->renderedLineCount(), 1);
}

TEST(Label, LineSpacingAddsBetweenLines) {
  auto label = Label::create();
  label->setNumberOfLines(0);
  label->setFont(Font::system(14));
  ui::AttributedString text("第一行\n第二行\n第三行");
  label->setAttributedText(text);
  const qreal plain = label->sizeThatFits(QSizeF(300, 9999)).height();
  ui::TextAttributes spacing;
  spacing.lineSpacing = 6;
  text.addAttributes(spacing);
  label->setAttributedText(text);
  const qreal spaced = label->sizeThatFits(QSizeF(300, 9999)).height();
  // Spacing goes only between lines: three lines have two gaps, so 6 × 2 = 12 extra; the 1.01
  // tolerance absorbs rounding.
  EXPECT_NEAR(spaced, plain + 12, 1.01) << plain << " " << spaced;
  // Adding attributes leaves the plain text unchanged.
  EXPECT_EQ(label->text(), "第一行\n第二行\n第三行");
}

TEST(Label, TailTruncationEndsInAnEllipsisInsideTheWidth) {
  auto label = Label::create(QRectF(0, 0, 80, 20));
  label->setFont(Font::system(14));
  label->setText("一二三四五六七八九十一二三四五");
  // Scale 1 makes pixel columns match points one to one, so x can be compared with the 80-point
  // width.
  const QImage shot = ui::snapshot(label, 1);
  // Something is drawn near the right end, but nothing past the width.
  int lastInk = -1;
  for (int x = 0; x < shot.width(); ++x)
    for (int y = 0; y < shot.height(); ++y)
      if (qAlpha(shot.pixel(x, y)) > 60) lastInk = std::max(lastInk, x);
  // Ink past x = 60 shows the ellipsis reaches near the right edge; below 80 shows nothing is
  // drawn beyond the frame.
  EXPECT_GT(lastInk, 60);
  EXPECT_LT(lastInk, 80);
  // The truncated text reports nearly the full 80 points, not the width of the whole untruncated
  // text.
  const qreal fitted = label->sizeThatFits(QSizeF(80, 100)).width();
  EXPECT_LE(fitted, 80);
  EXPECT_GT(fitted, 60);
}

TEST(Label, AttributedStrokeNegativeFillsAndStrokes) {
  auto makeShot = [](double width) {
    auto label = Label::create(QRectF(0, 0, 120, 90));
    label->setFont(Font::house(60));
    ui::AttributedString text("金");
    ui::TextAttributes a;
    a.color = Qt::white;
    a.strokeColor = QColor(0, 0, 255);
    a.strokeWidth = width;
    text.addAttributes(a);
    label->setAttributedText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    return ui::snapshot(label, 1).convertToFormat(QImage::Format_ARGB32);
  };
  auto count = [](const QImage& img, QColor want) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.alpha() > 200 && std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
            std::abs(c.blue() - want.blue()) < 40)
          ++n;
      }
    return n;
  };
  const QImage both = makeShot(-3);
  EXPECT_GT(count(both, Qt::white), 20);
  EXPECT_GT(count(both, QColor(0, 0, 255)), 20);
  const QImage hollow = makeShot(3);  // positive: the outline alone
  EXPECT_EQ(count(hollow, Qt::white), 0);
  EXPECT_GT(count(hollow, QColor(0, 0, 255)), 20);
}

TEST(Label, TextAlignmentPlacesTheLine) {
  auto inkRange = [](ui::TextAlignment a) {
    auto label = Label::create(QRectF(0, 0, 200, 30));
    label->setFont(Font::system(14));
    label->setText("abc");
    label->setTextAlignment(a);
    const QImage shot = ui::snapshot(label, 1);
    int lo = 1000, hi = -1;
    for (int x = 0; x < shot.width(); ++x)
      for (int y = 0; y < shot.height(); ++y)
        if (qAlpha(shot.pixel(x, y)) > 60) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return std::pair(lo, hi);
  };
  EXPECT_LT(inkRange(ui::TextAlignment::Left).first, 5);
  EXPECT_GT(inkRange(ui::TextAlignment::Right).second, 193);
  const auto c = inkRange(ui::TextAlignment::Center);
  EXPECT_NEAR((c.first + c.second) / 2.0, 100, 3);
}

TEST(Label, EmptyOrNarrowLabelDrawsWithoutTrouble) {
  auto label = Label::create(QRectF(0, 0, 0, 0));
  label->setText("内容");
  EXPECT_NO_FATAL_FAILURE(ui::snapshot(label));
  label->setFrame(QRectF(0, 0, 3, 3));
  EXPECT_NO_FATAL_FAILURE(ui::snapshot(label));
  label->setText(QString());
  EXPECT_EQ(label->sizeThatFits(QSizeF(100, 100)), QSizeF(0, 0));
}

}  // namespace
