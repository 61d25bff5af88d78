// A REAL BROWSER TEST (QtWebEngine, offscreen): the HTML the services send
// (rules, tipping messages) is shown in a page whose policy lets none of its
// scripts run, while the application's own script (the size measurement)
// still answers. Waits on Qt's event loop, at most 20 s a step.
#include "PageScripts.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "rewards/RewardRequest.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace page_scripts;

TEST(InertPages, TheServicesScriptsDoNotRunAndTheSizeIsStillMeasured) {
  ui::Window window;
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  window.setRootView(root);
  auto view = std::make_shared<ui::WebView>(QRectF(10, 10, 300, 50), ui::WebView::Engine::Qt);
  root->addSubview(view);
  auto waiter = std::make_shared<LoadWaiter>();
  view->setDelegate(waiter);
  view->loadHTMLString(RewardRequest::inertPage(
      QStringLiteral("text-align:left;color:#a86d28;font-size:13px;"),
      QStringLiteral("<p>本周很努力</p><p>第二行</p><img src=\"x\" onerror=\"document.title='onerror'\">"
                     "<script>document.title='script';</script>")));
  QTimer::singleShot(kStepTimeoutMs, &waiter->loop, &QEventLoop::quit);
  if (!waiter->loaded) waiter->loop.exec();
  ASSERT_TRUE(waiter->loaded.has_value()) << "the page did not report within 20 s";
  ASSERT_TRUE(*waiter->loaded);
  EXPECT_GT(evaluate(*view, QStringLiteral("document.body.scrollHeight")).doubleValue(), 20.0)
      << "the application's own script runs";
  EXPECT_GT(evaluate(*view, QStringLiteral("document.body.scrollWidth")).doubleValue(), 0.0);
  EXPECT_EQ(evaluate(*view, QStringLiteral("document.title")).text(), QString()) << "no script of the page ran";
}

}  // namespace
