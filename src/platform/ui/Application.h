#pragma once
// The application object: the Qt application, the settings, the store, the
// delegate and its life events.
//
//   int main(int argc, char** argv) {
//     return ui::Application::main(argc, argv, [] { return std::make_shared<AppDelegate>(); });
//   }
//
// Launch: the settings come from the environment and the arguments, the data
// folder is created (owner-only), the user-defaults store opens
// "<dataDir>/defaults.json", then the delegate's didFinishLaunching runs and,
// right after it, didBecomeActive.
//
// Active and background on the desktop: the key window (Window::keyWindow(),
// the one the delegate made key and visible) decides. Minimised or hidden:
// willResignActive then didEnterBackground. Shown again (restored, raised):
// willEnterForeground then didBecomeActive. Keyboard focus moving to another
// program does not count: on the desktop the window stays on screen and the
// student can still see the countdowns, so nothing is posted for it, and a
// focus flicker never posts anything. Only a real change of state posts: a
// second "hidden" while in the background, or "shown" while active, does
// nothing. Quitting the loop sends willTerminate once.
#include "platform/ui/ApplicationDelegate.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QTranslator;

namespace ui {

class Window;

class Application : public QObject {
  Q_OBJECT
 public:
  enum class State { NotRunning, Inactive, Active, Background, Terminated };

  struct Options {
    // The program reads settings from the environment and the arguments;
    // tests keep the settings they made (their own data folder).
    bool configureFromArguments = true;
    // Opens the store at "<dataDir>/defaults.json".
    bool openStore = true;
  };

  // Makes the QApplication unless one exists already (tests have one).
  Application(int& argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate);
  Application(int& argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate, Options options);
  ~Application() override;

  // The running application, or null.
  static Application* shared();
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  template <class T>
  std::shared_ptr<T> delegateAs() const {
    return std::dynamic_pointer_cast<T>(delegate_);
  }

  // Settings, store, didFinishLaunching, didBecomeActive. Once.
  void launch();
  // launch(), then the Qt loop; returns the loop's result.
  int exec();
  // The entry point's one line.
  static int main(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

  State state() const { return state_; }
  // The window the delegate made key and visible (null before it did).
  Window* keyWindow() const;
  QString storePath() const;

  // State changes. The desktop events call these; tests may too.
  void becomeActive();
  void enterBackground();
  void terminate();

  // The push registration hands the device token over here; it goes to the delegate.
  void registeredForRemoteNotifications(const QByteArray& deviceToken);

  // Qt's own words (an editor's menu, the file dialog) in simplified Chinese,
  // from Qt's catalogue in `folder`; the application loads it from Qt's
  // translations folder when it is made. Where the catalogue is missing it
  // logs one line and returns false, and Qt goes on in English.
  bool loadQtChinese(const QString& folder);
  // The Qt application as the program makes it (the test programs too):
  // with Qt's values in Chinese (useChineseValues).
  static std::unique_ptr<QApplication> makeQtApplication(int& argc, char** argv);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Qt's own values (the dates, sizes and numbers of its dialogs, the names
  // of file types) in simplified Chinese, as its words are, whatever the
  // machine's language. Qt reads that language from the environment once,
  // so this runs before the Qt application is made. What the program
  // formats itself keeps its formats.
  static void useChineseValues();

  std::unique_ptr<QApplication> ownedApp_;
  std::unique_ptr<QTranslator> qtChinese_;
  std::shared_ptr<ApplicationDelegate> delegate_;
  Options options_;
  State state_ = State::NotRunning;
  bool launching_ = false;
};

}  // namespace ui
