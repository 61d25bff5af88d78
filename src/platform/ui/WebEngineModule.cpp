#include "platform/ui/WebEngineModule.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/WebAddressPolicy.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

namespace {

using CreateQtWebEngine = WebEngine* (*)(WebEngineHost&);
using StartQtWebEngine = void (*)();

struct WebModuleState {
  bool tried = false;
  bool loadWaits = false;  // a load waits for the first frame
  CreateQtWebEngine create = nullptr;
  StartQtWebEngine start = nullptr;  // starts Chromium ahead of the first page
  QString error;
};

WebModuleState& webModuleState() {
  static WebModuleState s;
  return s;
}

// QtWebEngine, loaded after the application object exists, warns that it
// should have been set up before it (for an OpenGL context shared with Qt
// Quick). Pages here are drawn in software and need no such context.
QtMessageHandler g_webModulePreviousHandler = nullptr;
void quietWebModuleLoad(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
    return;
  if (g_webModulePreviousHandler) g_webModulePreviousHandler(type, context, message);
  else qt_message_output(type, context, message);
}

CreateQtWebEngine loadWebModule() {
  WebModuleState& s = webModuleState();
  if (s.tried) return s.create;
  s.tried = true;
  // Beside the program first (an installed copy), then where the build put it.
  QStringList candidates;
  if (QCoreApplication::instance())
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/libkemora_webengine.so");
#ifdef KEMORA_WEBENGINE_MODULE
  candidates << QStringLiteral(KEMORA_WEBENGINE_MODULE);
#endif
  QStringList errors;
  for (const QString& path : candidates) {
    if (!QFileInfo::exists(path)) {
      errors << path + QStringLiteral(": not found");
      continue;
    }
    auto* library = new QLibrary(path);  // never unloaded: pages live until the program ends
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    g_webModulePreviousHandler = qInstallMessageHandler(quietWebModuleLoad);
    const bool loaded = library->load();
    qInstallMessageHandler(g_webModulePreviousHandler);
    g_webModulePreviousHandler = nullptr;
    if (loaded) {
      s.create = reinterpret_cast<CreateQtWebEngine>(library->resolve("kemoraCreateQtWebEngine"));
      s.start = reinterpret_cast<StartQtWebEngine>(library->resolve("kemoraStartQtWebEngine"));
      if (s.create) {
        s.error.clear();
        return s.create;
      }
    }
    errors << library->errorString();
    delete library;
  }
  s.error = errors.join(QStringLiteral("; "));
  platform::log(QStringLiteral("web view: the web engine could not be loaded (%1)").arg(s.error));
  return nullptr;
}

// Stands in for the engine when its module is missing: every load fails, on
// a later turn as a real failure would.
class UnloadedWebEngine : public WebEngine {
 public:
  explicit UnloadedWebEngine(WebEngineHost& host) : host_(host) {}
  Kind kind() const override { return Kind::Qt; }
  void loadHtml(const QString&, const QUrl&) override { fail(); }
  void loadUrl(const QUrl&) override { fail(); }
  void stopLoading() override {}
  bool isLoading() const override { return false; }
  void evaluate(const QString&, std::function<void(const platform::Value&)> done) override {
    if (!done) return;
    std::weak_ptr<int> alive = alive_;
    platform::Scheduler::main().post([alive, done = std::move(done)] {
      if (!alive.expired()) done(platform::Value());
    });
  }
  void setTransparent(bool) override {}
  void viewportChanged() override {}
  void setTopInset(double) override {}

 private:
  void fail() {
    std::weak_ptr<int> alive = alive_;
    WebEngineHost* host = &host_;
    platform::Scheduler::main().post([alive, host] {
      if (!alive.expired()) host->engineDidFailLoad(QStringLiteral("网页加载失败"));
    });
  }
  WebEngineHost& host_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

std::unique_ptr<WebEngine> makeQtWebEngineNow(WebEngineHost& host) {
  if (CreateQtWebEngine create = loadWebModule()) return std::unique_ptr<WebEngine>(create(host));
  return std::make_unique<UnloadedWebEngine>(host);
}

// Stands in for the Qt engine of a web view made while a window awaits its
// first frame: loading QtWebEngine and starting Chromium hold the main thread
// for a while, which that frame would wait for. It keeps
// what its view asks of it and, once the frame is on the screen, makes the
// real engine and asks it the same, in the same order; the view's page then
// loads (and its widget shows) a moment later than it would have.
class FirstFrameWebEngine : public WebEngine {
 public:
  // How many wait to be made: the engine starts for them alone.
  static int& waiting() {
    static int n = 0;
    return n;
  }

  explicit FirstFrameWebEngine(WebEngineHost& host) : host_(host) {
    ++waiting();
    std::weak_ptr<int> alive = alive_;
    Window::afterFirstFrame([this, alive] {
      if (!alive.expired()) start();
    });
  }
  ~FirstFrameWebEngine() override {
    if (!real_) --waiting();
  }
  Kind kind() const override { return Kind::Qt; }
  void loadHtml(const QString& html, const QUrl& baseUrl) override {
    if (real_) return real_->loadHtml(html, baseUrl);
    loading_ = true;
    asked_.push_back([html, baseUrl](WebEngine& e) { e.loadHtml(html, baseUrl); });
  }
  void loadUrl(const QUrl& url) override {
    if (real_) return real_->loadUrl(url);
    loading_ = true;
    asked_.push_back([url](WebEngine& e) { e.loadUrl(url); });
  }
  void stopLoading() override {
    if (real_) return real_->stopLoading();
    loading_ = false;
    asked_.push_back([](WebEngine& e) { e.stopLoading(); });
  }
  bool isLoading() const override { return real_ ? real_->isLoading() : loading_; }
  void evaluate(const QString& script, std::function<void(const platform::Value&)> done) override {
    if (real_) return real_->evaluate(script, std::move(done));
    asked_.push_back([script, done = std::move(done)](WebEngine& e) mutable { e.evaluate(script, std::move(done)); });
  }
  // The look is the latest asked, set on the real engine before its first page.
  void setTransparent(bool transparent) override {
    transparent_ = transparent;
    if (real_) real_->setTransparent(transparent);
  }
  void viewportChanged() override {
    if (real_) real_->viewportChanged();
  }
  void setTopInset(double points) override {
    topInset_ = points;
    if (real_) real_->setTopInset(points);
  }
  void setRendererGroup(int group) override {
    rendererGroup_ = group;
    if (real_) real_->setRendererGroup(group);
  }
  // None until the real engine is made: the window shows nothing over the view.
  QWidget* nativeWidget() override { return real_ ? real_->nativeWidget() : nullptr; }

 private:
  void start() {
    --waiting();
    real_ = makeQtWebEngineNow(host_);
    real_->setRendererGroup(rendererGroup_);
    real_->setTransparent(transparent_);
    if (topInset_ > 0) real_->setTopInset(topInset_);
    std::weak_ptr<int> alive = alive_;
    for (auto& ask : std::exchange(asked_, {})) {
      ask(*real_);
      if (alive.expired()) return;  // the view went with a report
    }
    real_->viewportChanged();
    // The page's widget now exists: the window puts it over the view.
    if (View* view = host_.engineView(); view && view->window()) view->window()->scheduleSync();
  }

  WebEngineHost& host_;
  std::unique_ptr<WebEngine> real_;
  std::vector<std::function<void(WebEngine&)>> asked_;
  bool loading_ = false;
  bool transparent_ = false;
  double topInset_ = 0;
  int rendererGroup_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The module links against none of the program's libraries: it calls these
// of the program's own, which every program exports. Referenced here, so
// that a program that makes web views links them in from the static
// libraries even when nothing else of it calls them (a new call in the
// module shows as an undefined symbol when a test loads it: add it here).
struct WebModuleImports {
  decltype(&WebAddressPolicy::isAllowed) isAllowed;
  decltype(&WebAddressPolicy::allow) allow;
  decltype(&WebAddressPolicy::defaultBaseUrl) defaultBaseUrl;
  decltype(&ScrollView::deliverWheel) deliverWheel;
  decltype(&TouchDispatcher::hitTest) hitTest;
  decltype(&View::isDescendantOfView) isDescendantOfView;
  decltype(&View::window) window;
  decltype(&platform::Scheduler::main) schedulerMain;
  decltype(&platform::Scheduler::post) schedulerPost;
  decltype(&platform::Value::fromVariant) valueFromVariant;
  void (*log)(const QString&);
};
[[gnu::used]] const WebModuleImports kWebModuleImports = {
    &WebAddressPolicy::isAllowed, &WebAddressPolicy::allow,   &WebAddressPolicy::defaultBaseUrl,
    &ScrollView::deliverWheel,    &TouchDispatcher::hitTest,  &View::isDescendantOfView,
    &View::window,                &platform::Scheduler::main, &platform::Scheduler::post,
    &platform::Value::fromVariant, &platform::log};

}  // namespace

std::unique_ptr<WebEngine> makeQtWebEngine(WebEngineHost& host) {
  if (!Window::isAwaitingFirstFrame()) return makeQtWebEngineNow(host);
  WebModuleState& s = webModuleState();
  if (!s.tried && !s.loadWaits) {
    // The module's libraries load on a turn of their own, and Chromium starts
    // on the next, before the first page: three shorter holds of the loop
    // instead of one long one.
    // Pages gone by then (their screen closed) start nothing.
    s.loadWaits = true;
    Window::afterFirstFrame([] {
      webModuleState().loadWaits = false;
      if (FirstFrameWebEngine::waiting() > 0) loadWebModule();
    });
    Window::afterFirstFrame([] {
      if (FirstFrameWebEngine::waiting() == 0 || !webModuleState().tried) return;
      if (StartQtWebEngine start = loadWebModule() ? webModuleState().start : nullptr) start();
    });
  }
  return std::make_unique<FirstFrameWebEngine>(host);
}

QString webEngineModuleError() { return webModuleState().error; }

}  // namespace ui
