#pragma once
// A web view: shows an HTML text or a web address. The engine behind it is
// chosen process-wide (setDefaultEngine): the Qt engine (QtWebEngine, shown
// as a native widget over the node) in the program, the test engine in tests
// (loads at once, measures text; see WebEngineTest).
//
// With the Qt engine, nothing of it starts while the window awaits its first
// frame: a page asked for then loads once that frame is on the screen (see
// WebEngineModule.h), and until then the view has no native widget.
//
// Loads finish (or fail) on a later turn of the main loop and are reported to
// the delegate; scripts run asynchronously and answer through a callback
// (screens chain on it: resize to "document.body.scrollWidth" x
// "document.body.scrollHeight", then show). A page with no base address may
// load Debian's MathJax (file:///usr/share/javascript/mathjax/...) and
// pictures from the local services; nothing else from outside is fetched.
//
// In a window the page never takes the wheel or a drag that an enclosing
// scroll view needs, and a view laid over the page (a transparent button)
// gets its taps.
#include "platform/core/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/WebEngine.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace ui {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Every load of an address, and every navigation the page starts (links).
  virtual bool webViewShouldStartLoad(WebView& webView, const QUrl& url, WebNavigationType type) { return true; }
  virtual void webViewDidStartLoad(WebView& webView) {}
  virtual void webViewDidFinishLoad(WebView& webView) {}
  virtual void webViewDidFailLoad(WebView& webView, const QString& error) {}
};

class WebView : public View, private WebEngineHost {
 public:
  using Engine = WebEngine::Kind;
  // Process-wide: the engine new web views get. Unless set, Qt, or Test while
  // a TestClock drives the main scheduler (screen tests).
  static void setDefaultEngine(Engine engine);
  static Engine defaultEngine();

  explicit WebView(const QRectF& frame = QRectF());
  WebView(const QRectF& frame, Engine engine);
  ~WebView() override;
  static std::shared_ptr<WebView> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("WebView"); }

  // ---- Loading ----
  // An HTML text; an empty base address means none (the page may still load
  // the local MathJax and the local pictures).
  void loadHTMLString(const QString& html, const QUrl& baseUrl = QUrl());
  // An address (asks the delegate's navigation policy first).
  void loadRequest(const QUrl& url);
  void stopLoading();
  bool isLoading() const;
  // Runs a script in the page; `done` gets the result (absent for undefined
  // or an error) on a later loop turn, and never after this view is gone.
  void evaluateJavaScript(const QString& script, std::function<void(const platform::Value&)> done = {});

  // Pages are served by one renderer process, whose one thread runs all
  // their scripts in turn. A page of group 1 gets a second renderer, so that
  // pages loaded together (a question's five) run their scripts side by
  // side; 0, the default, is the shared renderer. Set before the first load.
  static constexpr int kRendererGroups = 2;
  void setRendererGroup(int group) { engine_->setRendererGroup(group); }
  // A renderer lives only while some page of its group lives. While the
  // returned handle lives, an empty page keeps the renderer of `group`
  // started, so that pages sent to it need not wait for a process to start;
  // holders share the page. Null with the test engine, and, when
  // `onlyIfRunning`, unless the page engine already runs (a screen that shows
  // no page of its own does not start it).
  static std::shared_ptr<void> keepRendererStarted(int group, bool onlyIfRunning);

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // What was asked to load last, and whether it has finished loading.
  QString html() const { return html_; }
  QUrl url() const { return url_; }
  bool hasFinishedLoad() const { return finished_; }
  int loadCount() const { return loadCount_; }

  // ---- Look ----
  // A clear background colour or opaque = false makes the page transparent
  // (pushed to the engine at each load; call refreshLook() after a change).
  void refreshLook();
  bool isTransparent() const;
  // The phone's web views bounce and show scroll bars; here pages never
  // show scroll bars and never bounce. The flags are kept as data.
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool showsScrollIndicators() const { return indicators_; }
  void setShowsScrollIndicators(bool on) { indicators_ = on; }
  bool scalesPageToFit() const { return scalesToFit_; }
  void setScalesPageToFit(bool on) { scalesToFit_ = on; }

  // A view at the top of the page's content that scrolls with the page (the
  // goods page's banner and name over its introduction): the page's own
  // content starts under it. The view is placed in this web view at the
  // page's scroll position; a transparent page shows it through. Null removes it.
  void setContentHeader(const std::shared_ptr<View>& header);
  std::shared_ptr<View> contentHeader() const { return header_; }
  // The page's own scroll position (0 until it scrolls by itself).
  QPointF pageScrollPosition() const { return pageScroll_; }

  WebEngine& engine() { return *engine_; }
  const WebEngine& engine() const { return *engine_; }

  QWidget* nativeWidget() const override;
  void didMoveToWindow() override;
  // Only for snapshots: the page lives in the native widget, which the
  // window shows over this view; a snapshot copies its pixels in (the test
  // engine, which has no widget, paints its page's text).
  void draw(QPainter& painter, const QRectF& rect) override;
  void layoutSubviews() override;

 private:
  // WebEngineHost
  void engineDidStartLoad() override;
  void engineDidFinishLoad() override;
  void engineDidFailLoad(const QString& error) override;
  bool engineShouldStartLoad(const QUrl& url, WebNavigationType type) override;
  QSizeF engineViewportSize() const override { return size(); }
  View* engineView() override { return this; }
  void engineDidScroll(const QPointF& position) override;

  std::unique_ptr<WebEngine> engine_;
  std::weak_ptr<WebViewDelegate> delegate_;
  QString html_;
  QUrl url_;
  bool finished_ = false;
  int loadCount_ = 0;
  bool bounces_ = true;
  bool indicators_ = true;
  bool scalesToFit_ = false;
  std::shared_ptr<View> header_;
  QPointF pageScroll_;
};

}  // namespace ui
