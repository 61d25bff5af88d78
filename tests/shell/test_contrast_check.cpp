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

QStringList checkView(const std::shared_ptr<ui::View>& root) {
  return contrast::check(*root, ui::snapshot(*root, 2.0, true), "case", [](const ui::View&) { return true; });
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
  const QStringList found = checkView(onTeal);
  ASSERT_EQ(found.size(), 1) << found.join("\n").toStdString();
  // The line says which label, its text, both colours and the ratio.
  EXPECT_TRUE(found[0].contains("Label \"金币用途\"")) << found[0].toStdString();
  EXPECT_TRUE(found[0].contains("#894000 on #2D5C5D reads 1.00:1")) << found[0].toStdString();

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
    bool reads;
  } cases[] = {
      {Qt::white, Qt::white, kCream, false},        // white on cream, outline and all
      {Qt::white, kBrown, kCream, true},             // the brown outline carries it
      {Qt::white, kBrown, kTeal, true},              // white fill on teal reads by itself
      {QColor(182, 127, 45), Qt::white, kCream, true},   // gold reads on cream by itself
      {Qt::white, QColor(182, 127, 45), QColor(0xF8, 0xB7, 0x4A), false},  // gold outline on orange
      {kBrown, QColor(0x8A, 0x41, 0x00), kTeal, false},  // outline as dark as the fill, on teal
  };
  for (const auto& c : cases) {
    auto root = panel(c.background);
    auto text = KMlabel::initWithFrame(QRectF(10, 10, 180, 40), c.fill, 20, true, false, false, 1, "友谊金矿");
    text->setColor(c.outline);
    text->setFontFloat(2);
    root->addSubview(text);
    const QStringList found = checkView(root);
    EXPECT_EQ(found.isEmpty(), c.reads) << c.fill.name().toStdString() << " outlined " << c.outline.name().toStdString()
                                        << " on " << c.background.name().toStdString() << ": "
                                        << found.join("\n").toStdString();
    if (!c.reads && !found.isEmpty()) EXPECT_TRUE(found[0].contains("its outline")) << found[0].toStdString();
  }
}

TEST_F(ContrastCheckTest, ButtonTitlesAreCheckedAndVeiledOrHiddenTextIsNot) {
  auto root = panel(kCream);
  auto button = ui::Button::create(QRectF(10, 10, 180, 40));
  button->setTitle("确定");
  button->setTitleColor(Qt::white);
  root->addSubview(button);
  const QStringList found = checkView(root);
  ASSERT_EQ(found.size(), 1) << found.join("\n").toStdString();
  EXPECT_TRUE(found[0].contains("Button \"确定\"")) << found[0].toStdString();

  // Behind the dimming layer of a dialog, or hidden, a text is not read.
  auto veil = ui::View::create(QRectF(0, 0, 200, 100));
  veil->setBackgroundColor(QColor(0, 0, 0, 204));
  root->addSubview(veil);
  EXPECT_TRUE(checkView(root).isEmpty()) << checkView(root).join("\n").toStdString();
  veil->removeFromSuperview();
  button->setHidden(true);
  EXPECT_TRUE(checkView(root).isEmpty());
}
