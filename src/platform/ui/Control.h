#pragma once
// A control: a view that turns touches into events (touch-down,
// touch-up-inside, touch-up-outside, ...) and carries the enabled, selected
// and highlighted states. Actions are callbacks; capture a weak_ptr to the
// screen in them.
#include "platform/ui/View.h"
#include <functional>

namespace ui {

enum class ControlEvent : unsigned {
  TouchDown = 1u << 0,
  TouchDownRepeat = 1u << 1,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchDragEnter = 1u << 4,
  TouchDragExit = 1u << 5,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  EditingDidBegin = 1u << 16,
  EditingChanged = 1u << 17,
  EditingDidEnd = 1u << 18,
  EditingDidEndOnExit = 1u << 19,
  AllTouchEvents = 0x0FFFu,
  AllEvents = 0xFFFFFFFFu
};
inline unsigned operator|(ControlEvent a, ControlEvent b) { return unsigned(a) | unsigned(b); }

// States combine: a selected button being pressed is Selected | Highlighted.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
inline unsigned operator|(ControlState a, ControlState b) { return unsigned(a) | unsigned(b); }

class Control : public View {
 public:
  using Action = std::function<void()>;
  using SenderAction = std::function<void(Control& sender)>;

  explicit Control(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("Control"); }

  // Enabled is separate from user interaction: a disabled control draws in
  // the disabled state and sends no events.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  unsigned state() const;  // ControlState bits
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Adds an action for the events (ControlEvent bits); returns its id.
  int addAction(unsigned events, SenderAction action);
  int addAction(ControlEvent event, Action action);
  int onTouchUpInside(Action action) { return addAction(ControlEvent::TouchUpInside, std::move(action)); }
  int onTouchDown(Action action) { return addAction(ControlEvent::TouchDown, std::move(action)); }
  void removeAction(int id);
  void removeAllActions(unsigned events = unsigned(ControlEvent::AllEvents));
  int actionCount(unsigned events = unsigned(ControlEvent::AllEvents)) const;
  // Runs the actions registered for an event, in the order they were added.
  void sendActions(ControlEvent event);

  // Touch tracking (the phone platform keeps a 70-point slop around the
  // control while the finger is down).
  static constexpr qreal kTrackingSlop = 70;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  // Called after enabled, selected or highlighted changed.
  virtual void stateDidChange() { setNeedsDisplay(); }

 private:
  struct Entry {
    int id;
    unsigned events;
    SenderAction action;
  };
  std::vector<Entry> actions_;
  int nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

}  // namespace ui
