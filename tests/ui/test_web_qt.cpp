// THE REAL BROWSER TEST: the one test that runs Chromium (QtWebEngine),
// offscreen, with the sandbox off (CTest sets QTWEBENGINE_DISABLE_SANDBOX and
// the Chromium flags). A question page with TeX loads Debian's MathJax from
// file:///usr/share/javascript/mathjax/, reports that it has loaded, and
// answers the height script with a positive number. Then, shown in a window
// inside a scroll view under a transparent button, the page passes the wheel
// on to the scroll view and the button gets its tap. It waits on a real Qt
// event loop (at most 20 s per step), not on the test clock.
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "session/ToolUtils.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineView>
#include <QWheelEvent>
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
  ui::Window window;
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  window.setRootView(root);
  auto scroll = ui::ScrollView::create(QRectF(0, 0, 375, 667));
  scroll->setContentSize(QSizeF(375, 2000));
  root->addSubview(scroll);
  auto view = std::make_shared<WebView>(QRectF(0, 5, 345, 33), WebView::Engine::Qt);
  scroll->addSubview(view);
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
  const double height = evaluate(*view, "document.body.scrollHeight").doubleValue();
  const double width = evaluate(*view, "document.body.scrollWidth").doubleValue();
  EXPECT_GT(height, 0);
  EXPECT_GT(width, 0);
  // As the screens do: the page's view takes the page's size.
  view->setFrame(QRectF(0, 5, width, height));

  // Shown in the window, the page gives the wheel to the scroll view around
  // it and the tap to the transparent button laid over it (the answering
  // screen's option areas).
  auto area = ui::Button::create(view->frame());
  int taps = 0;
  area->onTouchUpInside([&] { ++taps; });
  scroll->addSubview(area);
  window.makeKeyAndVisible();
  window.layoutAndSync();
  {
    QEventLoop settle;  // the widget measures the page it now shows
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
  }
  auto* widget = qobject_cast<QWebEngineView*>(view->nativeWidget());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->parentWidget(), &window);
  QWidget* input = widget->focusProxy() ? widget->focusProxy() : widget;
  const QPointF at(20, 10);
  QWheelEvent wheel(at, input->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(input, &wheel);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), ui::ScrollView::kWheelNotch);
  scroll->setContentOffset(QPointF(0, 0));
  window.layoutAndSync();
  QMouseEvent press(QEvent::MouseButtonPress, at, input->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(input, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(input, &release);
  EXPECT_EQ(taps, 1);

  // Web views and their pages go before the application object.
  view->removeFromSuperview();
  view.reset();
}

}  // namespace
