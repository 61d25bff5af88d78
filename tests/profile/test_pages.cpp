// The recommended-applications page: the web host's page in a web view under
// the bar, links followed inside the same web view, and a back button that
// leaves from any depth of browsing.
#include "ProfileFixture.h"

#include "platform/ui/WebEngineTest.h"
#include "profile/InviteViewController.h"

#include <QUrl>

using namespace profile_test;

namespace {

class PagesTest : public ProfileTest {};

TEST_F(PagesTest, TheRecommendedApplicationsPageFollowsItsLinksAndLeavesFromAnyDepth) {
  auto page = open(std::make_shared<InviteViewController>());
  auto web = page->webView();
  ASSERT_TRUE(web);
  auto& engine = static_cast<ui::WebEngineTest&>(web->engine());
  const QUrl start(platform::Settings::current().webHost + "/promos/active/appsrecomm");
  EXPECT_EQ(engine.url(), start);
  EXPECT_GE(web->top(), page->navigationBarView()->bottom());
  EXPECT_FALSE(web->isHidden());

  // Two links deep, each page opening in the same web view, whatever its host.
  for (const QUrl& link : {QUrl(platform::Settings::current().webHost + "/promos/active/appsrecomm/detail"),
                           QUrl("http://example.invalid/app/1")}) {
    engine.followLink(link);
    screen.settle();
    EXPECT_EQ(engine.url(), link);
    EXPECT_EQ(page->webView(), web);
  }
  ASSERT_TRUE(screen.tap(page->leftButton()));
  screen.settle();
  EXPECT_EQ(top(), root);
}

}  // namespace
