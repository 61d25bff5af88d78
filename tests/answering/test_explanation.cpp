// The explanation pages of the study figures: the framed panel, the title
// picture of the figure and its sections in order.
#include "AnsweringTest.h"

#include "platform/ui/ImageView.h"
#include "shell/KMlabel.h"
#include "study/ShuoMingViewController.h"
#include "platform/ui/Window.h"

using namespace answering_test;

namespace {

class Explanation : public AnsweringTest {
 protected:
  // Set by open() and kept so that BackReturnsAtOnce can count the controllers left on the stack
  // after the back tap.
  std::shared_ptr<ui::NavigationController> nav;
  // Builds a fresh stack with StudyRoot at the bottom, pushes the explanation page without
  // animation and runs pending work so callers inspect a page that has already been set up.
  std::shared_ptr<ShuoMingViewController> open(const QString& type) {
    nav = screen().showInNavigation(std::make_shared<StudyRoot>());
    auto page = std::make_shared<ShuoMingViewController>();
    // A null type skips setType, so the page keeps its default; AnUnknownTypeShowsTheEmptyPanel
    // relies on this for QString().
    if (!type.isNull()) page->setType(type);
    nav->pushViewController(page, false);
    screen().runPending();
    return page;
  }
  static QStringList titles(const ShuoMingViewController& page) {
    QStringList out;
    // Only KMlabel children of the panel are collected, in subview order, so the list gives the
    // section titles top to bottom.
    for (const auto& l : page.bgButton()->subviewsOfType<KMlabel>()) out << l->text();
    return out;
  }
};

TEST_F(Explanation, EachFigureHasItsTitlePictureAndSections) {
  const std::tuple<QString, QString, QStringList> cases[] = {
      {"1", "shuoming_jinbi", {"金币用途", "金币获取"}},
      {"2", "shuoming_lv", {"学分说明", "等级说明"}},
      {"3", "shuoming_meili", {"魅力说明"}},
      {"4", "shuoming_tili", {"体力上限", "体力获取", "体力消耗"}},
      {"5", "shuoming_huoyudu", {"活跃度说明"}},
      {"6", "shuoming_zhunquelv", {"准确率说明"}},
  };
  // Each case opens its own new stack, so pages from earlier cases do not stay on screen.
  for (const auto& [type, picture, sections] : cases) {
    auto page = open(type);
    EXPECT_EQ(page->titleButton()->currentBackgroundImageName(), picture) << type.toStdString();
    EXPECT_EQ(titles(*page), sections) << type.toStdString();
    EXPECT_FALSE(screen().snapshot("explanation-" + type).isEmpty());
  }
}

TEST_F(Explanation, OnAPhoneOfThreeHundredSeventyFivePointsEverySizeIsHalved) {
  auto page = open("4");
  // The panel is 352 wide and centred, so its x is (375 - 352) / 2 = 11.5.
  EXPECT_TRUE(sameRect(page->bgButton()->frame(), QRectF((375 - 352) / 2.0, 95, 352, 545)));
  // The title picture is 149.5 wide and centred, so its x is (375 - 149.5) / 2 = 112.75; at y 73
  // it overlaps the panel's top at 95.
  EXPECT_TRUE(sameRect(page->titleButton()->frame(), QRectF((375 - 149.5) / 2, 73, 149.5, 41)));
  // The title picture lies above the panel.
  auto& subviews = page->view()->subviews();
  // A later position in subviews means the view is drawn above the earlier ones, so the title's
  // index must exceed the panel's.
  EXPECT_GT(std::find(subviews.begin(), subviews.end(), page->titleButton()),
            std::find(subviews.begin(), subviews.end(), page->bgButton()));
  // Stamina: three sections top to bottom, each icon 8 points in from x 25,
  // at its place of the design or lower when the text above needs the room.
  auto icons = page->bgButton()->subviewsOfType<ui::ImageView>();
  ASSERT_EQ(icons.size(), 3u);
  // Labels alternate per section: the title at 2i and its text at 2i+1, which gives six for three
  // sections.
  auto labels = page->bgButton()->subviewsOfType<ui::Label>();
  ASSERT_EQ(labels.size(), 6u);
  // Lowest allowed tops and heights; the real values may be larger when earlier text pushes
  // sections down.
  const qreal tops[3] = {50, 150, 398};
  const qreal textHeights[3] = {60, 200, 60};
  for (int i = 0; i < 3; ++i) {
    const auto& icon = icons[std::size_t(i)];
    EXPECT_EQ(icon->imageName(), "shuoming_tililogo");
    EXPECT_NEAR(icon->frame().x(), 25 - 8, 0.01);
    EXPECT_NEAR(icon->frame().width(), 47.5, 0.01);
    EXPECT_NEAR(icon->frame().height(), 43, 0.01);
    EXPECT_GE(icon->frame().y(), tops[i] - 0.01) << i;
    // An icon from the second one on must start no higher than the bottom of the previous
    // section's text, labels[2i-1].
    if (i > 0) EXPECT_GE(icon->frame().y(), labels[std::size_t(2 * i - 1)]->frame().bottom() - 0.01) << i;
    auto title = std::dynamic_pointer_cast<KMlabel>(labels[std::size_t(2 * i)]);
    ASSERT_TRUE(title);
    // The title starts at the icon's right edge (17 + 47.5 = 64.5 for the first) and is 352 - 50 -
    // 47.5 = 254.5 wide.
    EXPECT_TRUE(sameRect(title->frame(), QRectF(icon->frame().right(), icon->frame().y(), 352 - 50 - 47.5, 43)));
    EXPECT_EQ(title->textColor(), QColor(254, 53, 52));
    EXPECT_EQ(title->strokeColor(), QColor(Qt::white));
    const auto& text = labels[std::size_t(2 * i + 1)];
    EXPECT_NEAR(text->frame().x(), 25, 0.01);
    EXPECT_NEAR(text->frame().y(), title->frame().bottom(), 0.01);
    EXPECT_NEAR(text->frame().width(), 352 - 50, 0.01);
    EXPECT_GE(text->frame().height(), textHeights[i] - 0.01);
    // Never cut: the whole text fits its label.
    EXPECT_LE(text->sizeThatFits(QSizeF(text->frame().width(), 99999)).height(), text->frame().height() + 0.01) << i;
    EXPECT_EQ(text->textColor(), QColor(137, 64, 0));
    EXPECT_EQ(text->numberOfLines(), 0);
    ASSERT_TRUE(text->attributedText());
    EXPECT_EQ(text->attributedText()->attributesAt(0).lineSpacing, 6.0);
  }
  // Nothing pushes the first section down, so its icon sits exactly at the design place: x 25 - 8
  // = 17, y 50.
  EXPECT_TRUE(sameRect(icons[0]->frame(), QRectF(17, 50, 47.5, 43)));
  EXPECT_EQ(labels[3]->text(),
            "1.等级上升一级赠送10点体力\n2.体力低于体力上限时，每10分钟恢复1点体力\n3.每天赠送2次体力，周一至周五每次10点，"
            "周末每次20点\n午间12:00-14:00可领取\n晚间21:00-24:00可领取");
  EXPECT_EQ(labels[5]->text(), "做一组练习消耗10点体力");
}

TEST_F(Explanation, PagesWithoutAnIconPutTheTitleAtTheLeft) {
  auto page = open("5");
  EXPECT_TRUE(page->bgButton()->subviewsOfType<ui::ImageView>().empty());
  auto title = page->bgButton()->subviewsOfType<KMlabel>().front();
  // With no icon the title starts at the text's x of 25 and is 352 - 75 = 277 wide.
  EXPECT_TRUE(sameRect(title->frame(), QRectF(25, 50, 352 - 75, 25)));
}

// Rows of the window where the label draws: those that change when its
// text is taken away.
std::pair<int, int> drawnRows(ScreenDriver& driver, ui::Label& label) {
  auto grab = [&driver] { return driver.windowPixels(1.0); };
  const QImage with = grab();
  const QString text = label.text();
  const auto attributed = label.attributedText();
  // Clearing the text leaves the rest of the window unchanged, so the rows that differ are the
  // ones this label draws.
  label.setText(QString());
  const QImage without = grab();
  // The attributed text is put back when there was one, which keeps its attributes such as line
  // spacing; otherwise the plain text is restored.
  if (attributed) label.setAttributedText(*attributed);
  else label.setText(text);
  int first = -1, last = -1;
  // Rows are scanned top down; one differing pixel is enough to mark a row, hence the break.
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  // Gives {-1, -1} when the label drew nothing, which the caller rejects with ASSERT_GE.
  return {first, last};
}

TEST_F(Explanation, TheActivityAndAccuracyTitlesDoNotTouchTheirText) {
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    for (const char* figure : {"5", "6"}) {
      const QString type = figure;
      SCOPED_TRACE(QStringLiteral("%1 points, page %2").arg(size.width()).arg(type).toStdString());
      platform::Settings::current().screen = size;
      // The new screen size applies only after a restart; the screenWidth check confirms it took
      // effect.
      screen().restart();
      auto page = open(type);
      ASSERT_EQ(ui::screenWidth(), size.width());
      auto labels = page->bgButton()->subviewsOfType<ui::Label>();
      ASSERT_EQ(labels.size(), 2u);
      // Both labels are measured in the same window state, since each one's text is restored
      // before the next grab.
      const auto title = drawnRows(screen(), *labels[0]);
      const auto text = drawnRows(screen(), *labels[1]);
      ASSERT_GE(title.first, 0);
      ASSERT_GE(text.first, 0);
      // A clear gap (three rows or more) between the title's outline and
      // the text.
      EXPECT_GE(text.first - title.second - 1, 3) << "title rows " << title.first << "-" << title.second << ", text rows "
                                              << text.first << "-" << text.second;
      // The text shows whole.
      EXPECT_LE(labels[1]->sizeThatFits(QSizeF(labels[1]->diy_width(), 99999)).height(), labels[1]->diy_height() + 0.01);
      // A snapshot is taken only for page 5, once for each of the three widths.
      if (type == "5") screen().snapshot(QStringLiteral("explanation-5-%1").arg(size.width()));
    }
  }
}

TEST_F(Explanation, AnUnknownTypeShowsTheEmptyPanel) {
  // A null string, an unknown number and an empty string all take the unknown path.
  for (const QString type : {QString(), QString("7"), QString("")}) {
    auto page = open(type);
    EXPECT_TRUE(page->bgButton()->subviews().empty());
    EXPECT_TRUE(page->titleButton()->currentBackgroundImageName().isEmpty());
    EXPECT_FALSE(page->leftButton()->isHidden());
  }
}

TEST_F(Explanation, BackReturnsAtOnce) {
  auto page = open("2");
  ASSERT_TRUE(screen().tap(page->leftButton()));
  screen().runPending();
  EXPECT_TRUE(screen().topAs<StudyRoot>());
  // One runPending after the tap is enough for the stack to shrink back to StudyRoot alone.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
