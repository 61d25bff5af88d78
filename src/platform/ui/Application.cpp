#include "platform/ui/Application.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AppearanceQueue.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>
#include <clocale>

namespace ui {

namespace {
Application* gShared = nullptr;
}

Application::Application(int& argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate)
    : Application(argc, argv, std::move(delegate), Options()) {}

Application::Application(int& argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate, Options options)
    : delegate_(std::move(delegate)), options_(options) {
  if (!QCoreApplication::instance()) {
    // No OpenGL context is shared with web pages: they are drawn in software
    // (see WebEngineModule.h), and making one at start-up costs a third of it.
    ownedApp_ = makeQtApplication(argc, argv);
  }
  gShared = this;
  // The student reads Chinese whatever the machine's own language.
  loadQtChinese(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
}

Application::~Application() {
  if (qApp) qApp->removeEventFilter(this);
  if (qtChinese_) QCoreApplication::removeTranslator(qtChinese_.get());
  // Screens, views and web pages go before the Qt application does.
  delegate_.reset();
  AppearanceQueue::shared().reset();
  if (gShared == this) gShared = nullptr;
  ownedApp_.reset();
}

Application* Application::shared() { return gShared; }

bool Application::loadQtChinese(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
    platform::log(QStringLiteral("Qt's Chinese catalogue (qtbase_zh_CN) is not in %1: Qt's own words stay English")
                      .arg(folder));
    return false;
  }
  if (qtChinese_) QCoreApplication::removeTranslator(qtChinese_.get());
  qtChinese_ = std::move(translator);
  QCoreApplication::installTranslator(qtChinese_.get());
  return true;
}

void Application::useChineseValues() {
  // The C library takes the machine's own settings first. Qt sets them
  // again from the environment when its application is made; where the
  // machine has no Chinese locale that fails as a whole and changes
  // nothing, and where it has one, the character set stays the machine's.
  std::setlocale(LC_ALL, "");
  // LC_ALL would speak over every category: what it set stays set, one
  // category at a time.
  const QByteArray all = qgetenv("LC_ALL");
  if (!all.isEmpty()) {
    for (const char* name : {"LANG", "LC_CTYPE", "LC_COLLATE", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                             "LC_IDENTIFICATION"})
      qputenv(name, all);
    qunsetenv("LC_ALL");
  }
  // What Qt formats by the machine's settings (a file's date and size in
  // the file dialog), and what it formats and names by its default locale
  // (a file type's name).
  for (const char* name : {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT"})
    qputenv(name, "zh_CN.UTF-8");
  qputenv("LANGUAGE", "zh_CN");
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}

std::unique_ptr<QApplication> Application::makeQtApplication(int& argc, char** argv) {
  useChineseValues();
  return std::make_unique<QApplication>(argc, argv);
}

Window* Application::keyWindow() const { return Window::keyWindow(); }

QString Application::storePath() const { return platform::Settings::current().dataDir + "/defaults.json"; }

void Application::launch() {
  if (state_ != State::NotRunning) return;
  if (options_.configureFromArguments)
    platform::Settings::current() = platform::Settings::fromEnvironmentAndArguments(QCoreApplication::arguments());
  if (options_.openStore) {
    const QString dir = platform::Settings::current().dataDir;
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      // The folder holds the session record: the student's alone.
      QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Already open there (a test filled the store before launching): keep
    // what it holds in memory rather than reading the file again.
    auto& store = platform::UserDefaults::standard();
    if (store.filePath() != storePath()) store.open(storePath());
  }
  state_ = State::Inactive;
  launching_ = true;
  if (delegate_) delegate_->didFinishLaunching(*this);
  launching_ = false;
  // Launch ends active, whatever the window did meanwhile (the phone
  // platform's order: didFinishLaunching, then didBecomeActive).
  becomeActive();
}

int Application::exec() {
  launch();
  return QApplication::exec();
}

int Application::main(int argc, char** argv,
                      const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate) {
  // The QApplication must exist before the delegate makes anything of Qt,
  // and it must outlive the application object (which drops the screens).
  // No Qt::AA_ShareOpenGLContexts: web pages are drawn in software and need
  // no OpenGL context made at start-up (see WebEngineModule.h).
  static int argcKeep = 0;  // Qt keeps a reference to it for the loop's life
  argcKeep = argc;
  auto app = makeQtApplication(argcKeep, argv);
  int result = 0;
  {
    Application application(argcKeep, argv, makeDelegate ? makeDelegate() : nullptr);
    result = application.exec();
  }
  app.reset();
  return result;
}

void Application::becomeActive() {
  if (state_ == State::Active || state_ == State::NotRunning || state_ == State::Terminated) return;
  const bool fromBackground = state_ == State::Background;
  if (fromBackground && delegate_) delegate_->willEnterForeground(*this);
  state_ = State::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
}

void Application::enterBackground() {
  if (state_ != State::Active) return;
  if (delegate_) delegate_->willResignActive(*this);
  state_ = State::Background;
  if (delegate_) delegate_->didEnterBackground(*this);
}

void Application::terminate() {
  if (state_ == State::Terminated || state_ == State::NotRunning) return;
  state_ = State::Terminated;
  if (delegate_) delegate_->willTerminate(*this);
}

void Application::registeredForRemoteNotifications(const QByteArray& deviceToken) {
  if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange) return false;
  if (launching_ || state_ == State::NotRunning) return false;
  auto* window = qobject_cast<Window*>(watched);
  if (!window || window != Window::keyWindow()) return false;
  // Read the state after Qt has applied the change.
  const bool minimized = window->windowState() & Qt::WindowMinimized;
  if (type == QEvent::Hide || minimized)
    enterBackground();
  else if (window->isVisible())
    becomeActive();
  return false;
}

}  // namespace ui
