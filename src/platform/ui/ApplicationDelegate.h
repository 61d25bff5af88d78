#pragma once
// What the application object tells the program about its life. The program
// derives its own delegate (AppDelegate) and overrides what it needs; every
// event has an empty default.
#include <QByteArray>

namespace ui {

class Application;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // The launch: build the window and its root controller here. The answer
  // is kept for the phone platform's sake; the application runs either way.
  virtual bool didFinishLaunching(Application& application) { return true; }
  // Follows the launch at once, and every return from the background.
  virtual void didBecomeActive(Application& application) {}
  virtual void willResignActive(Application& application) {}
  virtual void didEnterBackground(Application& application) {}
  virtual void willEnterForeground(Application& application) {}
  virtual void willTerminate(Application& application) {}
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& application, const QByteArray& deviceToken) {}
};

}  // namespace ui
