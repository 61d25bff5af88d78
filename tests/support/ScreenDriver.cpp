/*
 * Gives each test a fresh world and drives screens in it the way a student would. Construction
 * saves the shared data-folder setting and calls start(), which brings in a temporary folder, a
 * test clock, an installed FakeHttp, a user-defaults file and an empty notification centre; stop()
 * takes these down in a set order, and the destructor restores the setting. Screens come from
 * show() into a window the driver owns or from launch(), which adopts the application's key
 * window; window_ is the one every finder and action uses. Views are found through tree walks
 * filtered by isSeen(), and taps go through the window's hit-testing. Each action ends with
 * runPending(), and press, release and the drag calls share pressing_ and dragPoint_.
 */
#include "ScreenDriver.h"

#include "ContrastCheck.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AppearanceQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The argument count and vector that launch() hands to every Application; they have static
// storage, so they outlive any Application made from them.
int gArgc = 1;
char gArg0[] = "kemora-test";
char* gArgv[] = {gArg0, nullptr};

// Formats a rectangle for describe(): QRectF(10, 20, 100, 44) gives "(10, 20, 100, 44)", since
// arg() on a double drops a zero fraction.
QString rectText(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Depth first and pre-order: v itself, then each subview's whole subtree in subview order.
// viewWithText() depends on this order, because later entries are the ones painted later.
void collect(const std::shared_ptr<ui::View>& v, std::vector<std::shared_ptr<ui::View>>& out) {
  out.push_back(v);
  for (const auto& s : v->subviews()) collect(s, out);
}

}  // namespace

// Remembers the data folder in use before this driver, so that the destructor can put it back once
// the temporary one is gone.
ScreenDriver::ScreenDriver() {
  savedDataDir_ = platform::Settings::current().dataDir;
  start();
}

// stop() removes the temporary folder first; the shared setting points at it only until the next
// line restores the saved one.
ScreenDriver::~ScreenDriver() {
  stop();
  platform::Settings::current().dataDir = savedDataDir_;
}

// The driver object itself stays, so references to it remain valid, while clock() and http() now
// return the new instances.
void ScreenDriver::restart() {
  stop();
  start();
}

// Each start gets its own folder, so nothing read through the settings or the defaults file can
// come from an earlier run.
void ScreenDriver::start() {
  dataDir_ = std::make_unique<QTemporaryDir>();
  clock_ = std::make_unique<platform::TestClock>();
  ui::AppearanceQueue::shared().reset();
  // install() returns the fake that http() hands out, and stop() uninstalls it before dropping it.
  http_ = FakeHttp::install();
  platform::Settings::current().dataDir = dataDir_->path();
  platform::UserDefaults::standard().open(dataDir_->path() + "/defaults.json");
  platform::NotificationCenter::shared().reset();
}

// Clearing pressing_ first means a later release() cannot send a lift to a window made after this
// stop.
void ScreenDriver::stop() {
  pressing_ = false;
  ui::AlertController::closeAll();
  // Screens first (while the clock and the fake are still there), then
  // everything that could still call into them.
  app_.reset();
  delegate_.reset();
  ownWindow_.reset();
  // window_ may point at the application's key window, which ownWindow_ does not own, so it is
  // cleared separately.
  window_ = nullptr;
  ui::AppearanceQueue::shared().reset();
  // Queued blocks are dropped before the fake and the clock they might call into go away.
  platform::Scheduler::main().reset();
  FakeHttp::uninstall();
  http_.reset();
  platform::NotificationCenter::shared().reset();
  clock_.reset();
  dataDir_.reset();
}

// ---- Setting up ----

void ScreenDriver::ensureWindow() {
  // Made only when no window exists yet; after launch() window_ is the application's window and is
  // reused.
  if (window_) return;
  ownWindow_ = std::make_unique<ui::Window>();
  window_ = ownWindow_.get();
  window_->makeKeyAndVisible();
}

ui::Window& ScreenDriver::window() {
  ensureWindow();
  return *window_;
}

void ScreenDriver::show(const std::shared_ptr<ui::ViewController>& root) {
  ensureWindow();
  ui::setRootViewController(*window_, root);
  // Runs the new root's deferred appearance callbacks and posted blocks before show() returns.
  runPending();
}

std::shared_ptr<ui::NavigationController> ScreenDriver::showInNavigation(
    const std::shared_ptr<ui::ViewController>& root) {
  auto nav = ui::NavigationController::create(root);
  show(nav);
  return nav;
}

ui::Application& ScreenDriver::launch(const std::shared_ptr<ui::ApplicationDelegate>& delegate) {
  delegate_ = delegate;
  ui::Application::Options options;
  options.configureFromArguments = false;  // keep this driver's data folder and hosts
  app_ = std::make_unique<ui::Application>(gArgc, gArgv, delegate, options);
  app_->launch();
  // When the delegate made no window key, window_ keeps whatever it held before, which may be
  // null.
  if (auto* key = ui::Window::keyWindow()) window_ = key;
  runPending();
  return *app_;
}

// ---- Time ----

void ScreenDriver::advance(double seconds) {
  // The clock fires what falls due on the way, and the appearance queue is flushed afterwards so
  // callbacks raised by those timers run too.
  clock_->advance(seconds);
  ui::AppearanceQueue::shared().flush();
}

void ScreenDriver::runPending() {
  // Flushing appearance callbacks can post blocks or start replies that are due now, so the clock
  // runs a second time; anything that second round posts waits for the next call.
  clock_->runPending();
  ui::AppearanceQueue::shared().flush();
  clock_->runPending();
}

// ---- Finding ----

std::shared_ptr<ui::View> ScreenDriver::root() const { return window_ ? window_->view() : nullptr; }

// Null when no window exists; otherwise the first match depth first from the window's view.
std::shared_ptr<ui::View> ScreenDriver::viewWithTag(int tag) const {
  auto r = root();
  return r ? r->viewWithTag(tag) : nullptr;
}

// Checks in order: label, button, text field, text view, then a native line or text editor. A
// button's attributed title wins over its plain title. Any other view gives a null string, which
// visibleTexts() skips as empty.
QString ScreenDriver::textOf(const ui::View& view) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text();
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    if (auto attributed = button->currentAttributedTitle()) return attributed->text;
    return button->currentTitle();
  }
  if (auto* field = dynamic_cast<const ui::TextField*>(&view)) return field->text();
  if (auto* textView = dynamic_cast<const ui::TextView*>(&view)) return textView->text();
  if (QWidget* w = view.nativeWidget()) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* edit = qobject_cast<QTextEdit*>(w)) return edit->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
  }
  return QString();
}

namespace {
// True when `v` or something in it paints an opaque area that contains `rect`
// (window coordinates). A translucent view lets what is under it show through,
// descendants included.
bool coversOpaquely(const ui::View& v, const QRectF& rect) {
  // Alpha at 0.99 or above counts as opaque. A hidden or translucent view returns before its
  // subviews are looked at, so nothing inside it can count as a cover.
  if (v.isHidden() || v.presentedAlpha() < 0.99) return false;
  // The background must be opaque and must hold the whole rectangle; an opaque view that covers
  // only part of it does not hide the view.
  if (v.presentedBackgroundColor().alphaF() >= 0.99 && v.presentedRectInRoot().contains(rect)) return true;
  for (const auto& s : v.subviews())
    if (coversOpaquely(*s, rect)) return true;
  return false;
}
}  // namespace

// A view that is not visible in the tree is never seen, whatever covers it.
bool ScreenDriver::isSeen(const ui::View& view) const {
  if (!view.isVisibleInTree()) return false;
  const QRectF rect = view.presentedRectInRoot();
  // Anything opaque painted later than the view (a sibling above it or above
  // one of its ancestors) that covers its whole rectangle hides it.
  const ui::View* child = &view;
  // Climbs from the view to the root. At each level only the siblings after the current child are
  // checked: with subviews [A, B, C] and the view inside B, C can hide it but A cannot.
  for (auto parent = view.superview(); parent; child = parent.get(), parent = parent->superview()) {
    const auto& subs = parent->subviews();
    bool above = false;
    for (const auto& s : subs) {
      if (s.get() == child) {
        above = true;
        continue;
      }
      if (above && coversOpaquely(*s, rect)) return false;
    }
  }
  return true;
}

// Only exact text matches are kept, in tree order.
std::vector<std::shared_ptr<ui::View>> ScreenDriver::viewsWithText(const QString& text) const {
  std::vector<std::shared_ptr<ui::View>> all, out;
  if (auto r = root()) collect(r, all);
  for (auto& v : all)
    if (textOf(*v) == text && isSeen(*v)) out.push_back(v);
  return out;
}

std::shared_ptr<ui::View> ScreenDriver::viewWithText(const QString& text) const {
  auto list = viewsWithText(text);
  if (list.empty()) return nullptr;
  // The topmost one: the one a tap at its centre reaches, else the last painted.
  if (window_) {
    // Walks from the last painted match backwards, so when two matches overlap, the one a tap at
    // its centre actually reaches wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      auto hit = window_->touches().hitTest((*it)->presentedRectInRoot().center());
      if (hit && hit->isDescendantOfView(it->get())) return *it;
    }
  }
  // When no match is reached by a tap at its centre (for example, none takes touches), the last
  // one in tree order is returned.
  return list.back();
}

// A case-sensitive substring test over the same texts that visibleTexts() returns.
bool ScreenDriver::isShowingPart(const QString& part) const {
  for (const auto& t : visibleTexts())
    if (t.contains(part)) return true;
  return false;
}

QStringList ScreenDriver::visibleTexts() const {
  std::vector<std::shared_ptr<ui::View>> all;
  if (auto r = root()) collect(r, all);
  QStringList out;
  for (auto& v : all) {
    QString t = textOf(*v);
    if (!t.isEmpty() && isSeen(*v)) out << t;
  }
  return out;
}

// ---- Acting ----

::testing::AssertionResult ScreenDriver::tapAt(const QPointF& p) {
  // Taps whatever the window's hit-testing finds at the point, with no check of what is there.
  if (!window_) return ::testing::AssertionFailure() << "no window: show a controller first";
  window_->touches().tap(p);
  runPending();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::press(const std::shared_ptr<ui::View>& view) {
  // The checks run from cheapest to most specific, so each failure names the first reason the view
  // cannot be pressed, using describe() for the view.
  if (!view) return ::testing::AssertionFailure() << "press: no view (not found?)";
  if (!window_) return ::testing::AssertionFailure() << "press: no window";
  if (view->window() != window_)
    return ::testing::AssertionFailure() << "press: " << describe(*view).toStdString() << " is not in the window";
  if (!view->isVisibleInTree())
    return ::testing::AssertionFailure() << "press: " << describe(*view).toStdString()
                                         << " is hidden or transparent (itself or an ancestor)";
  const QPointF c = view->presentedRectInRoot().center();
  auto hit = window_->touches().hitTest(c);
  // The hit view must be the view itself or something inside it; a press that would land on a
  // covering view fails instead of reaching the wrong target.
  if (!hit || !hit->isDescendantOfView(view.get())) {
    return ::testing::AssertionFailure()
           << "press: a touch at (" << c.x() << ", " << c.y() << ") on " << describe(*view).toStdString()
           << " would reach " << (hit ? describe(*hit).toStdString() : std::string("nothing"))
           << " instead (covered, outside its parent, or not taking touches)";
  }
  window_->touches().press(c);
  // release() lifts the finger at dragPoint_, and beginDrag() moves it from here.
  dragPoint_ = c;
  pressing_ = true;
  return ::testing::AssertionSuccess();
}

void ScreenDriver::release() {
  // A release with no press before it does nothing.
  if (!window_ || !pressing_) return;
  pressing_ = false;
  window_->touches().release(dragPoint_);
  runPending();
}

::testing::AssertionResult ScreenDriver::tap(const std::shared_ptr<ui::View>& view) {
  // The press failure's message is kept inside the tap failure.
  auto r = press(view);
  if (!r) return ::testing::AssertionFailure() << "tap failed: " << r.message();
  release();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::tapText(const QString& text) {
  auto v = viewWithText(text);
  if (!v) {
    // The message lists every readable text, joined with " | ", so a typo or a wrong screen shows
    // at once.
    return ::testing::AssertionFailure() << "tap: nothing visible shows \"" << text.toStdString()
                                         << "\"; showing: " << visibleTexts().join(" | ").toStdString();
  }
  return tap(v);
}

::testing::AssertionResult ScreenDriver::tapTag(int tag) {
  auto v = viewWithTag(tag);
  if (!v) return ::testing::AssertionFailure() << "tap: no view with tag " << tag;
  return tap(v);
}

// Returns the view itself when it is an editor, else the first editor among its descendants depth
// first. Any view with a native widget counts, so callers still check which kind of widget it is.
std::shared_ptr<ui::View> ScreenDriver::findTextField(const std::shared_ptr<ui::View>& view) const {
  if (!view) return nullptr;
  auto isEditor = [](const std::shared_ptr<ui::View>& v) {
    return std::dynamic_pointer_cast<ui::TextField>(v) || std::dynamic_pointer_cast<ui::TextView>(v) ||
           v->nativeWidget() != nullptr;
  };
  if (isEditor(view)) return view;
  std::vector<std::shared_ptr<ui::View>> all;
  collect(view, all);
  for (auto& v : all)
    if (isEditor(v)) return v;
  return nullptr;
}

::testing::AssertionResult ScreenDriver::type(const std::shared_ptr<ui::View>& view, const QString& text) {
  auto field = findTextField(view);
  if (!field) return ::testing::AssertionFailure() << "type: no text field (not found?)";
  // Tapping first makes the field first responder, as a student would, before any text goes in.
  auto r = tap(field);
  if (!r) return ::testing::AssertionFailure() << "type: " << r.message();
  if (auto f = std::dynamic_pointer_cast<ui::TextField>(field)) {
    if (!f->isEnabled()) return ::testing::AssertionFailure() << "type: the field is disabled";
    f->typeText(text);  // one character at a time, through the delegate and the keyboard's filter
    runPending();
    return ::testing::AssertionSuccess();
  }
  if (auto t = std::dynamic_pointer_cast<ui::TextView>(field)) {
    t->typeText(text);
    runPending();
    return ::testing::AssertionSuccess();
  }
  // Not null here: findTextField() only returns views that are a TextField, a TextView or have a
  // native widget, and the first two returned above.
  QWidget* w = field->nativeWidget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    if (!line->isEnabled() || line->isReadOnly())
      return ::testing::AssertionFailure() << "type: the field is disabled";
    line->insert(text);  // as typing: textEdited and textChanged, validator applied
  } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
    if (!edit->isEnabled() || edit->isReadOnly()) return ::testing::AssertionFailure() << "type: the view is disabled";
    edit->insertPlainText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    if (!plain->isEnabled() || plain->isReadOnly())
      return ::testing::AssertionFailure() << "type: the view is disabled";
    plain->insertPlainText(text);
  } else {
    return ::testing::AssertionFailure() << "type: " << describe(*field).toStdString() << " has no editor";
  }
  runPending();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::replaceText(const std::shared_ptr<ui::View>& view, const QString& text) {
  auto field = findTextField(view);
  if (!field) return ::testing::AssertionFailure() << "replaceText: no text field (not found?)";
  if (std::dynamic_pointer_cast<ui::TextField>(field) || std::dynamic_pointer_cast<ui::TextView>(field)) {
    auto r = tap(field);
    if (!r) return r;
    // Deletes as the student would (the delegate sees each change), then types.
    auto clearAndType = [&text](auto& editor) {
      while (!editor.text().isEmpty()) {
        const int before = int(editor.text().size());
        editor.setCursorPosition(before);
        editor.deleteBackward();
        if (int(editor.text().size()) >= before) break;  // the delegate refused
      }
      editor.typeText(text);
    };
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(field))
      clearAndType(*f);
    else if (auto t = std::dynamic_pointer_cast<ui::TextView>(field))
      clearAndType(*t);
    runPending();
    return ::testing::AssertionSuccess();
  }
  QWidget* w = field->nativeWidget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    auto r = tap(field);
    if (!r) return r;
    // Selecting all and then inserting replaces the whole text in one edit.
    line->selectAll();
    line->insert(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
    auto r = tap(field);
    if (!r) return r;
    edit->selectAll();
    edit->insertPlainText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    auto r = tap(field);
    if (!r) return r;
    plain->selectAll();
    plain->insertPlainText(text);
  } else {
    return ::testing::AssertionFailure() << "replaceText: no editor";
  }
  runPending();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::pressReturn(const std::shared_ptr<ui::View>& view) {
  auto field = findTextField(view);
  if (!field) return ::testing::AssertionFailure() << "pressReturn: no text field (not found?)";
  if (auto f = std::dynamic_pointer_cast<ui::TextField>(field)) {
    f->pressReturn();
    runPending();
    return ::testing::AssertionSuccess();
  }
  if (auto t = std::dynamic_pointer_cast<ui::TextView>(field)) {
    t->pressReturn();
    runPending();
    return ::testing::AssertionSuccess();
  }
  // Not null, for the same reason as in type(); the Return key is sent as a press and a release
  // carrying "\r".
  QWidget* w = field->nativeWidget();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(w, &down);
  QApplication::sendEvent(w, &up);
  runPending();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::beginDrag(const std::shared_ptr<ui::View>& view, const QPointF& delta,
                                                   double seconds, int steps) {
  auto r = press(view);
  if (!r) return ::testing::AssertionFailure() << "drag: " << r.message();
  // At least one step, so the division below never divides by zero. With delta (100, 0), 0.3 s and
  // 10 steps, each move advances the clock 0.03 s and the finger 10 points, and step 10 lands
  // exactly on start + delta.
  steps = std::max(1, steps);
  const QPointF start = dragPoint_;
  for (int i = 1; i <= steps; ++i) {
    clock_->advance(seconds / steps);
    dragPoint_ = start + delta * (double(i) / steps);
    window_->touches().move(dragPoint_);
  }
  // Timers ran during each clock step; only the appearance callbacks are flushed here, once, at
  // the end.
  ui::AppearanceQueue::shared().flush();
  return ::testing::AssertionSuccess();
}

// release() lifts the finger at the last drag point and runs what is due.
void ScreenDriver::endDrag() { release(); }

::testing::AssertionResult ScreenDriver::drag(const std::shared_ptr<ui::View>& view, const QPointF& delta,
                                              double seconds, int steps) {
  auto r = beginDrag(view, delta, seconds, steps);
  if (!r) return r;
  endDrag();
  return ::testing::AssertionSuccess();
}

// ---- Controllers ----

std::shared_ptr<ui::ViewController> ScreenDriver::rootViewController() const {
  return window_ ? ui::rootViewController(*window_) : nullptr;
}

std::shared_ptr<ui::ViewController> ScreenDriver::topViewController() const {
  auto c = rootViewController();
  // The guard caps the walk at 1000 steps. Presentations are followed first, then a navigation
  // stack's top, then a tab bar's selection: a tab controller presenting a navigation controller
  // leads to that stack's top screen.
  for (int guard = 0; c && guard < 1000; ++guard) {
    if (auto p = c->presentedViewController()) {
      c = p;
      continue;
    }
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(c)) {
      if (auto top = nav->topViewController()) {
        c = top;
        continue;
      }
    }
    if (auto tab = std::dynamic_pointer_cast<ui::TabBarController>(c)) {
      if (auto sel = tab->selectedViewController()) {
        c = sel;
        continue;
      }
    }
    break;
  }
  return c;
}

std::shared_ptr<ui::NavigationController> ScreenDriver::topNavigationController() const {
  auto top = topViewController();
  // Null when the top screen is not inside a navigation stack.
  return top ? top->navigationController() : nullptr;
}

std::vector<std::shared_ptr<ui::ViewController>> ScreenDriver::presentedControllers() const {
  std::vector<std::shared_ptr<ui::ViewController>> out;
  auto c = rootViewController();
  // The root itself is not listed, only what it presents, one after another.
  while (c) {
    c = c->presentedViewController();
    if (c) out.push_back(c);
  }
  return out;
}

std::shared_ptr<ui::ViewController> ScreenDriver::topPresented() const {
  auto list = presentedControllers();
  return list.empty() ? nullptr : list.back();
}

// Comes from the alert controller's own record of the topmost alert, not from a walk of this
// window.
std::shared_ptr<ui::AlertController> ScreenDriver::alert() const { return ui::AlertController::topAlert(); }

::testing::AssertionResult ScreenDriver::chooseInAlert(const QString& buttonTitle) {
  auto a = alert();
  if (!a) return ::testing::AssertionFailure() << "no alert or action sheet is showing";
  // An exact title match; with duplicate titles, the first one is chosen.
  int index = int(a->buttonTitles().indexOf(buttonTitle));
  if (index < 0) {
    return ::testing::AssertionFailure() << "the alert has no button \"" << buttonTitle.toStdString()
                                         << "\"; it has: " << a->buttonTitles().join(" | ").toStdString();
  }
  return tap(a->buttonAtIndex(index));
}

// ---- Reading ----

QString ScreenDriver::snapshot(const QString& name) {
  auto r = root();
  // With no root there is no file and no contrast check.
  if (!r) return QString();
  QString dir = qEnvironmentVariable("KEMORA_SCREENS_DIR");
  if (dir.isEmpty()) {
    const QString source = qEnvironmentVariable("KEMORA_SOURCE_DIR");
    // Folder choice: the environment variable when set, else the source folder's build/screens,
    // else screens under the current folder.
    dir = (source.isEmpty() ? QDir::currentPath() : source + "/build") + "/screens";
  }
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  const QImage shown = ui::snapshot(*r, 2.0, true);
  // Every text on a snapshotted screen must read against what is behind it,
  // in the snapshot and at the window's own scale on an ordinary screen.
  const auto seen = [this](const ui::View& v) { return isSeen(v); };
  const QImage shownAt1 = ui::snapshot(*r, 1.0, true);
  QStringList problems = contrast::check(*r, shown, name, seen);
  problems += contrast::check(*r, shownAt1, name, seen);
  // Where a native field or page shows, the window paints what lies over it
  // through a cover of its own, at the cover's own offset, which a snapshot
  // never does: the texts are judged on the window's own pixels too.
  bool natives = false;
  // Native widgets are looked for only when the visible window's own view is the one snapshotted,
  // and only among its direct child widgets.
  if (window_ && window_->isVisible() && window_->view() == r)
    for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) natives |= child->isVisible();
  if (natives) {
    for (const qreal scale : {1.0, 2.0})
      for (const QString& problem : contrast::check(*r, windowPixels(scale), name, seen))
        problems << QStringLiteral("on the window's own pixels: ") + problem;
  }
  // Beside the snapshot, the screen as the window shows it on an ordinary screen.
  shownAt1.save(dir + "/" + name + "@1x.png", "PNG");
  // Each problem is a non-fatal failure, so the test goes on and the snapshot is still written.
  for (const QString& problem : problems)
    ADD_FAILURE() << problem.toStdString()
                  << "\n  (mend the picture or colour behind it; a text that may stay so goes in the exceptions of "
                     "tests/support/ContrastCheck.cpp with its screen and reason)";
  // The path of the 2x image, or an empty string when saving fails.
  return shown.save(path, "PNG") ? path : QString();
}

QImage ScreenDriver::windowPixels(qreal scale) {
  // Runs what is due so the pixels match the current state; window() makes a window if none
  // exists.
  runPending();
  ui::Window& w = window();
  // Sized in device pixels: a 375×667 window at scale 2.0 gives a 750×1334 image, and the device
  // pixel ratio lets painting use window points.
  QImage image((QSizeF(w.size()) * scale).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  // Rendering below draws children only, not the window's background, so areas nothing paints stay
  // this black.
  image.fill(Qt::black);
  // Rendered as the backing store is painted: each child widget (a native
  // field, a cover over it) through its own offset into the window's pixels.
  w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QString ScreenDriver::describe(const ui::View& view) {
  // For example a class name, then "(10, 20, 100, 44) tag=3 "OK" no-touch". A tag of 0 is left
  // out, and "transparent" uses the view's own alpha rather than what is presented.
  QString s = view.className() + " " + rectText(view.presentedRectInRoot());
  if (view.tag() != 0) s += QStringLiteral(" tag=%1").arg(view.tag());
  const QString t = textOf(view);
  if (!t.isEmpty()) s += " \"" + t + "\"";
  if (view.isHidden()) s += " hidden";
  if (view.alpha() < 0.01) s += " transparent";
  if (!view.isUserInteractionEnabled()) s += " no-touch";
  return s;
}

QString ScreenDriver::dump() const {
  QString out;
  // Two spaces of indent per depth, the window's view at depth zero, children in subview order.
  std::function<void(const std::shared_ptr<ui::View>&, int)> walk = [&](const std::shared_ptr<ui::View>& v, int depth) {
    out += QString(depth * 2, ' ') + describe(*v) + "\n";
    for (const auto& s : v->subviews()) walk(s, depth + 1);
  };
  if (auto r = root()) walk(r, 0);
  return out;
}
