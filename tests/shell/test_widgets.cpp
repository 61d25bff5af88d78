// The shared widgets: outlined labels, caption, clear and gradient buttons,
// the button factory and its hit-area extension, the head view.
#include "test_helpers_fixture.h"

#include "platform/net/ImageLoader.h"
#include "platform/ui/Font.h"
#include "platform/ui/Snapshot.h"
#include "session/ToolUtils.h"
#include "shell/ClearButton.h"
#include "shell/ColorButton.h"
#include "shell/ComButtom.h"
#include "shell/EGOKit.h"
#include "shell/HeadView.h"
#include "shell/KMLabel894000_2.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMTableView.h"
#include "shell/KMlabel.h"
#include "shell/UpDownView.h"

#include <functional>

namespace {

// Scans every row and column of the image and counts the pixels that match returns true for. An
// empty image gives 0.
int countPixels(const QImage& image, const std::function<bool(const QColor&)>& match) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y))) ++n;
  return n;
}

// A pixel counts only if its alpha is above 200 and each RGB channel is within tolerance of want.
// This excludes faint anti-aliased edges. Example: (220, 30, 30) is near red at the default 40,
// since the channel differences are 35, 30 and 30.
bool near(const QColor& c, const QColor& want, int tolerance = 40) {
  return c.alpha() > 200 && std::abs(c.red() - want.red()) <= tolerance &&
         std::abs(c.green() - want.green()) <= tolerance && std::abs(c.blue() - want.blue()) <= tolerance;
}

}  // namespace

// ---- Outlined labels ----

class OutlinedLabelTest : public ShellTest {};

// When yanling is true, the house font is chosen whatever boldSize says. Otherwise boldSize true
// picks the system font and false picks Helvetica Bold.
TEST_F(OutlinedLabelTest, FontChoiceFollowsTheTwoFlags) {
  const struct {
    bool yanling;
    bool boldSize;
    QFont expected;
  } cases[] = {
      {true, false, ui::Font::house(20)},
      {true, true, ui::Font::house(20)},
      {false, true, ui::Font::system(20)},
      {false, false, ui::Font::helveticaBold(20)},
  };
  for (const auto& c : cases) {
    auto label = KMlabel::initWithFrame(QRectF(0, 0, 100, 30), Qt::white, 20, c.yanling, false, c.boldSize, 1, "字");
    EXPECT_EQ(label->font(), c.expected) << "yanling " << c.yanling << " boldSize " << c.boldSize;
  }
  // With the fifth argument true and 2 as the argument after boldSize, the label gets a non-bold
  // font, right alignment and a 1-point red border.
  auto plain = KMlabel::initWithFrame(QRectF(0, 0, 100, 30), Qt::white, 20, false, true, true, 2, "字");
  EXPECT_FALSE(plain->font().bold());
  EXPECT_EQ(plain->textAlignment(), ui::TextAlignment::Right);
  EXPECT_EQ(plain->borderWidth(), 1);
  EXPECT_EQ(plain->borderColor(), QColor(Qt::red));
}

// The default stroke is black. After changeMiaobianColor, no near-black pixel is left, so the new
// colour replaces the whole outline. Near-white pixels remain, which shows the fill is drawn over
// the stroke.
TEST_F(OutlinedLabelTest, OutlineIsBlackUntilAColourIsGivenAndTheFillLiesOnTop) {
  auto label = KMlabel::initWithFrame(QRectF(0, 0, 120, 60), Qt::white, 44, true, false, false, 1, "田田");
  label->setFontFloat(6);
  EXPECT_EQ(label->strokeColor(), QColor(Qt::black));
  QImage black = ui::snapshot(*label);
  EXPECT_GT(countPixels(black, [](const QColor& c) { return near(c, Qt::black); }), 30);
  EXPECT_GT(countPixels(black, [](const QColor& c) { return near(c, Qt::white); }), 30);

  label->changeMiaobianColor(QColor(255, 0, 0));
  QImage red = ui::snapshot(*label);
  EXPECT_GT(countPixels(red, [](const QColor& c) { return near(c, Qt::red); }), 30);
  EXPECT_EQ(countPixels(red, [](const QColor& c) { return near(c, Qt::black); }), 0);
  EXPECT_GT(countPixels(red, [](const QColor& c) { return near(c, Qt::white); }), 30);
}

// Both fixed-outline classes receive the same font, white fill and text through the ui::Label
// base. Their strokes are then matched at a tighter tolerance of 20.
TEST_F(OutlinedLabelTest, FixedOutlineLabelsStrokeInTheirOwnColour) {
  auto gold = KMLabelb67f2d::create(QRectF(0, 0, 120, 60));
  auto brown = KMLabel894000_2::create(QRectF(0, 0, 120, 60));
  for (ui::Label* label : {static_cast<ui::Label*>(gold.get()), static_cast<ui::Label*>(brown.get())}) {
    label->setFont(ui::Font::house(44));
    label->setTextColor(Qt::white);
    label->setText("田田");
  }
  EXPECT_GT(countPixels(ui::snapshot(*gold), [](const QColor& c) { return near(c, QColor(182, 127, 45), 20); }), 10);
  EXPECT_GT(countPixels(ui::snapshot(*brown), [](const QColor& c) { return near(c, QColor(137, 64, 0), 20); }), 10);
}

// ---- Buttons ----

class ButtonWidgetTest : public ShellTest {};

// The caption covers the button's own bounds minus 2 points at the bottom, so a 120×40 button gets
// a caption of 0, 0, 120, 38. It uses a stroke width of 2 in the given outline colour.
TEST_F(ButtonWidgetTest, CaptionFillsTheButtonButItsBottomTwoPoints) {
  auto button = ComButtom::initWithFrame(QRectF(10, 10, 120, 40), "select_grade_leftbt", "select_grade_leftbt_c",
                                         QString(), "kit_click_1", "确定", 16, true, false, Qt::white,
                                         QColor(137, 64, 0));
  ASSERT_TRUE(button->kmlabel());
  EXPECT_TRUE(sameRect(button->kmlabel()->frame(), QRectF(0, 0, 120, 38)));
  EXPECT_EQ(button->kmlabel()->text(), "确定");
  EXPECT_EQ(button->kmlabel()->fontFloat(), 2);
  EXPECT_EQ(button->kmlabel()->strokeColor(), QColor(137, 64, 0));
  EXPECT_EQ(button->kmlabel()->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(button->kmlabel()->font(), ui::Font::house(16));
  EXPECT_EQ(button->image(ui::ControlState::Normal).name(), "select_grade_leftbt");
  EXPECT_EQ(button->image(ui::ControlState::Highlighted).name(), "select_grade_leftbt_c");
  EXPECT_TRUE(button->backgroundImage(ui::ControlState::Normal).isNull());
  EXPECT_EQ(button->backgroundImage(ui::ControlState::Highlighted).name(), "kit_click_1");

  button->changeMiaobianColor(QColor(14, 43, 46));
  EXPECT_EQ(button->kmlabel()->strokeColor(), QColor(14, 43, 46));

  // An empty caption text gives a button with no kmlabel at all.
  auto bare = ComButtom::initWithFrame(QRectF(0, 0, 50, 50), "lv_bg", QString(), QString(), QString(), QString(), 12,
                                       false, false, Qt::white, QColor());
  EXPECT_EQ(bare->kmlabel(), nullptr);
  bare->changeMiaobianColor(Qt::red);  // nothing to change, nothing breaks
}

// Types 0–3 pick the gradient's direction. The first colour is sampled at the start edge or corner
// and the second at the opposite one. Pixels 99 and 39 are the last column and row of a 100×40
// image.
TEST_F(ButtonWidgetTest, GradientRunsInItsDirectionCornerToCorner) {
  const QColor red(255, 0, 0), blue(0, 0, 255);
  const struct {
    int type;
    QPoint redAt, blueAt;
  } cases[] = {
      {0, {50, 0}, {50, 39}},   // top to bottom
      {1, {0, 20}, {99, 20}},   // left to right
      {2, {0, 0}, {99, 39}},    // top-left to bottom-right
      {3, {99, 0}, {0, 39}},    // top-right to bottom-left
  };
  for (const auto& c : cases) {
    auto button = ColorButton::initWithFrame(QRectF(0, 0, 100, 40), {red, blue}, c.type);
    const ui::Image image = button->currentBackgroundImage();
    ASSERT_FALSE(image.isNull());
    const QImage& px = image.pixels();
    EXPECT_TRUE(near(px.pixelColor(c.redAt), red, 30)) << "type " << c.type;
    EXPECT_TRUE(near(px.pixelColor(c.blueAt), blue, 30)) << "type " << c.type;
    EXPECT_FALSE(button->adjustsImageWhenHighlighted());
  }
}

// With an offset of 100 on a 200-wide button, the image's centre lands at x 150, within half a
// point.
TEST_F(ButtonWidgetTest, ClearButtonShiftsItsImageRight) {
  auto button = ClearButton::initWithFrame(QRectF(0, 0, 200, 40), "arrow_right", "arrow_right_click", 100, true);
  EXPECT_NEAR(button->imageRect().center().x(), 150, 0.5);
  EXPECT_EQ(button->image(ui::ControlState::Highlighted).name(), "arrow_right_click");
  EXPECT_EQ(button->borderWidth(), 0.5);
}

// Hit tests use the button's own coordinates. Margins of 10 on every side grow the 40×40 bounds to
// (−10, −10, 60, 60), so (49, 49) and (−5, 20) hit while (−11, 20) lies just outside.
TEST_F(ButtonWidgetTest, FactorySetsEachStateAndTheHitAreaExtends) {
  auto button = EGOKit::initWithFrame(QRectF(100, 100, 40, 40), 14, "开", Qt::white, "关", Qt::red, QString(),
                                      QColor(), "back", "back_click", QString());
  EXPECT_EQ(button->title(ui::ControlState::Normal), "开");
  EXPECT_EQ(button->title(ui::ControlState::Selected), "关");
  EXPECT_EQ(button->titleColor(ui::ControlState::Selected), QColor(Qt::red));
  EXPECT_EQ(button->backgroundImage(ui::ControlState::Selected).name(), "back_click");
  EXPECT_EQ(ui::Font::pointSize(button->titleFont()), 14);

  // Without margins: the plain test; with them: 10 points all round.
  EXPECT_EQ(button->hitTest(QPointF(-5, 20)), nullptr);
  EXPECT_EQ(button->hitTest(QPointF(20, 20)), button);
  EGOKit::setEnlargeEdgeWithTop(*button, 10, 10, 10, 10);
  EXPECT_EQ(EGOKit::enlargedRect(*button), QRectF(-10, -10, 60, 60));
  EXPECT_EQ(button->hitTest(QPointF(-5, 20)), button);
  EXPECT_EQ(button->hitTest(QPointF(49, 49)), button);
  EXPECT_EQ(button->hitTest(QPointF(-11, 20)), nullptr);

  // The rounded corners are also clipped, and the border takes the given colour.
  EGOKit::buttonWithCornerRadius(*button, 8, 1, QColor(248, 183, 74));
  EXPECT_EQ(button->cornerRadius(), 8);
  EXPECT_TRUE(button->clipsToBounds());
  EXPECT_EQ(button->borderColor(), QColor(248, 183, 74));
}

// The preset table is fully transparent, with no scroll indicators, no separators and no bounce.
TEST_F(ButtonWidgetTest, PresetTableHasNoIndicatorsSeparatorsOrBounce) {
  auto table = KMTableView::initWithFrame(QRectF(0, 0, 300, 400));
  EXPECT_FALSE(table->showsVerticalScrollIndicator());
  EXPECT_FALSE(table->showsHorizontalScrollIndicator());
  EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::None);
  EXPECT_FALSE(table->bounces());
  EXPECT_EQ(table->backgroundColor().alpha(), 0);
}

// ---- Head view ----

class HeadViewTest : public ShellTest {};

// In a 150-wide head, the round avatar is inset d(16) on each side. The three-character caption
// becomes a d(64)-wide badge at the avatar's bottom-right corner. The five-character caption
// becomes d(120) wide and is centred across the head, at the same height.
TEST_F(HeadViewTest, ShortCaptionIsABadgeLongCaptionSitsCentred) {
  auto shortOne = HeadView::initWithFrame(QRectF(0, 0, 150, 170), 12, Qt::red, Qt::blue, "三年级");
  const QRectF a = shortOne->headImageView()->frame();
  EXPECT_TRUE(sameRect(a, QRectF(d(16), d(16), 150 - d(32), 150 - d(32))));
  EXPECT_EQ(shortOne->headImageView()->cornerRadius(), a.width() / 2);
  EXPECT_TRUE(
      sameRect(shortOne->belowButton()->frame(), QRectF(a.right() - d(50), a.bottom() - d(24), d(64), d(30))));

  auto longOne = HeadView::initWithFrame(QRectF(0, 0, 150, 170), 12, Qt::red, Qt::blue, "初中一年级");
  EXPECT_TRUE(
      sameRect(longOne->belowButton()->frame(), QRectF((150 - d(120)) / 2, a.bottom() - d(24), d(120), d(30))));

  // The colour arguments are not used: white on brown, a 1-point stroke.
  auto caption = longOne->belowButton()->kmlabel();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->textColor(), QColor(Qt::white));
  EXPECT_EQ(caption->strokeColor(), QColor(137, 64, 0));
  EXPECT_EQ(caption->fontFloat(), 1);
  EXPECT_EQ(caption->font(), ui::Font::helveticaBold(12));
  EXPECT_EQ(longOne->belowButton()->image(ui::ControlState::Normal).name(), "lv_bg");
  // The VIP image is loaded but starts invisible.
  EXPECT_EQ(longOne->vipImageView()->alpha(), 0);
  EXPECT_EQ(longOne->vipImageView()->imageName(), "head_vip");
}

// A gender of "0" or 0 gives the male picture, "1" the female one and "2" dandan_icon. A missing
// gender falls back to male.
TEST_F(HeadViewTest, AvatarByGenderOrFromTheImageHost) {
  const struct {
    platform::Value gender;
    const char* image;
  } cases[] = {{"0", "male_icon"}, {0, "male_icon"}, {"1", "female_icon"}, {"2", "dandan_icon"}, {platform::Value(), "male_icon"}};
  for (const auto& c : cases) {
    user().setGender(c.gender);
    auto head = HeadView::initWithFrame(QRectF(0, 0, 150, 170), 12, Qt::white, Qt::white, "一年级");
    EXPECT_EQ(head->headImageView()->imageName(), c.image);
  }

  // A stored avatar path is joined to the image server address. After runPending, a GET for that
  // path has been sent.
  net::ImageLoader::shared().reset();
  user().setAvatar("avatars/7.png");
  auto head = HeadView::initWithFrame(QRectF(0, 0, 150, 170), 12, Qt::white, Qt::white, "一年级");
  EXPECT_EQ(head->headImageView()->imageUrl(), ToolUtils::imageServerAddress() + "avatars/7.png");
  screen().runPending();
  EXPECT_NE(screen().http().find("GET", "avatars/7.png"), nullptr);
}

// The view starts at (10, 20) with zero size and grows to hold its one caption. The caption sits
// d(3) in from that origin and is at most d(60) wide. The expected size adds the caption's
// absolute x and y twice. The caption is a plain subview, so kmlabel() stays null.
TEST_F(HeadViewTest, UpDownViewEnclosesItsCaption) {
  auto view = UpDownView::initWithFrame(QRectF(10, 20, 0, 0), "满分", "lv_bg", Qt::white, QColor(137, 64, 0), 14, 2,
                                        true, false);
  auto captions = view->subviewsOfType<KMlabel>();
  ASSERT_EQ(captions.size(), 1u);
  const QRectF c = captions.front()->frame();
  EXPECT_NEAR(c.x(), 10 + d(3), 0.01);
  EXPECT_NEAR(c.y(), 20 + d(3), 0.01);
  EXPECT_LE(c.width(), d(60) + 0.01);
  EXPECT_TRUE(sameRect(view->frame(), QRectF(10, 20, 2 * c.x() + c.width(), 2 * c.y() + c.height())));
  EXPECT_EQ(view->imageName(), "lv_bg");
  EXPECT_EQ(view->kmlabel(), nullptr);
}
