// The explanation page: three chained sections in a scroll view, or an HTML
// text in a web view sized to its content.
#include "test_helpers_fixture.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebEngineTest.h"
#include "shell/ExplainViewController.h"

namespace {
class ExplainRoot : public ui::ViewController {};
}  // namespace

class ExplainTest : public ShellTest {
 protected:
  // Every page the tests build gets the same title image, name and size, so each test sets only
  // the texts and names it checks.
  std::shared_ptr<ExplainViewController> make() {
    auto page = std::make_shared<ExplainViewController>();
    page->setTitleImageName("duihuantitle");
    page->setTitleImageW(d(304));
    page->setTitleImageH(d(84));
    return page;
  }
  // The scroll view's labels, top to bottom.
  static std::vector<std::shared_ptr<ui::Label>> rows(ExplainViewController& page) {
    // Only labels come back, so logo image views are left out, and the order follows the scroll
    // view's subviews.
    return page.scrollView()->subviewsOfType<ui::Label>();
  }
};

TEST_F(ExplainTest, ThreeSectionsFollowEachOtherDownTheScrollView) {
  auto page = make();
  page->setTitle1("兑换规则");
  page->setContent1("\n1. 金币可兑换礼品。\n2. 每人每天限兑一次。");
  page->setTitle2("注意事项");
  page->setContent2("\n礼品兑换后七个工作日内发出。");
  page->setTitle3("客服");
  page->setContent3("\n有问题请联系客服。\n工作时间九点到十八点。");
  screen().show(page);

  auto labels = rows(*page);
  ASSERT_EQ(labels.size(), 6u);
  const QStringList texts = {"兑换规则", page->content1(), "注意事项", page->content2(), "客服", page->content3()};
  // Row tops chain. The first row starts at d(20), and each later row starts exactly at the
  // previous row's bottom with no gap; the loop checks this for all six labels.
  qreal y = d(20);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i]->text(), texts[int(i)]);
    EXPECT_NEAR(labels[i]->frame().y(), y, 0.01) << "row " << i;
    EXPECT_GT(labels[i]->frame().height(), 0) << "row " << i;
    y = labels[i]->frame().bottom();
  }
  // Titles are outlined in white, texts are brown, wrapping, with line spacing.
  auto title = std::dynamic_pointer_cast<KMlabel>(labels[0]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->strokeColor(), QColor(Qt::white));
  EXPECT_EQ(title->textColor(), QColor(254, 53, 52));
  EXPECT_NEAR(title->frame().x(), d(40), 0.01);
  EXPECT_EQ(labels[1]->textColor(), QColor(137, 64, 0));
  EXPECT_EQ(labels[1]->numberOfLines(), 0);
  ASSERT_TRUE(labels[1]->attributedText());
  EXPECT_EQ(labels[1]->attributedText()->attributesAt(0).lineSpacing, 6.0);
  // The third text has two lines after its leading newline and the second text has one, so the
  // last label must come out taller than the fourth.
  EXPECT_GT(labels[5]->frame().height(), labels[3]->frame().height());

  // The content ends at the last label's bottom, so scrolling reaches the third section's text and
  // no further.
  EXPECT_NEAR(page->scrollView()->contentSize().height(), labels[5]->frame().bottom(), 0.01);
  // The scroll view starts d(40) down and is d(80) shorter than d(1100), which leaves a band of
  // d(40) at the top and another at the bottom.
  EXPECT_TRUE(sameRect(page->scrollView()->frame(), QRectF(0, d(40), d(704), d(1100) - d(80))));
  EXPECT_EQ(page->webView(), nullptr);
  EXPECT_FALSE(screen().snapshot("shell-explain-three-sections").isEmpty());
}

// A section is laid out only when the text of the section before it is set. Here content1 is
// empty, so section 2 is skipped even though it has a title and a text. A missing title alone does
// not break the chain, as the second page shows.
TEST_F(ExplainTest, ASectionShowsOnlyAfterTheTextBeforeIt) {
  auto page = make();
  page->setTitle1("规则");
  page->setTitle2("说明");
  page->setContent2("不会显示");
  screen().show(page);
  auto labels = rows(*page);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text(), "规则");

  auto headless = make();
  headless->setContent1("只有正文");
  headless->setTitle2("第二节");
  headless->setContent2("第二节正文");
  screen().show(headless);
  auto shown = rows(*headless);
  ASSERT_EQ(shown.size(), 3u);
  // With no first title, the first text takes the top row at d(20).
  EXPECT_NEAR(shown[0]->frame().y(), d(20), 0.01);
}

TEST_F(ExplainTest, LogoSitsLeftOfItsTitleCentredOnTheRow) {
  auto page = make();
  page->setLogoName1("jinbilogo");
  page->setTitle1("金币");
  page->setContent1("说明");
  screen().show(page);
  auto logos = page->scrollView()->subviewsOfType<ui::ImageView>();
  ASSERT_EQ(logos.size(), 1u);
  const qreal rowY = d(20);
  // The logo is d(96) high against a title row of d(50), so it is lifted by half of the
  // difference. That puts its centre on the row's centre, as the next check confirms.
  EXPECT_TRUE(sameRect(logos[0]->frame(), QRectF(d(32), rowY - (d(96) - d(50)) / 2, d(105), d(96))));
  EXPECT_NEAR(logos[0]->frame().center().y(), rowY + d(50) / 2, 0.01);
  auto title = rows(*page).front();
  // The title starts at d(120), to the right of the logo, and is d(240) narrower than the page
  // width.
  EXPECT_TRUE(sameRect(title->frame(), QRectF(d(120), rowY, d(704) - d(240), d(50))));
}

TEST_F(ExplainTest, HtmlTextReplacesTheSectionsAndGrowsToItsContent) {
  auto page = make();
  QString html;
  for (int i = 0; i < 40; ++i) html += QStringLiteral("<p>第%1条：打赏的金币归对方所有。</p>").arg(i + 1);
  // Setting the HTML string switches the page to a web view. The content1 set afterwards is
  // ignored, and no scroll view is made.
  page->setUrlString(html);
  page->setContent1("不会显示");
  screen().show(page);
  auto web = page->webView();
  ASSERT_TRUE(web);
  EXPECT_EQ(page->scrollView(), nullptr);
  // The page wraps the given HTML in a body that centres the text and colours it, so the check
  // compares against the wrapped string.
  EXPECT_EQ(web->html(), "<html><body style=\"text-align:center;color:#a86d28;\">" + html + "</body></html>");

  // The web view is sized from its laid-out content, so time has to pass before it is visible and
  // has its final frame.
  screen().advance(0.1);
  EXPECT_FALSE(web->isHidden());
  const qreal height = ui::WebEngineTest::measureHeight(web->html(), d(704));
  EXPECT_TRUE(sameRect(web->frame(), QRectF(0, d(40), d(704), height)));
  // Forty paragraphs make the web view reach below the background button it sits in, so its height
  // follows the content, not its container.
  EXPECT_GT(web->frame().bottom(), page->bgButton()->frame().height());
  EXPECT_EQ(web->superview(), page->bgButton());
}

TEST_F(ExplainTest, EmptyHtmlTextStillChoosesTheWebView) {
  auto page = make();
  // An empty string still counts as set, so the web view branch is taken even with nothing to
  // show.
  page->setUrlString("");
  screen().show(page);
  EXPECT_TRUE(page->webView());
  EXPECT_EQ(page->scrollView(), nullptr);
}

TEST_F(ExplainTest, BackButtonPopsThePage) {
  auto nav = screen().showInNavigation(std::make_shared<ExplainRoot>());
  auto page = make();
  page->setContent1("说明");
  nav->pushViewController(page, true);
  screen().settle();
  // Pushed onto a navigation stack, the page shows its back button and leaves its title label
  // empty.
  EXPECT_FALSE(page->leftButton()->isHidden());
  EXPECT_TRUE(page->titleLab()->text().isEmpty());
  ASSERT_TRUE(screen().tap(page->leftButton()));
  screen().settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}
