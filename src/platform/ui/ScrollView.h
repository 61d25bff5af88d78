#pragma once
// A scroll view: a window onto content larger than itself. The content offset
// is the bounds origin, so subviews are laid out in content coordinates and
// move when the offset changes.
//
// The student scrolls by dragging (a pan recognizer on the scroll view sees
// the touches of every descendant, so a drag that starts on a button or a
// cell still scrolls; the button's touch is cancelled) and with the mouse
// wheel (the window calls ScrollView::deliverWheel). While a drag is under
// way the main scheduler is "tracking": default-mode timers stand still,
// common-mode timers run.
//
// Nested scroll views (a horizontal pager of vertical pages): a drag goes to
// the innermost scroll view that can move along the drag's main direction;
// the others let it pass.
//
// Delegate callbacks arrive on the main loop, in the phone platform's order:
// willBeginDragging, didScroll (each move), didEndDragging(willDecelerate),
// then, when the view goes on moving by itself, didEndDecelerating.
#include "platform/ui/View.h"

#include <QPointF>
#include <QSizeF>
#include <memory>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {

class ScrollView;
class Touch;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  // After an animated setContentOffset (or scrollToTop/scrollToRow) arrives.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

class ScrollView : public View {
 public:
  explicit ScrollView(const QRectF& frame = QRectF());
  ~ScrollView() override;
  static std::shared_ptr<ScrollView> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("ScrollView"); }

  // ---- Content ----
  QSizeF contentSize() const { return contentSize_; }
  // A content size no larger than the view along an axis means no scrolling
  // along it ("3·W wide and 0 high" scrolls only sideways).
  void setContentSize(const QSizeF& size);
  QPointF contentOffset() const { return boundsOrigin(); }
  // Sets the offset as given (not clamped), firing scrollViewDidScroll when it
  // changes; animated moves over 0.3 s and ends with
  // scrollViewDidEndScrollingAnimation. A drag or a newer call replaces a
  // running animation.
  void setContentOffset(const QPointF& offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets);
  // The smallest and largest offsets a drag or the wheel reaches.
  QPointF minimumContentOffset() const;
  QPointF maximumContentOffset() const;
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // ---- Behaviour ----
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  // The page shown: the whole part of offset.x / width (0 for a zero width).
  int currentPage() const;
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on);
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on);
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  // Back to the top of the content (offset.y = -inset.top), keeping x.
  void scrollToTop(bool animated = false);
  // The least movement that brings a rectangle (content coordinates) into view.
  void scrollRectToVisible(const QRectF& rect, bool animated = false);

  // ---- State ----
  bool isTracking() const { return touching_; }      // a finger is down on the content
  bool isDragging() const { return dragging_; }      // the content follows a drag
  bool isDecelerating() const { return decelerating_; }
  bool isAnimatingOffset() const { return animating_ && !decelerating_; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

  // ---- The wheel ----
  // Scrolls by a wheel movement in points (Qt's sign: positive y when the
  // wheel turns away from the student, which shows content further up).
  // Returns false when this view cannot move in that direction (at its edge,
  // disabled, not scrollable), so an enclosing scroll view may take it. A
  // paging view settles on a page shortly after the wheel stops.
  virtual bool wheel(const QPointF& delta);
  // For the window: hands a wheel movement at a point (root coordinates) to
  // the innermost visible scroll view under it that can move that way.
  // Returns whether one took it.
  static bool deliverWheel(View& root, const QPointF& point, const QPointF& delta);

  // Drag hooks (the pan recognizer calls these; tests and the screen driver
  // may call them through the touch path instead).
  void beginDrag(const QPointF& windowPoint);
  void dragTo(const QPointF& windowPoint);
  void endDrag(const QPointF& velocity);  // points per second, window axes
  void cancelDrag();

  // Distance in points a touch must move (beyond) before a drag starts.
  static constexpr qreal kDragThreshold = 10;  // a tap may wander this far (see TapGestureRecognizer)
  // Points one notch of a mouse wheel scrolls (Qt reports 120 units a notch).
  static constexpr qreal kWheelNotch = 40;

  // The drag recognizer (attached once the view is in a tree).
  std::shared_ptr<GestureRecognizer> panGestureRecognizer();

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void didMoveToWindow() override;

 protected:
  // Called after every offset change and size change, before the delegate's
  // didScroll: a table lays out its rows here.
  virtual void contentOffsetDidChange() {}
  // Whether a drag may start from a touch (the table's section index says no).
  virtual bool shouldBeginDrag(const Touch& touch) const { return true; }
  // Whether a drag along the movement `delta` (window axes) belongs here.
  bool wantsDrag(const QPointF& delta) const;
  void notifyDidScroll();

 private:
  friend class ScrollPanRecognizer;
  QPointF clampOffset(const QPointF& p) const;
  QPointF rubberBand(const QPointF& p) const;
  QPointF pageTarget(const QPointF& velocity) const;
  void applyOffset(const QPointF& p);
  void startOffsetAnimation(const QPointF& target, double duration, bool fromDrag);
  void startDeceleration(const QPointF& velocity);
  void stopMotion();
  // The common-mode timer that ticks an offset animation or a deceleration.
  void startMotionTimer();
  void tick();
  void finishMotion();
  void settleAfterWheel();
  void setTrackingFlag(bool on);
  void ensurePan();

  QSizeF contentSize_;
  EdgeInsets contentInset_;
  bool paging_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool scrollEnabled_ = true;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  bool scrollsToTop_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;

  // Drag state.
  bool touching_ = false;
  bool dragging_ = false;
  bool setTracking_ = false;  // this view switched the scheduler to tracking
  QPointF dragStartPoint_;
  QPointF dragStartOffset_;
  bool dragHorizontal_ = true;
  bool dragVertical_ = true;

  // Motion (animation or deceleration), on a common-mode timer.
  bool animating_ = false;
  bool decelerating_ = false;
  bool animationFromDrag_ = false;
  QPointF animFrom_, animTo_;
  double animStart_ = 0, animDuration_ = 0;
  QPointF velocity_;
  double lastTick_ = 0;
  std::shared_ptr<platform::Timer> motionTimer_;
  std::shared_ptr<platform::Timer> wheelSettleTimer_;
  std::shared_ptr<GestureRecognizer> pan_;
  bool panAttached_ = false;
};

}  // namespace ui
