#pragma once
// A gesture recognizer attached to a view. It sees the touches of its view
// and of the view's descendants before the hit view does. When it recognizes
// its gesture it runs its actions and (cancelsTouchesInView) the hit view gets
// touchesCancelled instead of touchesEnded. Of several recognizers that
// recognize the same touch, the one on the deepest view wins; the others fail.
#include "platform/ui/Touch.h"
#include <QPointF>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible, Began, Changed, Recognized, Cancelled, Failed };
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer() = default;

  void addAction(Action action);
  void removeAllActions();
  State state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool on) { cancelsTouches_ = on; }
  // A discrete recognizer (a tap) fires once, at Recognized. A continuous one
  // (a pan) fires at Began, each Changed and at Recognized (its end).
  virtual bool isDiscrete() const { return true; }
  // Where the touch is now, in a view's coordinates (null: the window's).
  QPointF locationInView(const View* view) const;

  // Touches, as the dispatcher hands them over.
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);
  // Back to Possible once a touch sequence is over.
  virtual void reset();

  // Used by the dispatcher: forces the state (another recognizer won).
  void fail();
  // Runs the actions (the dispatcher calls this when this recognizer wins).
  void sendActions();

 protected:
  void setState(State state) { state_ = state; }
  std::shared_ptr<Touch> lastTouch() const { return touch_.lock(); }
  void rememberTouch(const std::shared_ptr<Touch>& t) { touch_ = t; }

 private:
  friend class View;
  void attach(const std::shared_ptr<View>& view) { view_ = view; }
  void detach() { view_.reset(); }

  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  std::weak_ptr<View> view_;
  std::weak_ptr<Touch> touch_;
  std::vector<Action> actions_;
};

}  // namespace ui
