// The window: screen size from the settings, on-demand painting, mouse to
// touches, native widgets kept over their views, work held until the first
// frame.
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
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

// ---- What native widgets show against the painted tree, on the window's
// own pixels (Qt's grab of the window draws its child widgets, as the
// screen does). Only the loop runs between a change and a grab: no layout
// pass is asked for.

const QColor kFieldText(220, 0, 0);
const QColor kLabelText(0, 0, 220);

bool windowColorNear(QColor c, QColor want, int tolerance = 40) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

int windowPixelsOf(const QImage& image, const QRect& rect, QColor want, int tolerance = 40) {
  const QRect r = rect.intersected(image.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (windowColorNear(image.pixelColor(x, y), want, tolerance)) ++n;
  return n;
}

QFont windowBigFont() {
  QFont f;
  f.setPixelSize(28);
  f.setBold(true);
  return f;
}

class WindowPixels : public WindowTest {
 protected:
  ui::Window window;
  std::shared_ptr<ui::View> root = ui::View::create();
  std::shared_ptr<ui::TextField> field;

  void SetUp() override {
    window.setRootView(root);
    root->setBackgroundColor(Qt::white);
    field = ui::TextField::create(QRectF(20, 100, 300, 44));
    field->setFont(windowBigFont());
    field->setTextColor(kFieldText);
    field->setText(QStringLiteral("WWWWWWWWWWWW"));
    root->addSubview(field);
    window.show();
  }
  void TearDown() override {
    ui::TextField::endEditing(*root);
    WindowTest::TearDown();
  }
  // The window as the screen shows it, once the loop has run.
  QImage shot() {
    for (int i = 0; i < 3; ++i) {
      clock.runPending();
      settle();
    }
    return window.QWidget::grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect fieldRect() const { return field->frame().toAlignedRect(); }
  // The field's first character and the rest of its text.
  QRect firstCharacter() const { return QRect(20, 100, 22, 44); }
};

TEST_F(WindowPixels, AClearLabelOverAFieldHidesItOnlyUnderItsGlyphs) {
  // The title label of a form field: its frame lies over the field's start,
  // its text sits at the right of that frame.
  auto title = ui::Label::create(QRectF(0, 100, 200, 44));
  title->setText(QStringLiteral("II"));
  title->setFont(windowBigFont());
  title->setTextColor(kLabelText);
  title->setTextAlignment(ui::TextAlignment::Right);
  root->addSubview(title);
  const QImage img = shot();
  EXPECT_GT(windowPixelsOf(img, firstCharacter(), kFieldText), 40) << "the field's first character shows";
  EXPECT_GT(windowPixelsOf(img, QRect(150, 100, 50, 44), kLabelText), 40) << "the label's glyphs show over the field";
  EXPECT_TRUE(field->nativeWidget()->isVisible());
}

TEST_F(WindowPixels, WhatLiesAboveAFieldIsSeenAboveIt) {
  // A 2-second hint's panel as the screen adds it, an overlay of the window
  // (a guide), a dialog's backdrop in a presented layer: each translucent,
  // each over the field's text, which must not show through undimmed.
  const QColor panel(0, 0, 0, 204);
  const QColor dimmedText(44, 0, 0);  // the text under the panel
  enum class Where { InTheScreen, WindowOverlay, InALaterLayer };
  for (Where where : {Where::InTheScreen, Where::WindowOverlay, Where::InALaterLayer}) {
    SCOPED_TRACE(int(where));
    auto hint = ui::View::create(QRectF(100, 80, 150, 84));
    hint->setBackgroundColor(panel);
    hint->setCornerRadius(6);
    std::shared_ptr<ui::View> layer;
    if (where == Where::InTheScreen) root->addSubview(hint);
    if (where == Where::WindowOverlay) window.addOverlay(hint);
    if (where == Where::InALaterLayer) {
      layer = ui::View::create(ui::Window::screenBounds());
      window.addOverlay(layer);
      layer->addSubview(hint);
    }
    const QImage img = shot();
    const QRect under(110, 100, 130, 44);
    EXPECT_EQ(windowPixelsOf(img, under, kFieldText), 0) << "the text is not drawn over the hint";
    EXPECT_GT(windowPixelsOf(img, under, dimmedText, 12), 100) << "the text shows dimmed under the hint";
    EXPECT_GT(windowPixelsOf(img, firstCharacter(), kFieldText), 40) << "beside the hint the text shows";
    hint->removeFromSuperview();
    if (layer) layer->removeFromSuperview();
    EXPECT_GT(windowPixelsOf(shot(), under, kFieldText), 100) << "the hint gone, the text shows again";
  }
}


TEST_F(WindowPixels, AFadingPanelWithSubviewsOverAFieldShowsOverIt) {
  // A hint as it fades in or out: a panel with its text, half transparent
  // as one picture, over the field's text and beside it. Where it lies over
  // the field it shows as it does beside the field.
  for (const QPoint at : {QPoint(100, 80), QPoint(0, 60), QPoint(180, 110)}) {
    SCOPED_TRACE(at.x());
    auto hint = ui::View::create(QRectF(at, QSize(150, 84)));
    hint->setBackgroundColor(Qt::black);
    auto text = ui::View::create(QRectF(10, 30, 130, 8));
    text->setBackgroundColor(Qt::blue);
    hint->addSubview(text);
    hint->setAlpha(0.5);
    root->addSubview(hint);
    const QImage img = shot();
    const QRect panel = hint->frame().toAlignedRect();
    const QRect overField = panel.intersected(fieldRect()).adjusted(1, 1, -1, -1);
    ASSERT_FALSE(overField.isEmpty());
    EXPECT_EQ(windowPixelsOf(img, overField, kFieldText), 0) << "the text is not drawn undimmed over the panel";
    // The panel's black at half strength over the white page.
    const QColor grey(128, 128, 128);
    EXPECT_GT(windowPixelsOf(img, overField, grey, 12), overField.width() * overField.height() / 3)
        << "the panel shows over the field";
    // Its blue text at half strength, over the page and over the field's
    // white and red alike: blue shows through everywhere.
    const QRect textRect = text->convertRectToView(text->bounds(), nullptr).toAlignedRect().adjusted(1, 1, -1, -1);
    int bluish = 0;
    for (int y = textRect.top(); y <= textRect.bottom(); ++y)
      for (int x = textRect.left(); x <= textRect.right(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.blue() > c.red() + 10 && c.blue() > c.green() + 10) ++bluish;
      }
    EXPECT_EQ(bluish, textRect.width() * textRect.height());
    hint->removeFromSuperview();
  }
}

TEST_F(WindowPixels, AViewThatPaintsNothingLeavesAFieldAsItWas) {
  const QImage before = shot();
  // A transparent container over the whole screen, a tap area (a button
  // with no title and no picture), a hidden panel, a panel faded out:
  // nothing of them shows.
  auto layer = ui::View::create(ui::Window::screenBounds());
  root->addSubview(layer);
  auto tapArea = ui::Button::create(field->frame());
  layer->addSubview(tapArea);
  auto hidden = ui::View::create(QRectF(0, 90, 375, 60));
  hidden->setBackgroundColor(Qt::black);
  hidden->setHidden(true);
  layer->addSubview(hidden);
  auto faded = ui::View::create(QRectF(0, 90, 375, 60));
  faded->setBackgroundColor(Qt::black);
  faded->setAlpha(0);
  window.addOverlay(faded);
  EXPECT_EQ(shot(), before);
  EXPECT_TRUE(field->nativeWidget()->mask().isEmpty());
}

TEST_F(WindowPixels, AnOpaqueViewOverAllOfAFieldHidesItAndShowingAViewBringsItBack) {
  EXPECT_GT(windowPixelsOf(shot(), fieldRect(), kFieldText), 200);
  // A presented screen over everything: the field goes (and its text with it).
  auto cover = ui::View::create(ui::Window::screenBounds());
  cover->setBackgroundColor(QColor(41, 92, 93));
  window.addOverlay(cover);
  QImage img = shot();
  EXPECT_FALSE(field->nativeWidget()->isVisible());
  EXPECT_EQ(windowPixelsOf(img, fieldRect(), kFieldText), 0);
  // Hidden (no layout pass follows), the field shows again.
  cover->setHidden(true);
  img = shot();
  EXPECT_TRUE(field->nativeWidget()->isVisible());
  EXPECT_GT(windowPixelsOf(img, fieldRect(), kFieldText), 200);
  // A view that was hidden over the field and is shown again hides it again.
  cover->setHidden(false);
  EXPECT_EQ(windowPixelsOf(shot(), fieldRect(), kFieldText), 0);
  // Its field shown by un-hiding an ancestor.
  cover->removeFromSuperview();
  field->setHidden(true);
  EXPECT_EQ(windowPixelsOf(shot(), fieldRect(), kFieldText), 0);
  field->setHidden(false);
  EXPECT_GT(windowPixelsOf(shot(), fieldRect(), kFieldText), 200);
}

TEST_F(WindowPixels, APressOnAFieldWhereAViewAboveTakesTheTouchGoesToThatView) {
  // The clear button at the field's right end, as the form fields have.
  auto clear = ui::Button::create(QRectF(280, 110, 30, 24));
  clear->setBackgroundColor(Qt::gray);
  int taps = 0;
  clear->onTouchUpInside([&] { ++taps; });
  root->addSubview(clear);
  shot();
  QWidget* edit = field->nativeWidget();
  ASSERT_TRUE(edit->isVisible());
  ui::TextField::endEditing(*root);
  ASSERT_FALSE(field->isEditing());
  const QPointF at = QPointF(295, 122) - QPointF(edit->pos());
  mouse(edit, QEvent::MouseButtonPress, at);
  mouse(edit, QEvent::MouseButtonRelease, at);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(field->isEditing());
}

TEST_F(WindowPixels, AClickOnAButtonLeavesTheFieldBeingEdited) {
  // As on the phone: a tap on "发送" beside a chat's field sends without
  // taking the keyboard from the field. A click the platform delivers (not a
  // synthetic event) is what moves Qt's keyboard focus.
  auto button = ui::Button::create(QRectF(20, 300, 100, 40));
  button->setBackgroundColor(Qt::gray);
  int taps = 0;
  button->onTouchUpInside([&] { ++taps; });
  root->addSubview(button);
  window.activateWindow();
  shot();
  ASSERT_TRUE(field->becomeFirstResponder());
  shot();
  ASSERT_TRUE(field->isEditing());
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(70, 320));
  shot();
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(field->isEditing());
}

// Clicks the platform delivers (as a student's tap arrives: through the
// top-level window, which hands them to the child widget under the point) on
// a field that a dialog partly covers: Qt gives the keyboard focus to the
// widget under the press before anyone sees the press, so the covered field
// must not take it.
TEST_F(WindowPixels, AClickOnADialogOverAFieldRunsTheDialogAndLeavesTheField) {
  // A one-line field and a text box (whose press lands on its viewport).
  auto box = ui::TextView::create(QRectF(20, 200, 300, 80));
  root->addSubview(box);
  struct Case {
    const char* name;
    std::shared_ptr<ui::View> input;
    QWidget* (*widget)(ui::View&);
    bool (*editing)(ui::View&);
  };
  const Case cases[] = {
      {"field", field, [](ui::View& v) { return v.nativeWidget(); },
       [](ui::View& v) { return static_cast<ui::TextField&>(v).isEditing(); }},
      {"text box", box, [](ui::View& v) { return v.nativeWidget(); },
       [](ui::View& v) { return static_cast<ui::TextView&>(v).isFirstResponder(); }},
  };
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRectF f = c.input->frame();
    auto dim = ui::View::create(root->bounds());
    dim->setBackgroundColor(QColor(0, 0, 0, 100));
    auto panel = ui::View::create(QRectF(40, f.top() - 40, 240, 120));
    panel->setBackgroundColor(Qt::white);
    auto confirm = ui::Button::create(QRectF(100, 50, 120, 40));  // over the input's middle
    confirm->setBackgroundColor(Qt::gray);
    int taps = 0;
    confirm->onTouchUpInside([&] {
      ++taps;
      dim->removeFromSuperview();
    });
    panel->addSubview(confirm);
    dim->addSubview(panel);
    window.addOverlay(dim);
    shot();
    ASSERT_TRUE(c.widget(*c.input)->isVisible());
    ASSERT_FALSE(c.editing(*c.input));
    const QPoint at(200, int(f.top()) + 30);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    shot();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(c.editing(*c.input));
    EXPECT_FALSE(c.widget(*c.input)->hasFocus());
    // With nothing over it, a click on the input still edits it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    shot();
    EXPECT_TRUE(c.editing(*c.input));
    EXPECT_TRUE(c.widget(*c.input)->hasFocus());
    ui::TextField::endEditing(*root);
    shot();
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // the next click is no double click
  }
}

// A press on a field being edited, under a clear button that paints nothing
// (no cover there): the button takes it and the cursor stays.
TEST_F(WindowPixels, AClickOnAViewOverAFieldBeingEditedDoesNotMoveItsCursor) {
  auto catcher = ui::Button::create(QRectF(20, 100, 150, 44));
  int taps = 0;
  catcher->onTouchUpInside([&] { ++taps; });
  root->addSubview(catcher);
  window.activateWindow();
  shot();
  ASSERT_TRUE(field->becomeFirstResponder());
  shot();
  auto* edit = qobject_cast<QLineEdit*>(field->nativeWidget());
  ASSERT_NE(edit, nullptr);
  edit->setCursorPosition(edit->text().size());
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 120));
  shot();
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

// ---- Work held until the first frame ----

class FirstFrameTest : public WindowTest {
 protected:
  ~FirstFrameTest() override {
    for (int i = 0; i < 10; ++i) turn();  // nothing of this test runs in the next
  }
  std::function<void()> piece(int n) {
    return [this, n] { ran.push_back(n); };
  }
  // One pass of Qt's loop, once a turn armed before it is due.
  static void turn() {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  // Passes of the loop until `count` pieces have run (at most 20), each
  // running one piece at most.
  void runUntil(size_t count, const char* what) {
    for (int i = 0; i < 20 && ran.size() < count; ++i) {
      const size_t before = ran.size();
      turn();
      EXPECT_LE(ran.size(), before + 1) << what << ": one piece a turn";
    }
  }
  std::vector<int> ran;
};

TEST_F(FirstFrameTest, WorkWaitsForAShownWindowsFirstPaintThenRunsOnePieceATurn) {
  // No window awaits its first frame: on a later turn, not at once.
  ui::Window::afterFirstFrame(piece(0));
  EXPECT_TRUE(ran.empty());
  runUntil(1, "no window");
  EXPECT_EQ(ran, std::vector<int>{0});

  ui::Window w;
  w.setRootView(ui::View::create());
  EXPECT_FALSE(ui::Window::isAwaitingFirstFrame()) << "made, not shown";
  w.show();
  EXPECT_TRUE(ui::Window::isAwaitingFirstFrame());
  ui::Window::afterFirstFrame(piece(1));
  ui::Window::afterFirstFrame(piece(2));
  ui::Window::afterFirstFrame(piece(3));
  clock.advance(ui::Window::kFirstFrameWait / 2);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, std::vector<int>{0}) << "nothing before the window has painted";

  // Shown on the screen, it paints; the work follows, one piece a turn.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  if (w.paintCount() == 0) w.repaint();
  ASSERT_EQ(w.paintCount(), 1);
  EXPECT_FALSE(ui::Window::isAwaitingFirstFrame());
  EXPECT_EQ(ran, std::vector<int>{0}) << "not within the paint";
  runUntil(4, "painted");
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  // Painted once, the window holds nothing back again.
  w.hide();
  w.show();
  EXPECT_FALSE(ui::Window::isAwaitingFirstFrame());
}

TEST_F(FirstFrameTest, AWindowThatDoesNotPaintHoldsWorkUntilHiddenGoneOrTheTimeLimit) {
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<ui::Window>&)> end;
  };
  const Case cases[] = {
      {"hidden", [](std::unique_ptr<ui::Window>& w) { w->hide(); }},
      {"gone", [](std::unique_ptr<ui::Window>& w) { w.reset(); }},
      {"the time limit", [this](std::unique_ptr<ui::Window>&) { clock.advance(1e-3); }},
  };
  for (const Case& c : cases) {
    ran.clear();
    auto w = std::make_unique<ui::Window>();
    w->setUpdatesEnabled(false);  // shown, but it never paints
    w->show();
    ASSERT_TRUE(ui::Window::isAwaitingFirstFrame()) << c.what;
    ui::Window::afterFirstFrame(piece(1));
    ui::Window::afterFirstFrame(piece(2));
    clock.advance(ui::Window::kFirstFrameWait - 1e-3);
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_TRUE(ran.empty()) << c.what;
    c.end(w);
    runUntil(2, c.what);
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << c.what;
    if (w) EXPECT_EQ(w->paintCount(), 0) << c.what;
  }
}

// Work queued while no window awaits, held at its turn by a window shown
// meanwhile that never paints, waits the time limit at most too.
TEST_F(FirstFrameTest, WorkQueuedBeforeAWindowIsShownWaitsNoLongerThanTheTimeLimit) {
  ui::Window::afterFirstFrame(piece(1));
  ui::Window::afterFirstFrame(piece(2));
  auto w = std::make_unique<ui::Window>();
  w->setUpdatesEnabled(false);  // shown, but it never paints
  w->show();
  ASSERT_TRUE(ui::Window::isAwaitingFirstFrame());
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_TRUE(ran.empty()) << "held back by the window";
  clock.advance(ui::Window::kFirstFrameWait - 1e-3);
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_TRUE(ran.empty()) << "before the limit";
  clock.advance(1e-3);
  runUntil(2, "the time limit");
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(w->paintCount(), 0);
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
