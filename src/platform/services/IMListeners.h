#pragma once
// Listener lists of the messaging clients: each listener is tied to an owner
// and stops when the owner is gone; a default-constructed owner means "no
// owner" and such a listener stays until removed.
#include <algorithm>
#include <memory>
#include <vector>

namespace services::im_detail {

template <typename H>
struct Listener {
  std::weak_ptr<const void> owner;
  H handler;
};

inline bool gone(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> none;
  const bool hadOwner = owner.owner_before(none) || none.owner_before(owner);
  return hadOwner && owner.expired();
}

inline bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Adds a listener; with `onePerOwner`, an owner registered again keeps only
// its latest registration.
template <typename H>
void add(std::vector<Listener<H>>& listeners, std::weak_ptr<const void> owner, H handler, bool onePerOwner) {
  if (onePerOwner && !owner.expired()) {
    std::erase_if(listeners, [&](const auto& l) { return sameOwner(l.owner, owner); });
  }
  listeners.push_back({std::move(owner), std::move(handler)});
}

// Calls every live listener with `call`, then forgets the gone ones. The list
// is copied first: a listener added meanwhile waits for the next event.
template <typename H, typename F>
void notifyAll(std::vector<Listener<H>>& listeners, F call) {
  const auto copy = listeners;
  for (const auto& listener : copy) {
    if (!gone(listener.owner) && listener.handler) call(listener.handler);
  }
  std::erase_if(listeners, [](const auto& l) { return gone(l.owner); });
}

template <typename H>
void removeOwner(std::vector<Listener<H>>& listeners, const void* owner) {
  std::erase_if(listeners, [owner](const auto& l) {
    const auto locked = l.owner.lock();
    return gone(l.owner) || locked.get() == owner;
  });
}

}  // namespace services::im_detail
