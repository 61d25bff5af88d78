// THE REAL BROWSER TEST: the one test that runs Chromium (QtWebEngine),
// offscreen, with the sandbox off (CTest sets QTWEBENGINE_DISABLE_SANDBOX and
// the Chromium flags). A question page with TeX loads Debian's MathJax from
// file:///usr/share/javascript/mathjax/, reports that it has loaded, and
// answers the height script with a positive number. It waits on a real Qt
// event loop (at most 20 s per step), not on the test clock.
#include "platform/ui/WebView.h"
#include "session/ToolUtils.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using ui::WebView;

namespace {

constexpr int kStepTimeoutMs = 20000;

class LoadWaiter : public ui::WebViewDelegate {
 public:
  QEventLoop loop;
  std::optional<bool> loaded;
  void webViewDidFinishLoad(WebView&) override {
    loaded = true;
    loop.quit();
  }
  void webViewDidFailLoad(WebView&, const QString&) override {
    loaded = false;
    loop.quit();
  }
};

// Runs a script and waits (on Qt's loop) for its answer.
platform::Value evaluate(WebView& view, const QString& script) {
  QEventLoop loop;
  std::optional<platform::Value> out;
  view.evaluateJavaScript(script, [&](const platform::Value& v) {
    out = v;
    loop.quit();
  });
  QTimer::singleShot(kStepTimeoutMs, &loop, &QEventLoop::quit);
  if (!out) loop.exec();
  return out.value_or(platform::Value());
}

TEST(RealWebEngine, AQuestionPageWithTeXLoadsTheLocalMathJaxAndMeasuresItsHeight) {
  if (!QFile::exists("/usr/share/javascript/mathjax/MathJax.js")) GTEST_SKIP() << "libjs-mathjax is not installed";
  auto view = std::make_shared<WebView>(QRectF(0, 5, 345, 33), WebView::Engine::Qt);
  ASSERT_EQ(view->engine().kind(), ui::WebEngine::Kind::Qt);
  auto waiter = std::make_shared<LoadWaiter>();
  view->setDelegate(waiter);
  view->setOpaque(false);
  view->setBackgroundColor(Qt::transparent);

  const QString page = ToolUtils::getHtmlString(QStringLiteral("求 \\(x^2\\) 的值"));
  ASSERT_TRUE(page.contains("file:///usr/share/javascript/mathjax/MathJax.js"));
  view->loadHTMLString(page);
  QTimer::singleShot(kStepTimeoutMs, &waiter->loop, &QEventLoop::quit);
  if (!waiter->loaded) waiter->loop.exec();
  ASSERT_TRUE(waiter->loaded.has_value()) << "the page did not report within 20 s";
  ASSERT_TRUE(*waiter->loaded) << "the page failed to load";
  EXPECT_TRUE(view->hasFinishedLoad());

  // The local script was allowed to load (nothing else from outside is).
  EXPECT_EQ(evaluate(*view, "typeof MathJax").text(), "object");
  EXPECT_GT(evaluate(*view, "document.body.scrollHeight").doubleValue(), 0);
  EXPECT_GT(evaluate(*view, "document.body.scrollWidth").doubleValue(), 0);

  // Web views and their pages go before the application object.
  view.reset();
}

}  // namespace
