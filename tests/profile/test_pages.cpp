// The recommended-applications page: the web host's page in a web view under
// the bar, every load allowed, and a back button that leaves from any depth.
#include "ProfileFixture.h"

#include "profile/InviteViewController.h"

#include <QUrl>

using namespace profile_test;

namespace {

class PagesTest : public ProfileTest {};

TEST_F(PagesTest, TheRecommendedApplicationsPageLoadsAndLeavesFromAnyDepth) {
  auto page = open(std::make_shared<InviteViewController>());
  auto web = page->webView();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), QUrl(platform::Settings::current().webHost + "/promos/active/appsrecomm"));
  EXPECT_GE(web->top(), page->navigationBarView()->bottom());
  EXPECT_FALSE(web->isHidden());
  EXPECT_TRUE(page->webViewShouldStartLoad(*web, QUrl("http://example.invalid/app/1"), ui::WebNavigationType::LinkClicked));
  web->loadRequest(QUrl(platform::Settings::current().webHost + "/promos/active/appsrecomm/detail"));
  screen.settle();
  ASSERT_TRUE(screen.tap(page->leftButton()));
  screen.settle();
  EXPECT_EQ(top(), root);
}

}  // namespace
