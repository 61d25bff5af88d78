// The base screens: the custom navigation bar, the tab bar hidden while a
// base page shows, the framed panels and the table and web pages.
#include "test_helpers_fixture.h"

#include "platform/ui/NavigationController.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/BaseTableViewController.h"
#include "shell/BaseViewController.h"
#include "shell/BaseWebViewController.h"
#include "shell/CommonViewController.h"

namespace {
// A root that is not a base page, so the tab bar shows until a base page is pushed over it.
class PlainRoot : public ui::ViewController {};
}  // namespace

class BaseScreenTest : public ShellTest {};

// The bar starts at y 13 and is 64 high, and the title spans 80 to 295, which is 375 less 80 on
// each side, so it is centred. Both bar buttons exist but start hidden.
TEST_F(BaseScreenTest, NavigationBarTitleAndHiddenButtons) {
  auto page = std::make_shared<BaseViewController>();
  page->setTitleString("设置");
  screen().show(page);

  EXPECT_TRUE(sameRect(page->navigationBarView()->frame(), QRectF(0, 13, 375, 64)));
  EXPECT_EQ(page->navigationBarView()->backgroundColor(), QColor(41, 92, 93));
  EXPECT_EQ(page->view()->backgroundColor(), QColor(41, 92, 93));
  EXPECT_TRUE(sameRect(page->titleLab()->frame(), QRectF(80, 0, 215, 64)));
  EXPECT_EQ(page->titleLab()->text(), "设置");
  EXPECT_EQ(page->titleLab()->strokeColor(), QColor(14, 43, 46));
  EXPECT_EQ(page->titleLab()->fontFloat(), 2);

  EXPECT_TRUE(page->leftButton()->isHidden());
  EXPECT_TRUE(sameRect(page->leftButton()->frame(), QRectF(13, 18, d(76), d(76))));
  EXPECT_EQ(page->leftButton()->currentBackgroundImageName(), "back");
  EXPECT_EQ(page->leftButton()->backgroundImage(ui::ControlState::Highlighted).name(), "back_click");
  EXPECT_TRUE(page->rightButton()->isHidden());
  EXPECT_TRUE(sameRect(page->rightButton()->frame(), QRectF(321, 17, 44, 34)));
  EXPECT_EQ(page->rightButton()->titleColor(ui::ControlState::Normal), QColor(243, 100, 83));

  // The title is read once, when the view loads.
  page->setTitleString("别的标题");
  EXPECT_EQ(page->titleLab()->text(), "设置");
}

// The recording host stands in as the current tab host and keeps the last hidden state it was
// asked for. settle() lets each animated push or pop finish before the state is read.
TEST_F(BaseScreenTest, TabBarHiddenWhileABasePageShowsAndBackAfterItsPop) {
  auto host = std::make_shared<RecordingTabHost>();
  KMTabBarHost::setCurrent(host);
  auto nav = screen().showInNavigation(std::make_shared<PlainRoot>());
  EXPECT_FALSE(host->barHidden);

  auto first = std::make_shared<BaseViewController>();
  nav->pushViewController(first, true);
  screen().settle();
  // A base page also turns off the navigation's swipe-back gesture.
  EXPECT_TRUE(host->barHidden);
  EXPECT_FALSE(nav->isInteractivePopGestureEnabled());

  // One base page over another: the bar stays hidden.
  auto second = std::make_shared<BaseViewController>();
  nav->pushViewController(second, true);
  screen().settle();
  EXPECT_TRUE(host->barHidden);

  // After the first pop a base page still shows, so the bar stays hidden; only the pop back to
  // PlainRoot shows it again.
  nav->popViewControllerAnimated(true);
  screen().settle();
  EXPECT_TRUE(host->barHidden);
  nav->popViewControllerAnimated(true);
  screen().settle();
  EXPECT_FALSE(host->barHidden);
}

// The panel is d(704) wide, centred, and starts at d(130)+20. The title image is centred on that
// top edge, so half of it lies above the panel.
TEST_F(BaseScreenTest, TitleImageStraddlesThePanelsTopEdge) {
  auto page = std::make_shared<BaseBgViewViewController>();
  page->setTitleImageName("duihuantitle");
  page->setTitleImageW(d(363));
  page->setTitleImageH(d(98));
  screen().show(page);

  const QRectF panel = page->bgButton()->frame();
  EXPECT_TRUE(sameRect(panel, QRectF((375 - d(704)) / 2, d(130) + 20, d(704), d(1100))));
  EXPECT_EQ(page->bgButton()->currentBackgroundImage().capInsets(), ui::EdgeInsets(25, 10, 25, 10));
  EXPECT_FALSE(page->bgButton()->adjustsImageWhenHighlighted());

  std::shared_ptr<ui::Button> title;
  for (const auto& b : page->view()->subviewsOfType<ui::Button>())
    if (b->currentBackgroundImageName() == "duihuantitle") title = b;
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->frame().center().y(), d(130) + 20, 0.01);
  EXPECT_NEAR(title->frame().center().x(), 187.5, 0.01);
  // As the last subview, the title is drawn above the panel it overlaps.
  EXPECT_TRUE(page->view()->subviews().back() == title);
}

// Each showBlackView() call adds another overlay, and blackView() names only the newest, so
// removing it leaves the earlier one in place.
TEST_F(BaseScreenTest, EachBlackViewIsANewOverlay) {
  auto page = std::make_shared<BaseBgViewViewController>();
  screen().show(page);
  const auto before = page->view()->subviews().size();
  page->showBlackView();
  auto first = page->blackView();
  page->showBlackView();
  auto second = page->blackView();
  EXPECT_NE(first, second);
  EXPECT_EQ(page->view()->subviews().size(), before + 2);
  EXPECT_TRUE(sameRect(second->frame(), QRectF(0, 0, 375, 667)));
  EXPECT_NEAR(second->backgroundColor().alphaF(), 0.8, 0.01);
  page->blackView()->removeFromSuperview();
  EXPECT_EQ(first->superview(), page->view());
}

// The panel top d(65)+20 and the title top d(19)+20 both sit 20 points lower than their d()
// offsets, like the base page's panel.
TEST_F(BaseScreenTest, TabRootLook) {
  auto root = std::make_shared<CommonViewController>();
  screen().show(root);
  EXPECT_EQ(root->view()->backgroundColor(), QColor(45, 92, 93));
  EXPECT_TRUE(sameRect(root->bgButton()->frame(), QRectF((375 - d(704)) / 2, d(65) + 20, d(704), d(1075))));
  EXPECT_TRUE(sameRect(root->titleButton()->frame(), QRectF((375 - d(304)) / 2, d(19) + 20, d(304), d(84))));
  EXPECT_EQ(root->titleButton()->currentBackgroundImageName(), "me_tittle");
  EXPECT_TRUE(root->leftButton()->isHidden());
}

// The table starts at 77, the bottom of the bar (13 + 64), and fills the rest of the 667-point
// screen.
TEST_F(BaseScreenTest, TableUnderTheBarScrollsUpOnATapOfTheTitle) {
  auto page = std::make_shared<BaseTableViewController>();
  screen().show(page);
  auto table = page->table();
  EXPECT_TRUE(sameRect(table->frame(), QRectF(0, 77, 375, 667 - 77)));
  EXPECT_FALSE(table->showsVerticalScrollIndicator());
  EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::None);

  table->setContentSize(QSizeF(375, 3000));
  table->setContentOffset(QPointF(0, 400));
  // A tap on the title scrolls the table back to offset 0 once settled.
  ASSERT_TRUE(screen().tap(page->titleLab()));
  screen().settle();
  EXPECT_EQ(table->contentOffset(), QPointF(0, 0));

  // "group" replaces the table with a new grouped one; any other type leaves the current table as
  // it is.
  page->viewDidLoadWithTableType("group");
  EXPECT_NE(page->table(), table);
  EXPECT_EQ(page->table()->style(), ui::TableView::Style::Grouped);
  auto grouped = page->table();
  page->viewDidLoadWithTableType("other");
  EXPECT_EQ(page->table(), grouped);
}

// Like the table page, the web view starts below the bar at 77.
TEST_F(BaseScreenTest, WebPageUnderTheBar) {
  auto page = std::make_shared<BaseWebViewController>();
  screen().show(page);
  EXPECT_TRUE(sameRect(page->webView()->frame(), QRectF(0, 77, 375, 667 - 77)));
  EXPECT_TRUE(page->webView()->scalesPageToFit());
}
