#pragma once
// The program's web engine: Chromium through QtWebEngine. Pages share an
// off-the-record profile, made on first use (one for each renderer group:
// Chromium gives each profile renderers of its own). A page and its widget (a
// QWebEngineView the window keeps over the node) are made on the first load
// or script; outside a window the widget stays hidden at the node's size, so
// that the page lays out (and measures) at the width it will be shown at. Pages and widgets are deleted with their web
// view, and all of them, with the profile, before the application object
// goes (on aboutToQuit and at the application's post-routine), as QtWebEngine
// requires.
//
// What pages may fetch is guarded by WebAddressPolicy; anything else is blocked.
//
// This engine is a module of its own (libkemora_webengine), loaded with
// QtWebEngine's libraries when the first page is needed rather than when the
// program starts (WebEngineModule); it uses the program's own symbols.
#include "platform/ui/WebEngine.h"

#include <QPointer>
#include <QVariant>
#include <memory>

class QWebEnginePage;
class QWebEngineView;
class QObject;

namespace ui {

class WebEngineQt : public WebEngine {
 public:
  explicit WebEngineQt(WebEngineHost& host);
  ~WebEngineQt() override;
  Kind kind() const override { return Kind::Qt; }

  void loadHtml(const QString& html, const QUrl& baseUrl) override;
  void loadUrl(const QUrl& url) override;
  void stopLoading() override;
  bool isLoading() const override { return loading_; }
  void evaluate(const QString& script, std::function<void(const platform::Value&)> done) override;
  void setTransparent(bool transparent) override;
  void viewportChanged() override;
  void setTopInset(double points) override;
  QWidget* nativeWidget() override;
  void setRendererGroup(int group) override;

  // Starts Chromium with the shared renderer's profile, as the first page
  // would (nothing once started).
  static void start();
  // Deletes every page, widget and the shared profile (quitting). Later loads fail.
  static void shutDown();

  // The page's own scroll state, refreshed after loads and wheel turns: the
  // widget passes the wheel on to an enclosing scroll view when the page
  // cannot move that way itself.
  struct PageMetrics {
    double scrollX = 0, scrollY = 0, viewWidth = 0, viewHeight = 0, contentWidth = 0, contentHeight = 0;
  };
  const PageMetrics& metrics() const { return metrics_; }

  // Used by the page and the widget's event filter (not for screens).
  bool acceptNavigation(const QUrl& url, int qtNavigationType, bool isMainFrame);
  bool filterWidgetEvent(QObject* watched, class QEvent* event);
  void releaseQtObjects();

 private:
  bool ensurePage();
  void refreshMetrics();
  void applyTopInset();
  void pageLoadStarted();
  void pageLoadFinished(bool ok);

  WebEngineHost& host_;
  QPointer<QWebEnginePage> page_;
  QPointer<QWebEngineView> view_;
  QPointer<QObject> filter_;
  bool loading_ = false;
  bool ownNavigation_ = false;
  bool transparent_ = false;
  double topInset_ = 0;
  int rendererGroup_ = 0;
  bool forwarding_ = false;  // a press went to the window: its moves and release follow
  PageMetrics metrics_;
  std::shared_ptr<int> alive_;
};

}  // namespace ui
