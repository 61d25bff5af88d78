// The window: screen size from the settings, on-demand painting, mouse to
// touches, native widgets kept over their views.
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

class NativeView : public ui::View {
 public:
  using View::View;
  ~NativeView() override { delete widget; }
  QWidget* nativeWidget() const override { return widget; }
  QLabel* widget = new QLabel("native");
};

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void mouse(QWidget* w, QEvent::Type type, QPointF p) {
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class WindowTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  QSize savedScreen = platform::Settings::current().screen;
  void TearDown() override {
    platform::Settings::current().screen = savedScreen;
    ui::Animator::shared().reset();
  }
};

TEST_F(WindowTest, ScreenSizeComesFromTheSettings) {
  platform::Settings::current().screen = QSize(320, 568);
  EXPECT_EQ(ui::Window::screenBounds(), QRectF(0, 0, 320, 568));
  EXPECT_DOUBLE_EQ(ui::d(750), 320);
  EXPECT_DOUBLE_EQ(ui::d(704), 320 * 704 / 750.0);
  ui::Window w;
  EXPECT_EQ(w.size(), QSize(320, 568));
  EXPECT_EQ(w.view()->frame(), QRectF(0, 0, 320, 568));
  platform::Settings::current().screen = QSize(0, 0);  // a broken setting: the default
  EXPECT_EQ(ui::mainScreenSize(), QSizeF(375, 667));
}

TEST_F(WindowTest, PaintsOnlyWhenSomethingChanged) {
  ui::Window w;
  auto root = ui::View::create();
  w.setRootView(root);
  EXPECT_EQ(root->frame(), ui::Window::screenBounds());
  EXPECT_EQ(root->window(), &w);
  w.show();
  settle();
  const int first = w.paintCount();
  EXPECT_GE(first, 1);
  clock.advance(1.0);
  settle();
  EXPECT_EQ(w.paintCount(), first);  // idle: no repaint loop
  root->setBackgroundColor(QColor(41, 92, 93));
  root->setAlpha(0.9);
  settle();
  EXPECT_EQ(w.paintCount(), first + 1);  // coalesced into one paint
  EXPECT_EQ(w.grab().pixelColor(10, 10).green(), int(92 * 0.9 + 0.5));
  // An animation repaints while it runs, and stops when it ends.
  ui::animate(0.1, [&] { root->setAlpha(1); });
  for (int i = 0; i < 8; ++i) {
    clock.advance(1.0 / 60);
    settle();
  }
  const int afterAnimation = w.paintCount();
  EXPECT_GT(afterAnimation, first + 2);
  clock.advance(1.0);
  settle();
  EXPECT_EQ(w.paintCount(), afterAnimation);
}

TEST_F(WindowTest, MouseBecomesTouches) {
  ui::Window w;
  auto root = ui::View::create();
  w.setRootView(root);
  auto button = ui::Button::create(QRectF(20, 20, 100, 44));
  int taps = 0;
  button->onTouchUpInside([&] { ++taps; });
  root->addSubview(button);
  mouse(&w, QEvent::MouseButtonPress, QPointF(30, 30));
  EXPECT_TRUE(button->isHighlighted());
  mouse(&w, QEvent::MouseMove, QPointF(35, 32));
  mouse(&w, QEvent::MouseButtonRelease, QPointF(35, 32));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(WindowTest, OverlaysSitAboveTheRootView) {
  ui::Window w;
  auto root = ui::View::create();
  w.setRootView(root);
  auto overlay = ui::View::create(ui::Window::screenBounds());
  w.addOverlay(overlay);
  EXPECT_EQ(w.touches().hitTest(QPointF(5, 5)), overlay);
  auto other = ui::View::create();
  w.setRootView(other);  // a new root replaces the old one, still under the overlay
  EXPECT_EQ(root->superview(), nullptr);
  EXPECT_EQ(w.view()->subviews().front(), other);
  EXPECT_EQ(w.view()->subviews().back(), overlay);
}

TEST_F(WindowTest, NativeWidgetFollowsItsViewAndItsClip) {
  ui::Window w;
  auto root = ui::View::create();
  w.setRootView(root);
  auto scroller = ui::View::create(QRectF(0, 100, 375, 200));
  scroller->setClipsToBounds(true);
  root->addSubview(scroller);
  auto field = std::make_shared<NativeView>(QRectF(20, 10, 200, 40));
  scroller->addSubview(field);
  w.show();
  w.layoutAndSync();
  QLabel* native = field->widget;
  EXPECT_EQ(native->parentWidget(), &w);
  EXPECT_EQ(native->geometry(), QRect(20, 110, 200, 40));
  EXPECT_TRUE(native->isVisible());
  EXPECT_TRUE(native->mask().isEmpty());
  // Scrolled half out of the clipping view: the outside half is masked off.
  scroller->setBoundsOrigin(QPointF(0, 30));
  w.layoutAndSync();
  EXPECT_EQ(native->geometry(), QRect(20, 80, 200, 40));
  EXPECT_EQ(native->mask().boundingRect(), QRect(0, 20, 200, 20));
  // Hidden with an ancestor, shown again.
  scroller->setHidden(true);
  w.layoutAndSync();
  EXPECT_FALSE(native->isVisible());
  scroller->setHidden(false);
  w.layoutAndSync();
  EXPECT_TRUE(native->isVisible());
  // Taken out of the window: hidden and handed back.
  field->removeFromSuperview();
  EXPECT_FALSE(native->isVisible());
  EXPECT_EQ(native->parentWidget(), nullptr);
}

TEST_F(WindowTest, ViewsPaintedAfterANativeWidgetAreNotHiddenUnderIt) {
  ui::Window w;
  auto root = ui::View::create();
  w.setRootView(root);
  auto field = std::make_shared<NativeView>(QRectF(20, 100, 200, 40));
  root->addSubview(field);
  // A transparent container over everything paints nothing and covers nothing.
  auto layer = ui::View::create(ui::Window::screenBounds());
  root->addSubview(layer);
  // Nor does a tap area over it: a button with no title and no picture.
  auto tapArea = ui::Button::create(field->frame());
  root->addSubview(tapArea);
  w.show();
  w.layoutAndSync();
  QLabel* native = field->widget;
  EXPECT_TRUE(native->isVisible());
  EXPECT_TRUE(native->mask().isEmpty());

  // A hint panel over the field's right half: that half is masked off.
  auto hint = ui::View::create(QRectF(120, 90, 200, 60));
  hint->setBackgroundColor(QColor(0, 0, 0, 200));
  layer->addSubview(hint);
  w.layoutAndSync();
  EXPECT_TRUE(native->isVisible());
  EXPECT_EQ(native->mask().boundingRect(), QRect(0, 0, 100, 40));

  // A full screen over it (a presented dialog's backdrop): the field goes.
  auto backdrop = ui::View::create(ui::Window::screenBounds());
  backdrop->setBackgroundColor(QColor(0, 0, 0, 150));
  root->addSubview(backdrop);
  w.layoutAndSync();
  EXPECT_FALSE(native->isVisible());

  // Gone again: the field shows whole.
  backdrop->removeFromSuperview();
  hint->removeFromSuperview();
  w.layoutAndSync();
  EXPECT_TRUE(native->isVisible());
  EXPECT_TRUE(native->mask().isEmpty());
}

TEST_F(WindowTest, WindowDiesBeforeItsViews) {
  auto root = ui::View::create();
  auto field = std::make_shared<NativeView>(QRectF(0, 0, 10, 10));
  root->addSubview(field);
  {
    ui::Window w;
    w.setRootView(root);
    w.layoutAndSync();
    EXPECT_EQ(field->widget->parentWidget(), &w);
  }
  EXPECT_EQ(root->window(), nullptr);
  EXPECT_EQ(field->widget->parentWidget(), nullptr);  // not deleted with the window
  root->setBackgroundColor(Qt::red);  // no window to tell: nothing happens
}

}  // namespace
