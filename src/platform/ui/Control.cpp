/*
 * Keeps the control's states and runs its actions. The touch handlers drive tracking: began
 * highlights the control and sends TouchDown, moved tests the finger against the bounds grown by
 * the slop, and ended or cancelled clear tracking and send the final event. Each state setter
 * calls stateDidChange only when the value really changes. Actions stay in insertion order and get
 * ids from 1 up.
 */
#include "platform/ui/Control.h"

namespace ui {

Control::Control(const QRectF& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling drops any press in progress, so later moves and ends of that touch go to View
  // instead of firing actions.
  if (!enabled) {
    highlighted_ = false;
    tracking_ = false;
  }
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = 0;
  // A selected control being pressed gives Highlighted | Selected = 1 | 4 = 5.
  if (highlighted_) s |= unsigned(ControlState::Highlighted);
  if (!enabled_) s |= unsigned(ControlState::Disabled);
  if (selected_) s |= unsigned(ControlState::Selected);
  return s;
}

int Control::addAction(unsigned events, SenderAction action) {
  // 0 means nothing was added; real ids start at 1, so 0 is never a real id.
  if (!action) return 0;
  const int id = nextId_++;
  actions_.push_back(Entry{id, events, std::move(action)});
  return id;
}

int Control::addAction(ControlEvent event, Action action) {
  if (!action) return 0;
  // Wraps the no-argument action in a SenderAction that ignores the sender.
  return addAction(unsigned(event), [action = std::move(action)](Control&) { action(); });
}

void Control::removeAction(int id) {
  std::erase_if(actions_, [id](const Entry& e) { return e.id == id; });
}

void Control::removeAllActions(unsigned events) {
  // Clears only the given bits from each entry and drops entries left with none, so an action on
  // TouchDown | TouchUpInside survives removeAllActions(TouchDown).
  for (auto& e : actions_) e.events &= ~events;
  std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

int Control::actionCount(unsigned events) const {
  int n = 0;
  for (const auto& e : actions_)
    if (e.events & events) ++n;
  return n;
}

void Control::sendActions(ControlEvent event) {
  auto keep = weak_from_this().lock();  // an action may drop the last reference
  const auto entries = actions_;        // and may add or remove actions
  for (const auto& e : entries)
    if (e.events & unsigned(event)) e.action(*this);
}

void Control::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  // A disabled control, or an empty touch set, passes the touch on to View.
  if (!enabled_ || touches.empty()) {
    View::touchesBegan(touches, event);
    return;
  }
  auto keep = weak_from_this().lock();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  // The repeat event goes out before TouchDown.
  if (touches.front()->tapCount() > 1) sendActions(ControlEvent::TouchDownRepeat);
  sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  if (!tracking_ || touches.empty()) {
    View::touchesMoved(touches, event);
    return;
  }
  auto keep = weak_from_this().lock();
  const QPointF p = touches.front()->locationInView(this);
  // On a 100-wide control, a finger at x = 150 still counts as inside.
  const bool inside = bounds().adjusted(-kTrackingSlop, -kTrackingSlop, kTrackingSlop, kTrackingSlop).contains(p);
  const bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Enter and exit are sent only when the finger crosses the edge; drag inside or outside is sent
  // on every move.
  if (inside != was) sendActions(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
  sendActions(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (!tracking_ || touches.empty()) {
    View::touchesEnded(touches, event);
    return;
  }
  auto keep = weak_from_this().lock();
  const QPointF p = touches.front()->locationInView(this);
  const bool inside = bounds().adjusted(-kTrackingSlop, -kTrackingSlop, kTrackingSlop, kTrackingSlop).contains(p);
  // State is cleared before the actions run, so they see a control that is no longer tracking or
  // highlighted.
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (!tracking_) {
    View::touchesCancelled(touches, event);
    return;
  }
  auto keep = weak_from_this().lock();
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActions(ControlEvent::TouchCancel);
}

}  // namespace ui
