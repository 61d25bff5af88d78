// The check every snapshotted screen goes through: a text must read against
// the pixels drawn behind it (3:1), or, outlined, by its outline.
#include "test_helpers_fixture.h"

#include "ContrastCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "shell/KMlabel.h"

namespace {

const QColor kTeal(0x2D, 0x5C, 0x5D);
const QColor kBrown(137, 64, 0);
const QColor kCream(0xFF, 0xF3, 0xD6);
const QColor kPaleCream(0xFF, 0xFD, 0xF4);  // the rows' picture "bg_3"
const QColor kGold(182, 127, 45);

QStringList checkView(const std::shared_ptr<ui::View>& root, qreal scale = 2.0) {
  return contrast::check(*root, ui::snapshot(*root, scale, true), "case", [](const ui::View&) { return true; });
}

// The check finds exactly one text that does not read, and its line holds
// every one of the parts.
::testing::AssertionResult oneFinding(const std::shared_ptr<ui::View>& root, const QStringList& parts,
                                      qreal scale = 2.0) {
  const QStringList found = checkView(root, scale);
  if (found.size() != 1)
    return ::testing::AssertionFailure() << found.size() << " findings: " << found.join("\n").toStdString();
  for (const QString& part : parts)
    if (!found[0].contains(part))
      return ::testing::AssertionFailure() << "no \"" << part.toStdString() << "\" in: " << found[0].toStdString();
  return ::testing::AssertionSuccess();
}

std::shared_ptr<ui::View> panel(const QColor& colour) {
  auto root = ui::View::create(QRectF(0, 0, 200, 100));
  root->setBackgroundColor(colour);
  return root;
}

std::shared_ptr<ui::Label> label(const QString& text, const QColor& colour) {
  auto l = ui::Label::create(QRectF(10, 10, 180, 40));
  l->setFont(ui::Font::system(20));
  l->setTextColor(colour);
  l->setText(text);
  return l;
}

}  // namespace

TEST(ContrastRatio, FollowsRelativeLuminance) {
  const struct {
    QColor a, b;
    double expected;
  } cases[] = {
      {Qt::white, Qt::black, 21.0},
      {Qt::black, Qt::white, 21.0},
      {kTeal, kTeal, 1.0},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
      {kBrown, kTeal, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(contrast::ratio(c.a, c.b), c.expected, 0.01) << c.a.name().toStdString() << " " << c.b.name().toStdString();
}

class ContrastCheckTest : public ShellTest {};

TEST_F(ContrastCheckTest, PlainTextIsJudgedOnWhatIsDrawnBehindIt) {
  auto onTeal = panel(kTeal);
  onTeal->addSubview(label("金币用途", kBrown));
  // The line says which label, its text, both colours and the ratio.
  EXPECT_TRUE(oneFinding(onTeal, {"Label \"金币用途\"", "#894000 on #2D5C5D reads 1.00:1"}));

  auto onCream = panel(kCream);
  onCream->addSubview(label("金币用途", kBrown));
  EXPECT_TRUE(checkView(onCream).isEmpty()) << checkView(onCream).join("\n").toStdString();

  // A picture behind the text counts as a background colour does.
  auto pictured = panel(Qt::white);
  auto picture = ui::ImageView::create(QRectF(0, 0, 200, 100));
  picture->setImageNamed("kuang");
  pictured->addSubview(picture);
  auto onPanel = label("金币用途", kBrown);
  onPanel->setFrame(QRectF(40, 30, 120, 40));
  pictured->addSubview(onPanel);
  EXPECT_TRUE(checkView(pictured).isEmpty()) << checkView(pictured).join("\n").toStdString();

  // Text the colour of its background differs from nothing; it still fails.
  auto invisible = panel(kTeal);
  invisible->addSubview(label("看不见", kTeal));
  EXPECT_EQ(checkView(invisible).size(), 1);
}

TEST_F(ContrastCheckTest, OutlinedTextReadsByItsOutline) {
  const struct {
    QColor fill, outline, background;
    qreal width;
    bool reads;
  } cases[] = {
      {Qt::white, Qt::white, kCream, 2, false},        // white on cream, outline and all
      {Qt::white, kBrown, kCream, 2, true},             // the brown outline carries it
      {Qt::white, kBrown, kTeal, 2, true},              // white fill on teal reads by itself
      {kGold, Qt::white, kCream, 2, true},              // gold reads on cream by itself
      {Qt::white, kGold, QColor(0xF8, 0xB7, 0x4A), 2, false},  // gold outline on orange
      {kBrown, QColor(0x8A, 0x41, 0x00), kTeal, 2, false},     // outline as dark as the fill, on teal
      // Gold reads on the pale cream only as whole pixels: at either scale
      // its outline must draw at least one solid device pixel round the
      // glyphs, a two-point one and the one-point level caption's alike.
      {Qt::white, kGold, kPaleCream, 2, true},
      {Qt::white, kBrown, kPaleCream, 1, true},
  };
  for (const qreal scale : {2.0, 1.0}) {
    for (const auto& c : cases) {
      auto root = panel(c.background);
      auto text = KMlabel::initWithFrame(QRectF(10, 10, 180, 40), c.fill, 16, true, false, false, 1, "友谊金矿张三");
      text->setColor(c.outline);
      text->setFontFloat(c.width);
      root->addSubview(text);
      const QStringList found = checkView(root, scale);
      EXPECT_EQ(found.isEmpty(), c.reads) << "scale " << scale << ": " << c.fill.name().toStdString() << " outlined "
                                          << c.outline.name().toStdString() << " " << c.width << " on "
                                          << c.background.name().toStdString() << ": " << found.join("\n").toStdString();
      if (!c.reads && !found.isEmpty()) EXPECT_TRUE(found[0].contains("its outline")) << found[0].toStdString();
    }
  }
}

TEST_F(ContrastCheckTest, AnOutlineIsJudgedByThePixelsItDraws) {
  // A stroke of 2 % of the font size (0.3 points) is brown by name, but
  // drawn it is a faint blend round white glyphs on cream: it fails at both
  // scales, while the nominal colours would read.
  auto root = panel(kPaleCream);
  auto l = label("金币用途", Qt::white);
  l->setFont(ui::Font::system(15));
  ui::AttributedString outlined("金币用途");
  ui::TextAttributes stroke;
  stroke.strokeColor = kBrown;
  stroke.strokeWidth = -2;
  outlined.addAttributes(stroke);
  l->setAttributedText(outlined);
  root->addSubview(l);
  for (const qreal scale : {2.0, 1.0}) {
    EXPECT_TRUE(oneFinding(root, {"its outline #894000 is drawn as"}, scale)) << "scale " << scale;
  }
}

TEST_F(ContrastCheckTest, GlyphPixelsThatMeltIntoTheBackgroundCount) {
  // White text across a picture that is teal on the left and white on the
  // right: the glyphs on the white half change nothing on the screen, and
  // still they are the text's; the text fails.
  auto root = panel(kTeal);
  auto white = ui::View::create(QRectF(100, 0, 100, 100));
  white->setBackgroundColor(Qt::white);
  root->addSubview(white);
  auto l = label("金币用途金币用途", Qt::white);
  l->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(l);
  EXPECT_TRUE(oneFinding(root, {"#FFFFFF on #FFFFFF"}));
}

TEST_F(ContrastCheckTest, TextsLyingOverOtherTextsAreReported) {
  auto root = panel(kCream);
  root->addSubview(label("金币用途", kBrown));
  auto over = label("今日领取", kBrown);
  over->setFrame(QRectF(20, 14, 180, 40));
  root->addSubview(over);
  EXPECT_TRUE(oneFinding(root, {"\"金币用途\"", "lies over the text \"今日领取\""}));
  // One below the other, they do not.
  over->setFrame(QRectF(10, 50, 180, 40));
  EXPECT_TRUE(checkView(root).isEmpty()) << checkView(root).join("\n").toStdString();
}

TEST_F(ContrastCheckTest, AGuideJudgesTheTextInItsSpotlightAndNotUnderItsDarkViews) {
  // Two texts that do not read (white on cream); a guide's dark views cover
  // the first and leave the second in the spotlight.
  auto root = panel(kCream);
  auto under = label("金币", Qt::white);
  under->setFrame(QRectF(10, 10, 80, 40));
  auto lit = label("任务", Qt::white);
  lit->setFrame(QRectF(110, 10, 80, 40));
  root->addSubview(under);
  root->addSubview(lit);
  auto guide = ui::View::create(QRectF(0, 0, 200, 100));
  guide->setBackgroundColor(Qt::transparent);
  for (const QRectF& r : {QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 5), QRectF(100, 55, 100, 45)}) {
    auto dark = ui::View::create(r);
    dark->setBackgroundColor(Qt::black);
    dark->setAlpha(0.7);
    guide->addSubview(dark);
  }
  root->addSubview(guide);
  EXPECT_TRUE(oneFinding(root, {"\"任务\""}));
}

TEST_F(ContrastCheckTest, ButtonTitlesAreCheckedAndVeiledOrHiddenTextIsNot) {
  auto root = panel(kCream);
  auto button = ui::Button::create(QRectF(10, 10, 180, 40));
  button->setTitle("确定");
  button->setTitleColor(Qt::white);
  root->addSubview(button);
  EXPECT_TRUE(oneFinding(root, {"Button \"确定\""}));

  // Behind the dimming layer of a dialog, or hidden, a text is not read.
  auto veil = ui::View::create(QRectF(0, 0, 200, 100));
  veil->setBackgroundColor(QColor(0, 0, 0, 204));
  root->addSubview(veil);
  EXPECT_TRUE(checkView(root).isEmpty()) << checkView(root).join("\n").toStdString();
  veil->removeFromSuperview();
  button->setHidden(true);
  EXPECT_TRUE(checkView(root).isEmpty());
}
