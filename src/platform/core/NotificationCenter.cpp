#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool hasObserverOwner(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> empty;
  return owner.owner_before(empty) || empty.owner_before(owner);
}

}  // namespace

struct NotificationCenter::Impl {
  struct Observer {
    QString name;
    std::weak_ptr<const void> owner;
    const void* ownerKey = nullptr;  // for removeObserver(this); never dereferenced
    bool guarded = false;
    bool removed = false;
    Handler handler;

    bool gone() const { return removed || (guarded && owner.expired()); }
  };
  // Shared so that a delivery in progress keeps the observers it is walking
  // even when a handler removes them.
  std::vector<std::shared_ptr<Observer>> observers;

  void drop(const std::function<bool(const Observer&)>& match) {
    std::vector<std::shared_ptr<Observer>> dropped;
    auto keep = std::stable_partition(observers.begin(), observers.end(),
                                      [&](const std::shared_ptr<Observer>& o) { return !match(*o); });
    for (auto it = keep; it != observers.end(); ++it) {
      (*it)->removed = true;
      dropped.push_back(std::move(*it));
    }
    observers.erase(keep, observers.end());
    // `dropped` dies here, with the list already consistent, so whatever the
    // handlers held may safely call back into the centre while being destroyed.
  }
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Impl>()) {}

NotificationCenter& NotificationCenter::shared() {
  // Never destroyed: screens torn down at exit may still remove themselves.
  static NotificationCenter* const instance = new NotificationCenter();
  return *instance;
}

void NotificationCenter::addObserver(const QString& name, std::weak_ptr<const void> owner, Handler handler) {
  if (!handler) return;
  auto o = std::make_shared<Impl::Observer>();
  o->name = name;
  o->guarded = hasObserverOwner(owner);
  if (o->guarded) {
    auto alive = owner.lock();
    if (!alive) return;  // the owner is already gone
    o->ownerKey = alive.get();
  }
  o->owner = std::move(owner);
  o->handler = std::move(handler);
  d->observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(const void* owner) {
  d->drop([owner](const Impl::Observer& o) { return o.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name) {
  d->drop([owner, &name](const Impl::Observer& o) { return o.ownerKey == owner && o.name == name; });
}

void NotificationCenter::post(const QString& name, const Value& userInfo) {
  d->drop([](const Impl::Observer& o) { return o.guarded && o.owner.expired(); });
  // Observers added by a handler during this delivery first hear the next post.
  std::vector<std::shared_ptr<Impl::Observer>> targets;
  for (const auto& o : d->observers) {
    if (o->name == name) targets.push_back(o);
  }
  const Value info = userInfo;  // a handler may change what the caller passed
  for (const auto& o : targets) {
    if (o->removed) continue;
    std::shared_ptr<const void> keep;
    if (o->guarded) {
      keep = o->owner.lock();
      if (!keep) {
        o->removed = true;
        continue;
      }
    }
    Handler handler = o->handler;
    handler(info);
  }
  d->drop([](const Impl::Observer& o) { return o.removed || (o.guarded && o.owner.expired()); });
}

int NotificationCenter::observerCount(const QString& name) const {
  return static_cast<int>(std::count_if(d->observers.begin(), d->observers.end(),
                                        [&](const auto& o) { return o->name == name && !o->gone(); }));
}

void NotificationCenter::reset() {
  d->drop([](const Impl::Observer&) { return true; });
}

}  // namespace platform
