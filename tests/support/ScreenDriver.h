#pragma once
// Drives screens the way a student would, offscreen and on a test clock.
//
//   ScreenDriver screen;                                  // clock, FakeHttp, fresh store and data folder
//   screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json({{"code", 0}});
//   auto nav = screen.showInNavigation(std::make_shared<LoginViewController>());
//   ASSERT_TRUE(screen.type(screen.first<ui::TextField>(), "13800000000"));
//   ASSERT_TRUE(screen.tapText("登 录"));
//   screen.advance(1.0);
//   EXPECT_TRUE(screen.isShowing("密码不能为空"));
//   EXPECT_TRUE(screen.topAs<WelcomeViewController>());
//   screen.snapshot("login-empty-password");            // build/screens/login-empty-password.png
//
// A tap goes through hit-testing at the centre of the view, in window
// coordinates: a hidden, transparent, non-interactive or covered view cannot
// be tapped, and the failure says what the tap would have reached instead.
// Each driver installs its own TestClock (time moves only with advance()),
// its own FakeHttp, a fresh data folder (Settings::current().dataDir) and a
// fresh user-defaults store in it; the destructor puts everything back.
#include "FakeHttp.h"

#include "platform/core/TestClock.h"
#include "platform/ui/View.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ui {
class Window;
class ViewController;
class NavigationController;
class TabBarController;
class Application;
class ApplicationDelegate;
class AlertController;
}  // namespace ui

class ScreenDriver {
 public:
  ScreenDriver();
  ~ScreenDriver();
  ScreenDriver(const ScreenDriver&) = delete;
  ScreenDriver& operator=(const ScreenDriver&) = delete;
  // Starts over as a newly made driver would: windows, screens, the
  // application, timers and pending replies are dropped; a new clock, FakeHttp
  // (rules and requests gone), data folder and store come in. References to
  // the driver stay valid (http() and clock() are the new ones).
  void restart();

  // ---- Setting up ----
  // A window (made key and visible) whose root controller is `root`; the
  // root comes on screen at once.
  void show(const std::shared_ptr<ui::ViewController>& root);
  // The same with `root` at the bottom of a new navigation stack.
  std::shared_ptr<ui::NavigationController> showInNavigation(const std::shared_ptr<ui::ViewController>& root);
  // Runs the whole application: an Application with this delegate is
  // launched (didFinishLaunching, didBecomeActive) in the fresh data folder;
  // the window the delegate made key becomes the driver's window.
  ui::Application& launch(const std::shared_ptr<ui::ApplicationDelegate>& delegate);

  platform::TestClock& clock() { return *clock_; }
  FakeHttp& http() { return *http_; }
  ui::Window& window();
  ui::Application* application() { return app_.get(); }
  QString dataDir() const { return dataDir_->path(); }

  // ---- Time ----
  // Moves the test clock on, running timers, animations, replies and
  // appearance callbacks that fall due on the way.
  void advance(double seconds);
  // Runs what is due now (posted blocks, replies without delay, deferred
  // appearance callbacks) without moving time.
  void runPending();
  // Lets every running slide and fade end (advances 1 s).
  void settle() { advance(1.0); }

  // ---- Finding views (in the whole window: root, presentations, overlays) ----
  std::shared_ptr<ui::View> root() const;  // the window's own view
  // The first view with the tag (depth first), or null.
  std::shared_ptr<ui::View> viewWithTag(int tag) const;
  // Views of a class, depth first in subview order; visibleOnly skips views
  // a student cannot see: hidden or transparent (themselves or through an
  // ancestor), or covered by an opaque view above them (a presented screen).
  template <class T>
  std::vector<std::shared_ptr<T>> all(bool visibleOnly = true) const {
    std::vector<std::shared_ptr<T>> out;
    auto r = root();
    if (!r) return out;
    for (auto& v : r->descendantsOfType<T>())
      if (!visibleOnly || isSeen(*v)) out.push_back(v);
    return out;
  }
  // Visible in the tree and not covered by an opaque view painted above it.
  bool isSeen(const ui::View& view) const;
  template <class T>
  std::shared_ptr<T> first(bool visibleOnly = true) const {
    auto list = all<T>(visibleOnly);
    return list.empty() ? nullptr : list.front();
  }
  template <class T>
  std::shared_ptr<T> last(bool visibleOnly = true) const {
    auto list = all<T>(visibleOnly);
    return list.empty() ? nullptr : list.back();
  }
  // The topmost view a student can see (isSeen) that shows the text: a
  // label's text, a button's current title, a text field's or text view's
  // text. Null when none.
  std::shared_ptr<ui::View> viewWithText(const QString& text) const;
  std::vector<std::shared_ptr<ui::View>> viewsWithText(const QString& text) const;
  // True when a visible view shows exactly this text.
  bool isShowing(const QString& text) const { return viewWithText(text) != nullptr; }
  // True when a visible view's text contains `part`.
  bool isShowingPart(const QString& part) const;
  // Every text a student can read now, in tree order.
  QStringList visibleTexts() const;
  // The text a view shows (label, button title, field), or a null string.
  static QString textOf(const ui::View& view);

  // ---- Acting ----
  // Taps the centre of the view (press and release through the window's
  // touch dispatcher), then runs what is due now (posted blocks, deferred
  // appearance callbacks, and FakeHttp answers that have no delay).
  ::testing::AssertionResult tap(const std::shared_ptr<ui::View>& view);
  ::testing::AssertionResult tapText(const QString& text);
  ::testing::AssertionResult tapTag(int tag);
  ::testing::AssertionResult tapAt(const QPointF& windowPoint);
  // Presses at the view's centre without releasing, and releases later.
  ::testing::AssertionResult press(const std::shared_ptr<ui::View>& view);
  void release();
  // Taps the field (it becomes first responder) and types the text into its
  // native editor as keystrokes would (the change notifications run).
  ::testing::AssertionResult type(const std::shared_ptr<ui::View>& field, const QString& text);
  // Replaces the field's whole text.
  ::testing::AssertionResult replaceText(const std::shared_ptr<ui::View>& field, const QString& text);
  // Presses Return in the field.
  ::testing::AssertionResult pressReturn(const std::shared_ptr<ui::View>& field);
  // Drags with one finger from the view's centre by `delta` points, in
  // `steps` moves spread over `seconds` of test time, then lifts it.
  ::testing::AssertionResult drag(const std::shared_ptr<ui::View>& view, const QPointF& delta, double seconds = 0.3,
                                  int steps = 10);
  // The same, without lifting the finger (endDrag() lifts it).
  ::testing::AssertionResult beginDrag(const std::shared_ptr<ui::View>& view, const QPointF& delta,
                                       double seconds = 0.3, int steps = 10);
  void endDrag();

  // ---- Following controllers ----
  std::shared_ptr<ui::ViewController> rootViewController() const;
  // What the student sees: through presentations (topmost first), the
  // selected tab and the top of navigation stacks, down to the screen.
  std::shared_ptr<ui::ViewController> topViewController() const;
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(topViewController());
  }
  // The navigation stack holding topViewController(), or null.
  std::shared_ptr<ui::NavigationController> topNavigationController() const;
  // Presented controllers, bottom first (empty when nothing is presented).
  std::vector<std::shared_ptr<ui::ViewController>> presentedControllers() const;
  std::shared_ptr<ui::ViewController> topPresented() const;
  // The alert or action sheet on screen, or null; chooses a button by title.
  std::shared_ptr<ui::AlertController> alert() const;
  ::testing::AssertionResult chooseInAlert(const QString& buttonTitle);

  // ---- Reading what shows ----
  // Writes the window to <KEMORA_SCREENS_DIR or build/screens>/<name>.png;
  // returns the path (empty when it could not be written). Every text on it
  // is checked to read against what is drawn behind it (ContrastCheck.h): a
  // text that does not fails the test, saying which and why.
  QString snapshot(const QString& name);
  // The window as a student sees it at a device pixel ratio (1: an ordinary
  // screen): the painted tree, the native fields and web pages, and what the
  // window paints over them through their covers, each at its own place in
  // the window's pixels (a snapshot draws the tree in one pass instead).
  QImage windowPixels(qreal scale);
  // The view tree as indented lines (class, frame, text), for failure messages.
  QString dump() const;
  static QString describe(const ui::View& view);

 private:
  void start();
  void stop();
  void ensureWindow();
  std::shared_ptr<ui::View> findTextField(const std::shared_ptr<ui::View>& view) const;

  std::unique_ptr<QTemporaryDir> dataDir_;
  std::unique_ptr<platform::TestClock> clock_;
  std::shared_ptr<FakeHttp> http_;
  std::unique_ptr<ui::Application> app_;
  std::shared_ptr<ui::ApplicationDelegate> delegate_;
  std::unique_ptr<ui::Window> ownWindow_;
  ui::Window* window_ = nullptr;
  QString savedDataDir_;
  QPointF dragPoint_;
  bool pressing_ = false;
};
