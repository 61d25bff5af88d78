#include "platform/webengine/WebEngineQt.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebAddressPolicy.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QChildEvent>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <unistd.h>

// Qt's own setter of the context shared with Qt Quick (exported by Qt GUI;
// QtWebEngine declares and sets it the same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace ui {

namespace {

// A page sized to its body still overflows by the body's margins; only a page
// longer than its view by more than this scrolls by itself.
constexpr double kOwnScrollSlack = 24;

class Guard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (WebAddressPolicy::isAllowed(url)) return;
    // The address without its query: a query may carry a token.
    platform::log(QStringLiteral("web view: blocked %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    info.block(true);
  }
};

struct Shared {
  std::array<QWebEngineProfile*, WebView::kRendererGroups> profiles{};
  bool started = false;
  std::set<WebEngineQt*> live;
  bool down = false;
};

Shared& shared() {
  static Shared s;
  return s;
}

void shutDownRoutine() { WebEngineQt::shutDown(); }

// Adds Chromium switches to the engine's command line (read when the first
// profile is made), leaving a switch of the same name that is there already.
void addChromiumFlags(const QStringList& flags) {
  QString line = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
  const QStringList present = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& flag : flags) {
    const QString name = flag.section(QLatin1Char('='), 0, 0);
    const bool has = std::any_of(present.begin(), present.end(),
                                 [&](const QString& p) { return p.section(QLatin1Char('='), 0, 0) == name; });
    if (!has) line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + flag;
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", line.toUtf8());
}

QWebEngineProfile* sharedProfile(int group) {
  Shared& s = shared();
  if (s.down || !QCoreApplication::instance()) return nullptr;
  QWebEngineProfile*& profile = s.profiles[std::size_t(std::clamp(group, 0, WebView::kRendererGroups - 1))];
  if (profile) return profile;
  if (!s.started) {
    s.started = true;
    // Chromium will not start its sandbox as root (containers, CI): without
    // this it aborts the whole program on the first page.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
      qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A page is shown through Qt Quick. Drawn through the graphics card it
    // becomes a texture that Qt composites under the window's own pixels,
    // so the screen painted by the window hides it (a blank page); drawn in
    // software it is an ordinary child widget, stacked and masked with the
    // window's other native widgets like a text field. Set before the first
    // page exists; an explicit setting in the environment stays.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    // Nor does anything else of the program draw through OpenGL: without
    // this, the engine's start asks Qt whether the display offers OpenGL,
    // and Qt loads the system's OpenGL drivers to find out (with Mesa's
    // software driver, LLVM), which is two thirds of the engine's start on
    // the main thread. Read when Qt first asks, so still in time here.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Pages come and go by the dozen (a question alone is five): one
    // renderer process serves all the pages of a profile, instead of a
    // process started, and its memory taken, for each page; and a page that waits hidden until its
    // screen shows it (a question laid out before it appears, its formulas
    // typeset meanwhile) runs its scripts at full speed. Flags already in the
    // environment stay as they are.
    //
    // The engine's language is the students' (simplified Chinese), as a
    // phone's web view takes its system's: a page that names no language of
    // its own then sets Chinese in the simplified forms of the Chinese face,
    // beside the painted screens, instead of taking the Japanese forms (直,
    // 内, 说) that font matching gives Han text of no language. Qt would
    // pass the program's own locale, English on most machines here.
    addChromiumFlags({QStringLiteral("--renderer-process-limit=1"),
                      QStringLiteral("--disable-background-timer-throttling"),
                      QStringLiteral("--disable-renderer-backgrounding"), QStringLiteral("--lang=zh-CN")});
    // Without the sandbox, renderers are started directly rather than forked
    // from a zygote process, whose start Chromium would wait for on the main
    // thread. With the sandbox on, Chromium needs the zygote.
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
      addChromiumFlags({QStringLiteral("--no-zygote")});
    // The engine's start-up report ("qt.webenginecontext: GL Type ...") is
    // for whoever asks for it (QT_LOGGING_RULES overrides this default).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The engine expects the OpenGL context that it shares with Qt Quick
    // (it reads it as it starts, and reports its format); pages here are
    // drawn in software, which needs none. An empty context object stands
    // for it: nothing of OpenGL is loaded or set up, and the engine, seeing
    // software drawing, keeps Chromium off the graphics card as it did when
    // a real context was made at start-up.
    if (!QOpenGLContext::globalShareContext()) {
      auto* placeholder = new QOpenGLContext(QCoreApplication::instance());
      placeholder->setFormat(QSurfaceFormat::defaultFormat());
      qt_gl_set_global_share_context(placeholder);
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { WebEngineQt::shutDown(); });
    qAddPostRoutine(shutDownRoutine);
  }
  // Off the record: nothing of the pages is kept on disk.
  profile = new QWebEngineProfile(QCoreApplication::instance());
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile->setUrlRequestInterceptor(new Guard(profile));
  QWebEngineSettings* st = profile->settings();
  st->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  st->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  st->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  st->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  st->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  st->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  st->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  // A page that names no font is set in the platform's sans text face, as a
  // phone's web view sets it, beside the painted text around it; the
  // engine's own default is a serif. A page that asks for a sans face by its
  // generic name gets the same face, and one that asks for a fixed-width
  // face the system's fixed-width face.
  st->setFontFamily(QWebEngineSettings::StandardFont, Font::systemFamily());
  st->setFontFamily(QWebEngineSettings::SansSerifFont, Font::systemFamily());
  st->setFontFamily(QWebEngineSettings::FixedFont, Font::fixedFamily());
  return profile;
}

WebNavigationType navigationType(int qtType) {
  switch (qtType) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebNavigationType::Reload;
    default: return WebNavigationType::Other;
  }
}

class GuardedPage : public QWebEnginePage {
 public:
  GuardedPage(QWebEngineProfile* profile, WebEngineQt* engine) : QWebEnginePage(profile), engine_(engine) {}
  void detach() { engine_ = nullptr; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    return engine_ ? engine_->acceptNavigation(url, int(type), isMainFrame) : false;
  }
  // Pages open no windows of their own.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

 private:
  WebEngineQt* engine_;
};

class WidgetFilter : public QObject {
 public:
  WidgetFilter(WebEngineQt* engine, QObject* parent) : QObject(parent), engine_(engine) {}
  void detach() { engine_ = nullptr; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    return engine_ ? engine_->filterWidgetEvent(watched, event) : false;
  }

 private:
  WebEngineQt* engine_;
};

bool insideScrollView(const View* v) {
  for (auto p = v->superview(); p; p = p->superview())
    if (std::dynamic_pointer_cast<ScrollView>(p)) return true;
  return false;
}

}  // namespace

WebEngineQt::WebEngineQt(WebEngineHost& host) : host_(host), alive_(std::make_shared<int>(0)) {}

WebEngineQt::~WebEngineQt() {
  alive_.reset();
  releaseQtObjects();
  shared().live.erase(this);
}

void WebEngineQt::start() { sharedProfile(0); }

void WebEngineQt::shutDown() {
  Shared& s = shared();
  if (s.down) return;
  s.down = true;
  for (WebEngineQt* e : std::set<WebEngineQt*>(s.live)) e->releaseQtObjects();
  s.live.clear();
  for (QWebEngineProfile*& profile : s.profiles) {
    delete profile;
    profile = nullptr;
  }
}

void WebEngineQt::releaseQtObjects() {
  if (filter_) {
    static_cast<WidgetFilter*>(filter_.data())->detach();
  }
  if (view_) {
    QWebEngineView* v = view_.data();
    view_.clear();
    delete v;  // the widget first: it shows the page
  }
  if (page_) {
    auto* p = static_cast<GuardedPage*>(page_.data());
    page_.clear();
    p->detach();
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    delete p;
  }
  loading_ = false;
}

bool WebEngineQt::ensurePage() {
  if (page_) return true;
  QWebEngineProfile* profile = sharedProfile(rendererGroup_);
  if (!profile) return false;
  auto* page = new GuardedPage(profile, this);
  page->setBackgroundColor(transparent_ ? QColor(Qt::transparent) : QColor(Qt::white));
  std::weak_ptr<int> alive = alive_;
  QObject::connect(page, &QWebEnginePage::loadStarted, page, [this, alive] {
    if (!alive.expired()) pageLoadStarted();
  });
  QObject::connect(page, &QWebEnginePage::loadFinished, page, [this, alive](bool ok) {
    if (!alive.expired()) pageLoadFinished(ok);
  });
  QObject::connect(page, &QWebEnginePage::scrollPositionChanged, page, [this, alive](const QPointF& p) {
    if (!alive.expired()) host_.engineDidScroll(p);
  });
  page_ = page;
  shared().live.insert(this);
  return true;
}

void WebEngineQt::pageLoadStarted() {
  loading_ = true;
  host_.engineDidStartLoad();
}

void WebEngineQt::pageLoadFinished(bool ok) {
  loading_ = false;
  ownNavigation_ = false;
  if (ok) {
    applyTopInset();
    refreshMetrics();
    host_.engineDidFinishLoad();
  } else {
    host_.engineDidFailLoad(QStringLiteral("网页加载失败"));
  }
}

void WebEngineQt::viewportChanged() {
  // In a window the window sizes the widget; outside one the page still
  // needs the view's size to lay out (and measure) its text.
  if (!view_ || view_->parentWidget()) return;
  const QSize size = host_.engineViewportSize().toSize().expandedTo(QSize(1, 1));
  if (view_->size() != size) view_->resize(size);
}

void WebEngineQt::loadHtml(const QString& html, const QUrl& baseUrl) {
  if (ensurePage()) {
    nativeWidget();  // the page lays out at the view's size, even before it is shown
    viewportChanged();
  }
  if (!page_) {
    std::weak_ptr<int> alive = alive_;
    platform::Scheduler::main().post([this, alive] {
      if (!alive.expired()) host_.engineDidFailLoad(QStringLiteral("网页加载失败"));
    });
    return;
  }
  ownNavigation_ = true;
  loading_ = true;
  page_->setHtml(html, baseUrl.isEmpty() ? WebAddressPolicy::defaultBaseUrl() : baseUrl);
}

void WebEngineQt::loadUrl(const QUrl& url) {
  if (ensurePage()) {
    nativeWidget();
    viewportChanged();
  }
  if (!page_ || !url.isValid()) {
    std::weak_ptr<int> alive = alive_;
    platform::Scheduler::main().post([this, alive] {
      if (!alive.expired()) host_.engineDidFailLoad(QStringLiteral("网页加载失败"));
    });
    return;
  }
  WebAddressPolicy::allow(url);
  ownNavigation_ = true;
  loading_ = true;
  page_->load(url);
}

void WebEngineQt::setRendererGroup(int group) {
  // A page already made keeps its renderer.
  if (!page_) rendererGroup_ = group;
}

void WebEngineQt::stopLoading() {
  if (page_) page_->triggerAction(QWebEnginePage::Stop);
}

void WebEngineQt::evaluate(const QString& script, std::function<void(const platform::Value&)> done) {
  std::weak_ptr<int> alive = alive_;
  if (!ensurePage()) {
    if (done) {
      platform::Scheduler::main().post([alive, done = std::move(done)] {
        if (!alive.expired()) done(platform::Value());
      });
    }
    return;
  }
  viewportChanged();
  // The result comes back on a later turn of Qt's loop; a page that is
  // deleted first may still call back (with nothing): the token says so.
  page_->runJavaScript(script, [alive, done = std::move(done)](const QVariant& result) {
    if (alive.expired() || !done) return;
    done(result.isValid() ? platform::Value::fromVariant(result) : platform::Value());
  });
}

void WebEngineQt::setTransparent(bool transparent) {
  transparent_ = transparent;
  if (page_) page_->setBackgroundColor(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
}

void WebEngineQt::setTopInset(double points) {
  topInset_ = points;
  if (page_ && !loading_) applyTopInset();
}

void WebEngineQt::applyTopInset() {
  if (!page_ || topInset_ <= 0) return;
  // Scripts run in order: the room is there before any size script asks.
  page_->runJavaScript(QStringLiteral("document.body.style.paddingTop = '%1px'").arg(topInset_));
}

void WebEngineQt::refreshMetrics() {
  if (!page_) return;
  std::weak_ptr<int> alive = alive_;
  page_->runJavaScript(
      QStringLiteral("[window.scrollX, window.scrollY, window.innerWidth, window.innerHeight,"
                     " document.documentElement.scrollWidth, document.documentElement.scrollHeight]"),
      [this, alive](const QVariant& v) {
        if (alive.expired()) return;
        const QVariantList l = v.toList();
        if (l.size() != 6) return;
        metrics_ = PageMetrics{l[0].toDouble(), l[1].toDouble(), l[2].toDouble(),
                               l[3].toDouble(), l[4].toDouble(), l[5].toDouble()};
      });
}

bool WebEngineQt::acceptNavigation(const QUrl& url, int qtNavigationType, bool isMainFrame) {
  if (!isMainFrame || qtNavigationType == QWebEnginePage::NavigationTypeRedirect) return true;
  if (ownNavigation_) {
    ownNavigation_ = false;
    return true;
  }
  return host_.engineShouldStartLoad(url, navigationType(qtNavigationType));
}

QWidget* WebEngineQt::nativeWidget() {
  if (view_) return view_.data();
  if (!ensurePage()) return nullptr;
  auto* view = new QWebEngineView();
  view->setPage(page_.data());
  view->setContextMenuPolicy(Qt::NoContextMenu);
  view->setFocusPolicy(Qt::NoFocus);
  auto* filter = new WidgetFilter(this, view);
  view->installEventFilter(filter);
  for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(filter);
  view->hide();  // the window shows it over the node
  filter_ = filter;
  view_ = view;
  return view;
}

bool WebEngineQt::filterWidgetEvent(QObject* watched, QEvent* event) {
  // Chromium's input widget is a child made later: watch it too.
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
    auto* ce = static_cast<QChildEvent*>(event);
    if (ce->child() && ce->child()->isWidgetType() && filter_) ce->child()->installEventFilter(filter_.data());
    return false;
  }
  // A new size changes what the page can scroll.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
    refreshMetrics();
    return false;
  }
  View* node = host_.engineView();
  Window* win = node ? node->window() : nullptr;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!win || !widget) return false;
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      QPointF delta = e->pixelDelta().isNull() ? QPointF(e->angleDelta()) / 120.0 * ScrollView::kWheelNotch
                                               : QPointF(e->pixelDelta());
      const PageMetrics& m = metrics_;
      bool pageMoves;
      if (m.viewWidth <= 0 || m.viewHeight <= 0) {
        pageMoves = false;  // not measured in its widget yet: assume a page sized to its content
      } else if (std::abs(delta.y()) >= std::abs(delta.x())) {
        pageMoves = m.contentHeight > m.viewHeight + kOwnScrollSlack &&
                    (delta.y() > 0 ? m.scrollY > 0.5 : m.scrollY + m.viewHeight < m.contentHeight - 0.5);
      } else {
        pageMoves = m.contentWidth > m.viewWidth + kOwnScrollSlack &&
                    (delta.x() > 0 ? m.scrollX > 0.5 : m.scrollX + m.viewWidth < m.contentWidth - 0.5);
      }
      if (pageMoves) {
        refreshMetrics();
        return false;
      }
      const QPointF at = widget->mapTo(win, e->position());
      ScrollView::deliverWheel(*win->view(), at, delta);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPointF at = widget->mapTo(win, e->position());
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (e->button() != Qt::LeftButton) return false;
        // A view laid over the page (a transparent button) takes its taps;
        // inside a scroll view the drag belongs to the scroll view.
        auto hit = win->touches().hitTest(at);
        forwarding_ = !hit || !hit->isDescendantOfView(node) || insideScrollView(node);
      }
      if (!forwarding_) return false;
      const QEvent::Type type = event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
      QMouseEvent copy(type, at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
      if (type == QEvent::MouseButtonRelease) forwarding_ = false;
      QCoreApplication::sendEvent(win, &copy);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ui

// The entry point the program looks up when it loads this module (see
// platform/ui/WebEngineModule.h).
extern "C" Q_DECL_EXPORT ui::WebEngine* kemoraCreateQtWebEngine(ui::WebEngineHost& host) {
  return new ui::WebEngineQt(host);
}

// Starts Chromium (the shared renderer's profile) before any page asks for it.
extern "C" Q_DECL_EXPORT void kemoraStartQtWebEngine() { ui::WebEngineQt::start(); }
