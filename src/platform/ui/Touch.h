#pragma once
// A touch: one finger (the mouse) on the screen, from press to release.
#include <QPointF>
#include <memory>
#include <vector>

namespace ui {

class View;

class Touch {
 public:
  enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

  Phase phase() const { return phase_; }
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  std::shared_ptr<View> view() const { return view_.lock(); }  // the view hit at the start
  QPointF windowLocation() const { return location_; }
  QPointF previousWindowLocation() const { return previous_; }
  // Location in a view's own (bounds) coordinates; window coordinates for null.
  QPointF locationInView(const View* view) const;
  QPointF previousLocationInView(const View* view) const;

  // Set by the dispatcher.
  void setPhase(Phase p) { phase_ = p; }
  void setTapCount(int n) { tapCount_ = n; }
  void setTimestamp(double t) { timestamp_ = t; }
  void setView(const std::shared_ptr<View>& v) { view_ = v; }
  void moveTo(QPointF windowLocation) {
    previous_ = location_;
    location_ = windowLocation;
  }
  void setStart(QPointF windowLocation) { previous_ = location_ = windowLocation; }

 private:
  Phase phase_ = Phase::Began;
  int tapCount_ = 1;
  double timestamp_ = 0;
  std::weak_ptr<View> view_;
  QPointF location_, previous_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The event that carries the touches (one touch: the mouse).
struct TouchEvent {
  TouchSet touches;
  double timestamp = 0;
};

}  // namespace ui
