#pragma once
// The application window: one Qt widget of the phone screen's size in points
// that paints a view tree and turns mouse presses, moves and releases into
// touches. Its own view (view()) covers the screen; the root view sits at the
// bottom of it and overlays (presentations, HUDs, guides) go above.
//
// Painting is on demand: a view that changes asks for its area to be
// repainted and Qt coalesces the requests into one paint per frame; nothing
// repaints while nothing changes. A paint draws only the views that reach the
// area being repainted. Native widgets are put over their views just before
// each paint, so a frame that moves them is still one paint.
//
// Native widgets (text fields, web pages) are child widgets kept over their
// views' frames, clipped by their clipping ancestors. Qt composites child
// widgets in stacking order, so what the tree paints after such a view (a
// title label laid over a field, a hint, a dialog) would be hidden under the
// widget. Where painted views lie over a native widget, a transparent cover
// widget stacked just above it paints them again, and the window paints only
// what lies below the widget there: a clear label's glyphs sit over the
// field's text without hiding the rest of it, a translucent hint darkens the
// page under it once. A native widget under an opaque view that hides all of
// it is hidden. Mouse presses on a native widget where a view above it takes
// the touch go to the window, and do not focus the widget: the window gives
// a native widget the focus on a click only for a press that is its own.
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Window : public QWidget {
  Q_OBJECT
 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  static QRectF screenBounds();    // (0, 0, screen size in points)
  static QSizeF mainScreenSize();
  // The window most recently made key (null before any).
  static Window* keyWindow();
  void makeKeyAndVisible();
  void makeKey();

  std::shared_ptr<View> view() const { return view_; }
  void setRootView(const std::shared_ptr<View>& root);
  std::shared_ptr<View> rootView() const { return root_.lock(); }
  void addOverlay(const std::shared_ptr<View>& overlay);  // on top of everything

  TouchDispatcher& touches() { return dispatcher_; }

  // Repaint requests, in window (point) coordinates.
  void invalidate(const QRectF& rect);
  void invalidateAll();
  // Runs pending layout and puts native widgets over their views. Runs by
  // itself before each paint and after tree changes.
  void layoutAndSync();
  // Asks for layoutAndSync() on the next turn of the loop (coalesced).
  void scheduleSync();
  // Puts native widgets (and their covers) over their views now (no layout pass).
  void syncNativeWidgets();
  int paintCount() const { return paintCount_; }
  bool hasPendingRepaint() const { return pendingRepaint_; }
  // Renders the whole window (as snapshot() renders a view).
  QImage grab(qreal scale = 1.0);

  // Work that the first frame does not need and would hold up (starting the
  // page engine) waits for it. From its showing to its first paint a window
  // awaits its first frame; while one does, each block given to
  // afterFirstFrame() waits, and once no window awaits any longer (painted,
  // hidden or gone) the blocks run in the order given, one per turn of the
  // loop, after the frame has reached the screen. A window that never paints
  // (shown minimised) holds them kFirstFrameWait seconds at most. With no
  // window awaiting, a block runs on the next turn.
  static constexpr double kFirstFrameWait = 2.0;
  static bool isAwaitingFirstFrame();
  static void afterFirstFrame(std::function<void()> block);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::shared_ptr<View> view_;
  std::weak_ptr<View> root_;
  TouchDispatcher dispatcher_;
  // A native widget over its view, in paint order, with the cover that
  // paints what lies above it (its region in window coordinates).
  struct Native {
    QPointer<QWidget> widget;
    std::weak_ptr<View> node;
    QPointer<QWidget> cover;
    QRegion coverRegion;
  };
  void restackNatives();
  std::vector<Native> natives_;
  QPointer<QWidget> forwardingFrom_;  // a press on a native widget went to the window
  void stopAwaitingFirstFrame();
  int paintCount_ = 0;
  bool awaitingFirstFrame_ = false;
  bool pendingRepaint_ = false;
  bool syncPosted_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ui
