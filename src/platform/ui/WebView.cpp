/*
 * Implements a web view that hands loads, scripts and look changes to one engine, chosen for each
 * view when it is built, and relays the engine's reports (as its WebEngineHost) to a weakly held
 * delegate. A load records what was asked, clears the finished flag, pushes transparency, then
 * starts the engine, which later reports start, finish or failure to update that state. Page
 * scroll reports move the content header with the page. Process-wide state covers the default
 * engine, whether any Qt engine was built, and one kept-alive empty page per renderer group.
 */
#include "platform/ui/WebView.h"

#include "platform/core/Scheduler.h"
#include "platform/core/TestClock.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/WebEngineModule.h"
#include "platform/ui/WebEngineTest.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {
// Empty until setDefaultEngine is called; defaultEngine then falls back to its own choice.
std::optional<WebView::Engine>& defaultEngineSlot() {
  static std::optional<WebView::Engine> engine;
  return engine;
}

// Set by the first Qt-engine view and never cleared here, so it means "the Qt engine has run at
// least once".
bool g_qtEngineStarted = false;
}  // namespace

std::shared_ptr<void> WebView::keepRendererStarted(int group, bool onlyIfRunning) {
  // Weak, so the kept page dies with its last handle and the next call builds a new one.
  static std::weak_ptr<WebView> kept[kRendererGroups];
  if (group < 0 || group >= kRendererGroups || defaultEngine() != Engine::Qt) return {};
  if (auto page = kept[group].lock()) return page;
  if (onlyIfRunning && !g_qtEngineStarted) return {};
  // A 1×1 Qt page with empty HTML is just enough to make the group's renderer start; the
  // shared_ptr<WebView> returns as an opaque handle.
  auto page = std::make_shared<WebView>(QRectF(0, 0, 1, 1), Engine::Qt);
  page->setRendererGroup(group);
  page->loadHTMLString(QString());
  kept[group] = page;
  return page;
}

void WebView::setDefaultEngine(Engine engine) { defaultEngineSlot() = engine; }

WebView::Engine WebView::defaultEngine() {
  if (defaultEngineSlot()) return *defaultEngineSlot();
  // Time under a test clock stands still between steps, so Chromium's loads
  // would never be seen to finish: tests get the test engine unless they ask.
  if (dynamic_cast<platform::TestClock*>(platform::Scheduler::main().driver())) return Engine::Test;
  return Engine::Qt;
}

WebView::WebView(const QRectF& frame) : WebView(frame, defaultEngine()) {}

WebView::WebView(const QRectF& frame, Engine engine) : View(frame) {
  WebEngineHost& host = *this;
  if (engine == Engine::Qt) {
    engine_ = makeQtWebEngine(host);  // loads the engine's module with the first page
    g_qtEngineStarted = true;
  } else {
    engine_ = std::make_unique<WebEngineTest>(host);
  }
}

WebView::~WebView() {
  // The engine goes first: it must not report to a half-destroyed view.
  engine_.reset();
}

std::shared_ptr<WebView> WebView::create(const QRectF& frame) { return std::make_shared<WebView>(frame); }

// Any alpha below 255 counts, e.g. 254 makes the page transparent.
bool WebView::isTransparent() const { return !isOpaque() || backgroundColor().alpha() < 255; }

void WebView::refreshLook() { engine_->setTransparent(isTransparent()); }

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl) {
  html_ = html;
  url_ = baseUrl;
  finished_ = false;
  refreshLook();
  engine_->loadHtml(html, baseUrl);
}

void WebView::loadRequest(const QUrl& url) {
  // Holds the view alive across the delegate call, which might drop the last outside reference; it
  // is null if the view is not owned by a shared_ptr.
  auto keep = weak_from_this().lock();
  // A veto returns before html_, url_ or finished_ change, so the earlier load's state stays.
  if (auto d = delegate_.lock(); d && !d->webViewShouldStartLoad(*this, url, WebNavigationType::Other)) return;
  html_.clear();
  url_ = url;
  finished_ = false;
  refreshLook();
  engine_->loadUrl(url);
}

void WebView::stopLoading() { engine_->stopLoading(); }

bool WebView::isLoading() const { return engine_->isLoading(); }

void WebView::evaluateJavaScript(const QString& script, std::function<void(const platform::Value&)> done) {
  engine_->evaluate(script, std::move(done));
}

void WebView::engineDidStartLoad() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
  auto keep = weak_from_this().lock();
  finished_ = true;
  // Counts finished loads only; failures leave it as it is.
  ++loadCount_;
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const QString& error) {
  auto keep = weak_from_this().lock();
  finished_ = false;
  if (auto d = delegate_.lock()) d->webViewDidFailLoad(*this, error);
}

bool WebView::engineShouldStartLoad(const QUrl& url, WebNavigationType type) {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) return d->webViewShouldStartLoad(*this, url, type);
  // With no delegate every navigation is allowed.
  return true;
}

void WebView::setContentHeader(const std::shared_ptr<View>& header) {
  // Re-setting the same header leaves it in place; only a different one is detached.
  if (header_ && header_ != header) header_->removeFromSuperview();
  header_ = header;
  if (header) {
    setClipsToBounds(true);  // the header scrolls out at the top, as page content does
    // Placed at minus the page's scroll, e.g. a page scrolled 100 down puts the header's top at
    // -100.
    header->setFrame(QRectF(QPointF(header->frame().x(), -pageScroll_.y()), header->frame().size()));
    addSubview(header);
  }
  // The page's content starts below the header's height, or at 0 when the header is removed.
  engine_->setTopInset(header ? header->frame().height() : 0);
}

void WebView::engineDidScroll(const QPointF& position) {
  pageScroll_ = position;
  if (header_) header_->setFrame(QRectF(QPointF(header_->frame().x(), -position.y()), header_->frame().size()));
}

QWidget* WebView::nativeWidget() const {
  if (!window()) return nullptr;
  return const_cast<WebEngine&>(*engine_).nativeWidget();
}

void WebView::draw(QPainter& painter, const QRectF& rect) {
  // Outside snapshots the native widget shows over the view, so painting here would double it.
  if (!isRenderingSnapshot()) return;
  if (engine_->kind() == Engine::Test) {
    static_cast<const WebEngineTest&>(*engine_).paint(painter, size());
    return;
  }
  QWidget* w = nativeWidget();
  if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0) return;
  // Rendered at the snapshot's pixel density so the page stays sharp.
  const QTransform t = painter.deviceTransform();
  // The largest axis scale of the painter, at least 1: a 2× transform renders a 300×200 widget
  // into a 600×400 image, and 0.5× stays at 1.
  const qreal dpr = std::max<qreal>(1, std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())));
  QImage page((QSizeF(w->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  page.setDevicePixelRatio(dpr);
  page.fill(Qt::transparent);
  w->render(&page, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.drawImage(QRectF(QPointF(0, 0), size()), page);
}

void WebView::didMoveToWindow() {
  View::didMoveToWindow();
  // Transparency is pushed again, since the view's look may have changed while it was out of a
  // window.
  refreshLook();
}

void WebView::layoutSubviews() {
  View::layoutSubviews();
  engine_->viewportChanged();
}

}  // namespace ui
