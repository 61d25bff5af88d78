#pragma once
// The engine behind a web view. Two engines exist: the Qt engine (QtWebEngine,
// the program's) and the test engine (loads at once on the next loop turn and
// answers the size scripts from a simple measure of the text), chosen
// process-wide through WebView::setDefaultEngine.
//
// An engine belongs to one WebView and reports to it through WebEngineHost;
// everything runs on the main thread. An engine never calls its host after it
// has been destroyed.
#include "platform/core/Value.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace ui {

class View;

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };

// What the engine tells its web view.
class WebEngineHost {
 public:
  virtual ~WebEngineHost() = default;
  virtual void engineDidStartLoad() = 0;
  virtual void engineDidFinishLoad() = 0;
  virtual void engineDidFailLoad(const QString& error) = 0;
  // A navigation the page itself starts (a link, a form, a redirect).
  virtual bool engineShouldStartLoad(const QUrl& url, WebNavigationType type) = 0;
  // The web view's current size in points (the page's viewport).
  virtual QSizeF engineViewportSize() const = 0;
  // The web view node (for the window it is in and the views around it).
  virtual View* engineView() = 0;
  // The page scrolled itself (its own scroll position, in page pixels).
  virtual void engineDidScroll(const QPointF& position) {}
};

class WebEngine {
 public:
  enum class Kind { Test, Qt };
  virtual ~WebEngine() = default;
  virtual Kind kind() const = 0;

  // baseUrl may be empty ("no base address").
  virtual void loadHtml(const QString& html, const QUrl& baseUrl) = 0;
  virtual void loadUrl(const QUrl& url) = 0;
  virtual void stopLoading() = 0;
  virtual bool isLoading() const = 0;
  // Runs a script in the loaded page; `done` gets its result (absent for
  // undefined or an error) on the main loop, never synchronously.
  virtual void evaluate(const QString& script, std::function<void(const platform::Value&)> done) = 0;

  // Look and feel, pushed by the web view when they change.
  virtual void setTransparent(bool transparent) = 0;
  virtual void viewportChanged() = 0;
  // Room kept free at the top of the page's content (for a header view that
  // scrolls with the page); applied to every page loaded from now on.
  virtual void setTopInset(double points) = 0;

  // The native widget shown over the web view's node in a window (Qt engine);
  // nullptr for an engine that draws nothing. Created on demand, owned by the
  // engine; the window may reparent it.
  virtual QWidget* nativeWidget() { return nullptr; }
  // Which renderer serves the page (see WebView::setRendererGroup); read when
  // the page is made, at its first load.
  virtual void setRendererGroup(int group) {}
};

}  // namespace ui
