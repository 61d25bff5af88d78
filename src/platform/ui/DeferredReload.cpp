#include "platform/ui/DeferredReload.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/View.h"

namespace ui {

bool DeferredReload::deferWhileProducing(View& view, std::function<void()> reload) {
  if (producing_ <= 0) return false;
  if (!posted_) {
    posted_ = true;
    std::weak_ptr<View> weak = view.weak_from_this();
    // `this` lives inside the view: it is used only while the view is held.
    platform::Scheduler::main().post(
        [weak, this, reload = std::move(reload)] {
          auto self = weak.lock();
          if (!self || !posted_) return;
          posted_ = false;
          reload();
        },
        weak);
  }
  return true;
}

}  // namespace ui
