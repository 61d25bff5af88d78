#pragma once
// The responder chain: a touch that its view does not handle goes to the next
// responder: a view's view controller when it is a controller's root view,
// otherwise its superview; a view controller passes it to its view's superview.
#include "platform/ui/Touch.h"

namespace ui {

class Responder {
 public:
  virtual ~Responder() = default;
  virtual Responder* nextResponder() const { return nullptr; }
  // The defaults pass the touches up the chain.
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);
};

}  // namespace ui
