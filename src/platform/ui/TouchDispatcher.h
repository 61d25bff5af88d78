#pragma once
// Turns presses, moves and releases at window points into touches on a view
// tree: hit-tests at the press, lets the gesture recognizers of the hit view
// and its ancestors see the touch first, then delivers it to the hit view
// (which passes what it does not handle up the responder chain). The window
// feeds it from mouse events; tests can drive it directly.
#include "platform/ui/Touch.h"
#include <QPointF>
#include <memory>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;

class TouchDispatcher {
 public:
  explicit TouchDispatcher(std::weak_ptr<View> root = {});
  void setRoot(std::weak_ptr<View> root) { root_ = std::move(root); }
  std::shared_ptr<View> root() const { return root_.lock(); }

  // Points are in the root view's coordinates (the window's).
  void press(const QPointF& point);
  void move(const QPointF& point);
  void release(const QPointF& point);
  void cancel();
  void tap(const QPointF& point) {
    press(point);
    release(point);
  }
  bool isTracking() const { return touch_ != nullptr; }
  std::shared_ptr<View> hitView() const { return hitView_.lock(); }
  // The view a press at the point would reach (no touch is sent).
  std::shared_ptr<View> hitTest(const QPointF& point) const;

 private:
  void deliver(Touch::Phase phase);
  void finish();
  std::weak_ptr<View> root_;
  std::shared_ptr<Touch> touch_;
  std::weak_ptr<View> hitView_;
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
  std::weak_ptr<GestureRecognizer> winner_;
  bool viewCancelled_ = false;
  double lastTapTime_ = -1;
  QPointF lastTapPoint_;
  int tapCount_ = 0;
};

}  // namespace ui
